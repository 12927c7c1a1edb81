/*
 * Buffers output to a stream and remembers the first failure, so that writers need not check each
 * call: Write and Flush do nothing after it, and Commit reports it. Commit flushes, puts the file
 * in place as its mode asks, and closes it; Abandon closes and removes what is left, and the
 * destructor calls it.
 */
#include "frontend/process/output_file.h"

#include <cerrno>
#include <cstring>

#include "frontend/options/message_text.h"

namespace frontend {
namespace {

constexpr size_t kStreamBuffer = 1 << 16;

}  // namespace

OutputFile::~OutputFile() {
  Abandon();
}

std::string OutputFile::Describe(int errorNumber) const {
  return "cannot write " + Printable(path_) + ": " + std::strerror(errorNumber);
}

void OutputFile::Write(const char* data, size_t size) {
  if (stream_ == nullptr || failed_ || size == 0) return;
  errno = 0;
  if (std::fwrite(data, 1, size, stream_) != size) NoteFailure();
}

void OutputFile::Flush() {
  if (stream_ == nullptr || failed_) return;
  errno = 0;
  if (std::fflush(stream_) != 0) NoteFailure();
}

void OutputFile::NoteFailure() {
  // Keeps the first cause; later errors would hide it.
  if (failed_) return;
  failed_ = true;
  errorNumber_ = errno != 0 ? errno : EIO;
}

bool OutputFile::Commit(std::string& error) {
  if (stream_ == nullptr) {
    error = Describe(EBADF);
    return false;
  }
  errno = 0;
  // Buffered bytes can fail as late as here, so this comes before the target is touched.
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) NoteFailure();
  if (failed_) {
    error = Describe(errorNumber_);
    Abandon();
    return false;
  }
  bool placed = true;
  if (mode_ == Mode::kReplace) placed = PutInPlace(error);
  if (mode_ == Mode::kCopyBack) placed = CopyBack(error);
  errno = 0;
  const bool closed =
      stream_ == nullptr || std::fclose(stream_) == 0;  // closed in place on Windows
  stream_ = nullptr;
  // When placing failed, error already says why and is kept.
  if (placed && !closed) {
    error = Describe(errno != 0 ? errno : EIO);
    placed = false;
  }
  Abandon();  // a new file that did not take the target's place goes
  return placed;
}

std::string AbandonBeforeFrameLoop(OutputFile& file, std::string_view option) {
  file.Abandon();
  return std::string(option) + ": the program ended before its frame loop showed a page; " +
         Printable(file.Path()) + " not written";
}

void OutputFile::Abandon() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!tempPath_.empty()) {
    std::remove(tempPath_.c_str());
    tempPath_.clear();
  }
  // Freed after fclose, since the stream uses this buffer until it is closed.
  buffer_.reset();
}

void FileTraceSink::TraceLine(const std::string& line) {
  file_.Write(line.data(), line.size());
  file_.Write("\n", 1);
}

void OutputFile::SetUpBuffer() {
  buffer_ = std::make_unique<char[]>(kStreamBuffer);
  // Has to come before any other operation on the stream.
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kStreamBuffer);
}

}  // namespace frontend
