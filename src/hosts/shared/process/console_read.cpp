#include "hosts/shared/process/console_read.h"

#include <cerrno>
#include <cstdio>

#include "hosts/shared/process/stop_signal.h"

#ifndef _WIN32
#include <poll.h>
#include <unistd.h>
#else
#include <io.h>
#endif

namespace frontend {

std::ptrdiff_t ReadUnlessStopped(int fd, char* buffer, size_t size) {
  for (;;) {
    if (StopSignal() != 0) return kReadStopped;
#ifndef _WIN32
    // Wait for the input or the stop signal's wake-up, whichever comes first.
    pollfd waits[2] = {{fd, POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
    const int ready = poll(waits, StopSignalFd() != -1 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (waits[1].revents != 0 && StopSignal() != 0) return kReadStopped;
    if (waits[0].revents == 0) continue;
    const std::ptrdiff_t n = read(fd, buffer, size);
#else
    const std::ptrdiff_t n = _read(fd, buffer, static_cast<unsigned>(size));
#endif
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return n;
  }
}

ConsoleRead ReadConsoleLine(int fd, std::string& line) {
  line.clear();
  for (;;) {
    char ch = 0;
    const std::ptrdiff_t n = ReadUnlessStopped(fd, &ch, 1);
    if (n == kReadStopped) return ConsoleRead::kStopped;
    // The end of input (or an input that cannot be read), even after some
    // text: no Enter came, so nothing echoed a line end.
    if (n <= 0) return ConsoleRead::kEnd;
    if (ch == '\n') break;
    if (line.size() < kConsoleMaxLine) line += ch;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return ConsoleRead::kLine;
}

ConsoleRead ReadStandardInputLine(std::string_view program, std::string& line) {
#ifndef _WIN32
  const auto terminal = [](int fd) { return isatty(fd) == 1; };
#else
  const auto terminal = [](int fd) { return _isatty(fd) != 0; };
#endif
  if (terminal(0)) {
    // The program's text ends without a line end where it waits; on the same
    // terminal the line goes below it.
    std::fprintf(stderr, "%s%.*s: the program waits for Enter\n", terminal(1) ? "\n" : "",
                 static_cast<int>(program.size()), program.data());
    std::fflush(stderr);
  }
  return ReadConsoleLine(0, line);
}

}  // namespace frontend
