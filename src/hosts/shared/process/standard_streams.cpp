#include "hosts/shared/process/standard_streams.h"

#include <fcntl.h>

#include <cstdio>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#else
#include <io.h>

#include <initializer_list>
#endif

namespace frontend {
namespace {

bool inputWasClosed = false;

}  // namespace

void HoldStandardStreams() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      if (fd == 0) inputWasClosed = true;
      const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened != -1 && opened != fd) close(opened);
    }
  }
#else
  // The bytes as written, as on POSIX: no line ends turned into CR LF. A
  // stream with no file behind it (a desktop program without a console) is
  // left alone.
  for (std::FILE* stream : {stdin, stdout, stderr}) {
    const int fd = _fileno(stream);
    if (fd >= 0) _setmode(fd, _O_BINARY);
  }
#endif
}

bool NamesClosedStandardInput([[maybe_unused]] const std::string& path) {
  if (!inputWasClosed) return false;
#ifndef _WIN32
  std::string hop = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (hop == "/dev/stdin" || hop == "/dev/fd/0" || hop == "/proc/self/fd/0" ||
        hop == "/proc/" + std::to_string(getpid()) + "/fd/0") {
      return true;
    }
    char link[4096];
    const ssize_t n = readlink(hop.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof link) return false;
    const std::string target(link, static_cast<size_t>(n));
    const size_t slash = hop.rfind('/');
    hop = target.starts_with('/') || slash == std::string::npos
              ? target
              : hop.substr(0, slash + 1).append(target);
  }
#endif
  return false;
}

void IgnoreBrokenPipes() {
#ifndef _WIN32
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
#endif
}

#ifndef _WIN32
void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}
#endif

}  // namespace frontend
