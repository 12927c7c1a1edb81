// Input files on Windows: opened through the wide calls (any name, any
// length); no copy is kept of a pipe, so only a file is read again.
#include "hosts/shared/process/input_file.h"

#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "hosts/shared/process/console_read.h"
#include "hosts/shared/process/win32/utf16.h"

namespace frontend {

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, int& cause) {
  const int fd = OpenToRead(path);  // a folder is told as one
  struct _stat64 st {};
  cause = fd == -1 || _fstat64(fd, &st) != 0 ? errno : 0;
  if (cause == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR) cause = EISDIR;
  if (cause != 0) {
    if (fd != -1) _close(fd);
    return nullptr;
  }
  auto input = std::make_unique<InputFile>(fd);
  input->seekable_ = (st.st_mode & _S_IFMT) == _S_IFREG;
  return input;
}

InputFile::InputFile(int fd) : fd_(fd) {}

InputFile::~InputFile() {
  if (fd_ != -1) _close(fd_);
}

std::ptrdiff_t InputFile::Read(char* buffer, size_t size) {
  return ReadUnlessStopped(fd_, buffer, size);
}

bool InputFile::KeepCopy(uint64_t limit) {
  copyLimit_ = limit;
  errno = ENOSYS;
  return false;
}

bool InputFile::Rewind() {
  return _lseek(fd_, 0, SEEK_SET) == 0;
}

}  // namespace frontend
