#include "hosts/shared/process/standard_streams.h"

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#else
#include <io.h>

#include <initializer_list>
#endif

namespace frontend {
namespace {

#ifndef _WIN32
// The place of each standard stream that was closed at the start.
struct HeldPlace {
  bool held = false;
  uint64_t device = 0;
  uint64_t inode = 0;
};
HeldPlace heldPlaces[3];

volatile std::sig_atomic_t messageFd = STDERR_FILENO;

// How long the process's last lines may wait for a reader; once one wait was
// in vain, the later lines do not wait at all: no one reads.
constexpr int64_t kMessageWaitMilliseconds = 500;
volatile std::sig_atomic_t messagesStalled = 0;

int64_t NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}
#endif

}  // namespace

void HoldStandardStreams() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // pipe() takes the lowest numbers free, this one among them.
    int ends[2];
    if (pipe(ends) == 0) {
      const int keep = fd == 0 ? ends[0] : ends[1];
      const int other = fd == 0 ? ends[1] : ends[0];
      if (other != fd) close(other);
      if (keep != fd) {
        dup2(keep, fd);  // where the other end had this number, that closes it
        close(keep);
      }
    } else {
      const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened != -1 && opened != fd) close(opened);
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
      heldPlaces[fd] = {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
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

int ClosedStandardStreamAt([[maybe_unused]] const std::string& path) {
#ifndef _WIN32
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  for (int fd = 0; fd <= 2; ++fd) {
    const HeldPlace& place = heldPlaces[fd];
    if (place.held && place.device == static_cast<uint64_t>(st.st_dev) &&
        place.inode == static_cast<uint64_t>(st.st_ino)) {
      return fd;
    }
  }
#endif
  return -1;
}

const char* StandardStreamName(int fd) {
  switch (fd) {
    case 0: return "standard input";
    case 1: return "standard output";
    default: return "standard error";
  }
}

bool NamesClosedStandardInput(const std::string& path) {
  return ClosedStandardStreamAt(path) == 0;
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

int MessageFd() {
  return messageFd;
}

// A pipe, a socket or a terminal can make a write wait for its reader: the
// write waits in poll, for a short time only, and is then made without
// blocking (the room poll saw may be less than the line), the descriptor's
// own flags put back at once, as others share them. A file or a device such
// as the null device takes the bytes at once.
void WriteMessageNow(const char* text, size_t size) {
  const int savedErrno = errno;
  const int fd = messageFd;
  struct stat st {};
  const bool mayWait =
      fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode));
  const int64_t deadline =
      NowMilliseconds() + (messagesStalled != 0 ? 0 : kMessageWaitMilliseconds);
  while (size > 0) {
    int flags = -1;
    if (mayWait) {
      pollfd out{fd, POLLOUT, 0};
      const int64_t left = deadline - NowMilliseconds();
      const int ready = poll(&out, 1, left > 0 ? static_cast<int>(left) : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) messagesStalled = 1;
      if (ready <= 0 || (out.revents & POLLOUT) == 0) break;
      flags = fcntl(fd, F_GETFL);
      if (flags != -1 && (flags & O_NONBLOCK) == 0) {
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
      } else {
        flags = -1;  // nothing to put back
      }
    }
    const ssize_t n = write(fd, text, size);
    const int cause = errno;
    if (flags != -1) fcntl(fd, F_SETFL, flags);
    if (n > 0) {
      text += n;
      size -= static_cast<size_t>(n);
    } else if (n == 0 || (cause != EINTR && cause != EAGAIN) || NowMilliseconds() >= deadline) {
      break;
    }
  }
  errno = savedErrno;
}

StandardErrorSilenced::StandardErrorSilenced() {
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Where it cannot be held back, the complaints come through: no harm beyond that.
  if (saved_ != -1 && null != -1 && dup2(null, STDERR_FILENO) != -1) {
    messageFd = saved_;
  } else if (saved_ != -1) {
    close(saved_);
    saved_ = -1;
  }
  if (null != -1) close(null);
}

StandardErrorSilenced::~StandardErrorSilenced() {
  if (saved_ == -1) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  messageFd = STDERR_FILENO;
  close(saved_);
}
#else
int MessageFd() {
  return 2;
}

void WriteMessageNow(const char* text, size_t size) {
  _write(2, text, static_cast<unsigned>(size));
}

// A Windows program's start-up has no such complaints to hold back.
StandardErrorSilenced::StandardErrorSilenced() = default;
StandardErrorSilenced::~StandardErrorSilenced() = default;
#endif

}  // namespace frontend
