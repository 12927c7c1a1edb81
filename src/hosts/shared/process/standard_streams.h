// The process's standard streams, made safe for both programs.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace frontend {

// Started with stdin, stdout or stderr closed, the first file the process
// opens (an output file, the display connection) would take that number, and
// the console would read from or write into it. Holds each place with a
// pipe of its own whose other end is closed: standard input reads as empty,
// a write to standard output or error fails (EPIPE), and the place is a file
// that no other name leads to but the stream's own.
void HoldStandardStreams();

// The standard stream, 0, 1 or 2, that was closed when HoldStandardStreams
// took its place, where the file at `path` is that place: /dev/stdin,
// /dev/fd/1, /proc/thread-self/fd/2, /proc/self/fd/../fd/0, a link to any
// of them. Reading or writing it would read nothing or write nowhere rather
// than what the user meant. -1 where `path` is no such stream.
int ClosedStandardStreamAt(const std::string& path);
// "standard input", "standard output" or "standard error".
const char* StandardStreamName(int fd);

// `path` names standard input, closed when the process started.
bool NamesClosedStandardInput(const std::string& path);

// A console or output whose reader has gone, or a write past the file-size
// limit (ulimit -f), is no reason to die: the write fails with EPIPE or
// EFBIG, which is reported, instead of SIGPIPE or SIGXFSZ ending the process
// without a word.
void IgnoreBrokenPipes();

// Writes a message's text to `stream`: the bytes as they are, except on a
// Windows console, which is given the characters themselves (win32/utf16.cpp)
// so that it shows them whatever its code page.
void WriteText(std::FILE* stream, std::string_view text);

// The descriptor of the process's own lines: standard error's, or while a
// StandardErrorSilenced holds a library's complaints back, the one standard
// error had before.
int MessageFd();

// Writes `size` bytes to MessageFd() from a signal handler, or on a way out
// that must end: a pipe that nobody reads (or a terminal held with Ctrl+S)
// is given a short time and then left, so the process never hangs on its
// last lines. Safe in a signal handler.
void WriteMessageNow(const char* text, size_t size);

// Standard error on the null device while one lives: a library's start-up
// (SDL trying each video driver, and the display libraries behind them
// printing about a display that is not there) keeps its complaints; the
// process's own lines (WriteMessageNow) still reach the user.
class StandardErrorSilenced {
 public:
  StandardErrorSilenced();
  ~StandardErrorSilenced();
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace frontend
