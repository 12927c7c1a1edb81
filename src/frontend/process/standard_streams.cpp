#include "frontend/process/standard_streams.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>
#endif

namespace frontend {

void HoldStandardStreams() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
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

void IgnoreBrokenPipes() {
#ifndef _WIN32
  signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace frontend
