// The POSIX side of input files: open and fstat, and the copy kept of a pipe
// in an unnamed temporary file (O_TMPFILE), or in a named one removed as soon
// as it is open where the system has no unnamed files.
#include "hosts/shared/process/input_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "hosts/shared/process/console_read.h"
#include "hosts/shared/process/standard_streams.h"
#include "hosts/shared/process/temporary_folder.h"

namespace frontend {

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, int& cause) {
  // A closed standard stream's place, by any name: standard input's would
  // read as empty, standard output's or error's (write-only) never.
  if (const int closed = ClosedStandardStreamAt(path); closed != -1) {
    cause = closed == 0 ? EBADF : EACCES;
    return nullptr;
  }
  const int fd = open(path.c_str(), O_RDONLY);
  struct stat st {};
  cause = fd == -1 || fstat(fd, &st) != 0 ? errno : 0;
  if (cause == 0 && S_ISDIR(st.st_mode)) cause = EISDIR;
  if (cause != 0) {
    if (fd != -1) close(fd);
    return nullptr;
  }
  auto input = std::make_unique<InputFile>(fd);
  input->seekable_ = S_ISREG(st.st_mode);
  return input;
}

std::string InputOpenErrorText(int cause) {
  return cause == EBADF ? "standard input is closed" : std::strerror(cause);
}

InputFile::InputFile(int fd) : fd_(fd) {}

InputFile::~InputFile() {
  if (fd_ != -1) close(fd_);
  if (copy_ != -1) close(copy_);
}

bool InputFile::WriteCopy(const char* data, size_t size) {
  for (size_t kept = 0; kept < size;) {
    const ssize_t w = write(copy_, data + kept, size - kept);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      copyError_ = errno;
      return false;
    }
    kept += static_cast<size_t>(w);
  }
  return true;
}

bool InputFile::KeepCopy(uint64_t limit) {
  copyLimit_ = limit;
  if (copy_ != -1) return true;
  copied_ = 0;
  std::error_code ec;
  const std::string dir = TemporaryFolder(ec);
  if (ec) {
    errno = ec.value();
    return false;
  }
#ifdef O_TMPFILE
  copy_ = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (copy_ == -1) {
    // Named for a moment only: removed as soon as it is open.
    std::string name = dir + "/.zentorix-script.XXXXXX";
    copy_ = mkstemp(name.data());
    if (copy_ != -1) unlink(name.c_str());
  }
  return copy_ != -1;
}

bool InputFile::Rewind() {
  if (copy_ != -1) {
    // The rest of the input is never read: the copy is read instead.
    close(fd_);
    fd_ = copy_;
    copy_ = -1;
    seekable_ = true;
  }
  return lseek(fd_, 0, SEEK_SET) == 0;
}

}  // namespace frontend
