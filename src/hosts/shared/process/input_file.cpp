// What input files do alike on every system: the limit of a copy kept.
#include "hosts/shared/process/input_file.h"

#include <cerrno>

#include "hosts/shared/process/console_read.h"

namespace frontend {

std::ptrdiff_t InputFile::Read(char* buffer, size_t size) {
  const std::ptrdiff_t n = ReadUnlessStopped(fd_, buffer, size);
  if (copy_ == -1 || n <= 0) return n;
  if (copied_ + static_cast<uint64_t>(n) > copyLimit_) {
    copyOverLimit_ = true;
    copyError_ = errno = EFBIG;
    return -1;
  }
  copied_ += static_cast<uint64_t>(n);
  return WriteCopy(buffer, static_cast<size_t>(n)) ? n : -1;
}

}  // namespace frontend
