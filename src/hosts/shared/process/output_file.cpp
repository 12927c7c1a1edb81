#include "hosts/shared/process/output_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#else
#include <io.h>
#include <windows.h>
#endif

#include "hosts/shared/options/message_text.h"
#include "hosts/shared/process/standard_streams.h"
#include "hosts/shared/process/stop_signal.h"
#ifdef _WIN32
#include "hosts/shared/process/win32/utf16.h"
#endif

namespace frontend {
namespace {

constexpr size_t kStreamBuffer = 1 << 16;

// The lines of the outputs not in place yet, for a stop signal's handler: a
// slot's text is complete before it is marked used, and a handler reads only
// used slots.
constexpr int kLostSlots = 8;
constexpr size_t kLostLineSize = 512;
char lostLines[kLostSlots][kLostLineSize];
volatile std::sig_atomic_t lostLength[kLostSlots];  // 0: the slot is free

// For an end at once: writes the line of each output not in place yet to
// standard error, with `reason`; whether there was one.
bool SayOutputsLost(const char* reason) {
  bool any = false;
  const size_t reasonLength = std::strlen(reason);
  for (int slot = 0; slot < kLostSlots; ++slot) {
    const auto length = static_cast<size_t>(lostLength[slot]);
    if (length == 0) continue;
    any = true;
    char line[kLostLineSize + 256];
    const size_t told = std::min(reasonLength, sizeof line - kLostLineSize - 3);
    std::memcpy(line, lostLines[slot], length);
    line[length] = ':';
    line[length + 1] = ' ';
    std::memcpy(line + length + 2, reason, told);
    line[length + 2 + told] = '\n';
    WriteMessageNow(line, length + 3 + told);
  }
  return any;
}

}  // namespace

void OutputFile::SetLineIfLost(std::string_view line) {
  TellLostOutputsWith(SayOutputsLost);
  ForgetLineIfLost();
  for (int slot = 0; slot < kLostSlots; ++slot) {
    if (lostLength[slot] != 0) continue;
    const size_t length = std::min(line.size(), kLostLineSize);
    std::memcpy(lostLines[slot], line.data(), length);
    lostLength[slot] = static_cast<std::sig_atomic_t>(length);
    lostSlot_ = slot;
    return;
  }
}

void OutputFile::ForgetLineIfLost() {
  if (lostSlot_ != -1) lostLength[lostSlot_] = 0;
  lostSlot_ = -1;
}

OutputFile::~OutputFile() {
  Abandon();
}

void OutputFile::Reset(const std::string& path) {
  Abandon();
  path_ = path;
  target_ = path;
  mode_ = Mode::kReplace;
  failed_ = false;
  errorNumber_ = 0;
  targetExists_ = false;
  targetIsDevice_ = false;
  refused_ = false;
  notice_.clear();
  systemError_ = 0;
  standardFd_ = -1;
}

std::string OutputFile::Describe(int errorNumber) const {
#ifdef _WIN32
  // The C library's numbers say little on Windows (a full disk can come as
  // EINVAL): the system's own cause, where a write failed with one.
  if (errorNumber == errorNumber_ && systemError_ != 0) {
    return "cannot write " + Printable(path_) + ": " + SystemErrorText(systemError_);
  }
  if (errorNumber == ENOSPC) return "cannot write " + Printable(path_) + ": the disk is full";
#endif
  return "cannot write " + Printable(path_) + ": " + std::strerror(errorNumber);
}

namespace {

// Clears the system's last error before a write, so that a failure's cause
// is the write's own (a short write sets none).
void ClearSystemError() {
#ifdef _WIN32
  SetLastError(0);
#endif
}

}  // namespace

void OutputFile::Write(const char* data, size_t size) {
  if (stream_ == nullptr || failed_ || size == 0) return;
  errno = 0;
  ClearSystemError();
  if (std::fwrite(data, 1, size, stream_) != size) NoteFailure();
}

void OutputFile::Flush() {
  if (stream_ == nullptr || failed_) return;
  errno = 0;
  ClearSystemError();
  if (std::fflush(stream_) != 0) NoteFailure();
}

void OutputFile::NoteFailure() {
  if (failed_) return;
#ifdef _WIN32
  systemError_ = GetLastError();
  if (systemError_ == 0 && !targetIsDevice_ && VolumeIsFull(target_))
    systemError_ = ERROR_DISK_FULL;
#endif
  failed_ = true;
  errorNumber_ = errno != 0 ? errno : EIO;
}

bool OutputFile::Commit(std::string& error) {
  if (stream_ == nullptr) {
    error = Describe(EBADF);
    return false;
  }
  errno = 0;
  ClearSystemError();
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) NoteFailure();
  if (failed_) {
    error = Describe(errorNumber_);
    Abandon();
    return false;
  }
  bool placed = true;
  if (mode_ == Mode::kReplace) placed = PutInPlace(error);
  errno = 0;
  const bool closed =
      stream_ == nullptr || std::fclose(stream_) == 0;  // closed in place on Windows
  stream_ = nullptr;
  if (placed && !closed) {
    error = Describe(errno != 0 ? errno : EIO);
    placed = false;
  }
  if (placed) ForgetLineIfLost();  // in place (where it was not, already in the hold)
  Abandon();                       // a new file that did not take the target's place goes
  return placed;
}

std::string AbandonBeforeFrameLoop(OutputFile& file) {
  file.Abandon();
  return "the program ended before its frame loop showed a page; " + Printable(file.Path()) +
         " not written";
}

std::string LostText(std::string_view option, const OutputFile& file) {
  return std::string(option) + ": " + Printable(file.Path()) + " not written";
}

void OutputFile::Abandon() {
  ForgetLineIfLost();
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

void OutputFile::SetUpBuffer() {
  buffer_ = std::make_unique<char[]>(kStreamBuffer);
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kStreamBuffer);
}

}  // namespace frontend
