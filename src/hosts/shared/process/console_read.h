// Reads that a stop signal ends: the console's wait for Enter and the mouse
// script, which may come from a terminal or a pipe that never delivers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace frontend {

// Like read(2), but waits only while no stop signal has arrived: returns the
// bytes read, 0 at the end of input, -1 with errno on an error, and
// kReadStopped once a stop signal is pending.
constexpr std::ptrdiff_t kReadStopped = -2;
std::ptrdiff_t ReadUnlessStopped(int fd, char* buffer, size_t size);

enum class ConsoleRead { kLine, kEnd, kStopped };

// One line from fd, without its line end (LF or CR LF); kEnd when the input
// ends before a line end, with what came in `line`. Reads byte by byte, so
// nothing after the line is taken from the input; a line longer than
// kConsoleMaxLine is kept only up to that length.
constexpr size_t kConsoleMaxLine = 4096;
ConsoleRead ReadConsoleLine(int fd, std::string& line);

// A window front end's console read: one line of standard input, as above.
// At a terminal, where the window is not, a line on standard error first
// says that the program waits for Enter; its own text stays as it is.
ConsoleRead ReadStandardInputLine(std::string_view program, std::string& line);

}  // namespace frontend
