/*
 * Writes an output file under a temporary name and moves it over the target at the end, or writes
 * straight to a target that is a link or no regular file. An empty tempPath_ marks the second case
 * and tells Commit and Abandon that there is nothing to rename or remove. The first write error is
 * kept until Commit reports it.
 */
#include "frontend/common/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "frontend/common/message_text.h"

namespace frontend {
namespace fs = std::filesystem;

namespace {

constexpr size_t kStreamBuffer = 1 << 16;

// Staying in the target's directory keeps the later rename within one directory. symlink_status
// also counts a dangling link as a name already taken.
std::string TempNameBeside(const std::string& path) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  for (;;) {
    std::string name = path + ".tmp-";
    uint32_t bits = random();
    for (int i = 0; i < 8; ++i, bits >>= 4) name += kHex[bits & 0x0F];
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(name, ec))) return name;
  }
}

}  // namespace

OutputFile::~OutputFile() {
  Abandon();
}

std::string OutputFile::Describe(int errorNumber) const {
  return "cannot write " + Printable(path_) + ": " + std::strerror(errorNumber);
}

bool OutputFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  std::error_code ec;
  // `own` describes the path itself, `target` what a link leads to.
  const fs::file_status own = fs::symlink_status(path, ec);
  const fs::file_status target = fs::status(path, ec);
  if (fs::is_directory(target)) {
    error = Printable(path) + " is a directory";
    return false;
  }
  if (fs::exists(target)) {
    constexpr fs::perms kAnyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Checked here because a rename does not ask for write permission on the file it replaces:
    // mode 0444 is refused, 0644 passes.
    if ((target.permissions() & kAnyWrite) == fs::perms::none) {
      error = Printable(path) + " is read-only";
      return false;
    }
  }
  // A link, device or pipe is not ours to replace: it is written through.
  const bool inPlace = fs::exists(own) && (fs::is_symlink(own) || !fs::is_regular_file(own));
  tempPath_ = inPlace ? std::string() : TempNameBeside(path);

  errno = 0;
  stream_ = std::fopen(inPlace ? path.c_str() : tempPath_.c_str(), "wb");
  if (stream_ == nullptr) {
    error = Describe(errno != 0 ? errno : EIO);
    tempPath_.clear();
    return false;
  }
  buffer_ = std::make_unique<char[]>(kStreamBuffer);
  // Must come before the first write, and the buffer must outlive the stream.
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kStreamBuffer);
  return true;
}

void OutputFile::Write(const char* data, size_t size) {
  if (stream_ == nullptr || failed_ || size == 0) return;
  errno = 0;
  if (std::fwrite(data, 1, size, stream_) != size) NoteFailure();
}

void OutputFile::NoteFailure() {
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
  // ferror also catches failed writes made through Stream() that nobody noted.
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) NoteFailure();
  errno = 0;
  const int closed = std::fclose(stream_);
  // Cleared even when fclose fails, as the stream may not be closed twice.
  stream_ = nullptr;
  if (closed != 0) NoteFailure();
  if (!failed_ && !tempPath_.empty()) {
    std::error_code ec;
    fs::rename(tempPath_, path_, ec);
    if (ec) {
      error = "cannot write " + Printable(path_) + ": " + ec.message();
      Abandon();
      return false;
    }
    // The name no longer exists, so a later Abandon must not try to remove it.
    tempPath_.clear();
  }
  buffer_.reset();
  if (failed_) {
    error = Describe(errorNumber_);
    Abandon();
    return false;
  }
  return true;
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
  buffer_.reset();
}

void FileTraceSink::TraceLine(const std::string& line) {
  file_.Write(line.data(), line.size());
  file_.Write("\n", 1);
}

}  // namespace frontend
