// An input read from its first byte to its last and, where that can be, again
// from the start: a file where it is; a pipe or a terminal once a copy of
// what is read is kept on the way, in a temporary file without a name, so
// that reading it through costs disk rather than memory. A stop signal ends a
// wait for more. The system's own side sits in posix/ and win32/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace frontend {

class InputFile {
 public:
  // Opens the file at `path` to read (on Windows any name, of any length);
  // nothing where it cannot be or is a folder, and `cause` is the errno:
  // EBADF where `path` names standard input, closed when the process
  // started, by whatever name it goes by (ClosedStandardStreamAt); EACCES
  // where it names standard output or error so closed.
  static std::unique_ptr<InputFile> Open(const std::string& path, int& cause);
  // Reads from fd, which the input closes.
  explicit InputFile(int fd);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // As ReadUnlessStopped: the bytes read, 0 at the end of the input, -1 with
  // errno on an error (a copy that cannot be kept is one), and kReadStopped
  // once a stop signal is pending.
  std::ptrdiff_t Read(char* buffer, size_t size);

  // The input is a regular file, which can be read again from the start.
  bool Seekable() const { return seekable_; }
  // From here on keeps what is read in a temporary file without a name, at
  // most `limit` bytes of it (a read past that fails with EFBIG), which
  // Rewind then reads instead of the rest of the input. False, with errno,
  // where no such file can be made.
  bool KeepCopy(uint64_t limit);
  // Why the copy could not be kept (an errno), or 0.
  int CopyError() const { return copyError_; }
  // The copy failed because the input is longer than its limit.
  bool CopyOverLimit() const { return copyOverLimit_; }
  uint64_t CopyLimit() const { return copyLimit_; }

  // Back to the first byte: false, with errno, where the input is no file
  // and keeps no copy.
  bool Rewind();

 private:
  // Appends to the copy; false, with copyError_, where it cannot.
  bool WriteCopy(const char* data, size_t size);

  int fd_ = -1;
  bool seekable_ = false;
  int copy_ = -1;  // the copy of what was read, while it is being made
  int copyError_ = 0;
  uint64_t copyLimit_ = 0;
  uint64_t copied_ = 0;
  bool copyOverLimit_ = false;
};

// The words for `cause`, the errno of an input that could not be opened:
// strerror's; on Windows the system's own reason where the open had one
// ("it is being used by another program", not "Permission denied").
std::string InputOpenErrorText(int cause);

}  // namespace frontend
