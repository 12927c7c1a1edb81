// Output files on Windows: a named new file beside the target (see
// new_file_name.h), closed and put in its place when complete: ReplaceFile
// where there is a target (it keeps the target's attributes and security),
// MoveFileEx otherwise. A run that was killed leaves the new file; the next
// run writing that target removes it once its writer has ended.
#include "frontend/process/output_file.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "frontend/options/message_text.h"
#include "frontend/process/new_file_name.h"
#include "frontend/process/stop_signal.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

uint32_t RandomBits() {
  static std::random_device random;
  return random();
}

// Whether process `pid` is still running (or cannot be told apart from one).
bool ProcessRuns(long pid) {
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool runs = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

// A new name beside `target`, after the named new files for it that runs
// which have ended left there are removed; nothing else is touched.
std::string TempNameFor(const fs::path& target) {
  std::error_code ec;
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string base = target.filename().string();
  const long self = static_cast<long>(GetCurrentProcessId());
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    long pid = 0;
    if (!IsNewFileNameFor(entry.path().filename().string(), base, pid)) continue;
    if (pid == self || ProcessRuns(pid) || !entry.is_regular_file(ec)) continue;
    fs::remove(entry.path(), ec);
  }
  return (dir / NewFileName(self, RandomBits(), base)).string();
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
  const ExitHold hold;  // a stop request ends the process only once this is done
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
