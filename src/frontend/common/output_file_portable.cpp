// Output files on Windows: a named new file beside the target,
// ".zt<n>.<target's name>", closed and put in its place when complete:
// ReplaceFile where there is a target (it keeps the target's attributes and
// security), MoveFileEx otherwise. A run that was killed leaves the new file;
// the next run writing in that directory removes such files, except those
// still open (the system refuses to remove an open file).
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "frontend/common/message_text.h"
#include "frontend/common/output_file.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTempPrefix = ".zt";
constexpr size_t kTempFixed = 12;  // ".zt", eight hex digits and "."
constexpr size_t kMaxName = 255;

uint32_t RandomBits() {
  static std::random_device random;
  return random();
}

bool IsLeftover(const std::string& name) {
  if (name.size() < kTempFixed || !name.starts_with(kTempPrefix) || name[kTempFixed - 1] != '.') {
    return false;
  }
  for (size_t i = kTempPrefix.size(); i + 1 < kTempFixed; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// A new name beside `target`, no longer than the target's own where that is long.
std::string TempNameFor(const fs::path& target) {
  std::error_code ec;
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    if (IsLeftover(entry.path().filename().string())) fs::remove(entry.path(), ec);
  }
  char fixed[16];
  std::snprintf(fixed, sizeof fixed, ".zt%08x.", static_cast<unsigned>(RandomBits()));
  std::string base = target.filename().string();
  if (kTempFixed + base.size() > kMaxName)
    base.resize(base.size() > kTempFixed ? base.size() - kTempFixed : 0);
  return (dir / (fixed + base)).string();
}

}  // namespace

bool OutputFile::Open(const std::string& path, std::string& error) {
  Abandon();
  path_ = target_ = path;
  mode_ = Mode::kReplace;
  failed_ = false;
  std::error_code ec;
  const fs::file_status own = fs::status(path, ec);
  targetExists_ = fs::exists(own);
  if (fs::is_directory(own)) {
    error = Printable(path) + " is a directory";
    return false;
  }
  if (targetExists_ && !fs::is_regular_file(own)) mode_ = Mode::kInPlace;
  if (mode_ == Mode::kReplace) {
    if (targetExists_ && (own.permissions() & fs::perms::owner_write) == fs::perms::none) {
      error = Printable(path) + " is read-only";
      return false;
    }
    tempPath_ = TempNameFor(fs::path(path));
  }
  errno = 0;
  stream_ = std::fopen(mode_ == Mode::kInPlace ? path.c_str() : tempPath_.c_str(), "wb");
  if (stream_ == nullptr) {
    error = Describe(errno != 0 ? errno : EIO);
    tempPath_.clear();
    return false;
  }
  SetUpBuffer();
  return true;
}

namespace {

// The system's text for its last error, in one line.
std::string LastErrorText() {
  const DWORD code = GetLastError();
  char text[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  while (n > 0 &&
         (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) {
    text[--n] = '\0';
  }
  if (n == 0) return "system error " + std::to_string(code);
  return text;
}

}  // namespace

// Windows renames no file that is open without sharing its deletion, as the C
// library's are: the stream is closed first, and Commit finds it closed.
bool OutputFile::PutInPlace(std::string& error) {
  errno = 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!closed) {
    error = Describe(errno != 0 ? errno : EIO);
    return false;
  }
  bool placed = false;
  if (targetExists_) {
    placed = ReplaceFileA(target_.c_str(), tempPath_.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
  }
  if (!placed) {
    placed = MoveFileExA(tempPath_.c_str(), target_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!placed) {
    error = "cannot write " + Printable(path_) + ": " + LastErrorText();
    return false;
  }
  tempPath_.clear();
  return true;
}

bool OutputFile::CopyBack(std::string& error) {
  return PutInPlace(error);
}

bool OutputFile::IsFileOf(int) const {
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace frontend
