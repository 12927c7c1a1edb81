// Input files on Windows: opened through the wide calls (any name, any
// length); "-" is standard input and CONIN$ the console, as Windows has no
// /dev/stdin. The copy of a pipe or a console is kept in a hidden temporary
// file that the system deletes when its handle closes, however the process
// ends.
#include "hosts/shared/process/input_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "hosts/shared/process/console_read.h"
#include "hosts/shared/process/win32/utf16.h"

namespace frontend {
namespace {

bool IsConsoleName(const std::string& path) {
  const std::wstring wide = Widen(path);
  constexpr std::wstring_view kConsole = L"CONIN$";
  return CompareStringOrdinal(wide.data(), static_cast<int>(wide.size()), kConsole.data(),
                              static_cast<int>(kConsole.size()), TRUE) == CSTR_EQUAL;
}

// A descriptor of its own for standard input or the console, which the
// input closes; -1 with errno where there is none.
int OpenStream(const std::string& path) {
  if (path == "-") {
    const int fd = _dup(0);
    if (fd != -1) _setmode(fd, _O_BINARY);
    return fd;
  }
  // The console in text mode, so that Ctrl+Z and Enter end the script
  // there, as they end a file's text.
  const HANDLE console =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    errno = ENXIO;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_RDONLY | _O_TEXT);
  if (fd == -1) CloseHandle(console);
  return fd;
}

// The system's reason for the last open that failed, with its errno.
thread_local DWORD openSystemError = 0;
thread_local int openErrno = 0;

}  // namespace

std::string InputOpenErrorText(int cause) {
  if (cause == openErrno && openSystemError != 0) return SystemErrorText(openSystemError);
  return std::strerror(cause);
}

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, int& cause) {
  const bool stream = path == "-" || IsConsoleName(path);
  SetLastError(0);
  const int fd = stream ? OpenStream(path) : OpenToRead(path);  // a folder is told as one
  openSystemError = fd == -1 && !stream && errno != EISDIR ? GetLastError() : 0;
  struct _stat64 st {};
  cause = fd == -1 || (!stream && _fstat64(fd, &st) != 0) ? errno : 0;
  openErrno = cause;
  if (cause == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR) cause = EISDIR;
  if (cause != 0) {
    if (fd != -1) _close(fd);
    return nullptr;
  }
  auto input = std::make_unique<InputFile>(fd);
  // Standard input redirected from a file is read again as one.
  if (stream && _fstat64(fd, &st) != 0) st.st_mode = 0;
  input->seekable_ = (st.st_mode & _S_IFMT) == _S_IFREG;
  return input;
}

InputFile::InputFile(int fd) : fd_(fd) {}

InputFile::~InputFile() {
  if (fd_ != -1) _close(fd_);
  if (copy_ != -1) _close(copy_);
}

bool InputFile::WriteCopy(const char* data, size_t size) {
  if (_write(copy_, data, static_cast<unsigned>(size)) != static_cast<int>(size)) {
    copyError_ = errno != 0 ? errno : ENOSPC;
    return false;
  }
  return true;
}

bool InputFile::KeepCopy(uint64_t limit) {
  copyLimit_ = limit;
  if (copy_ != -1) return true;
  copied_ = 0;
  wchar_t dir[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  wchar_t name[MAX_PATH + 1] = {};
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(dir, L"zts", 0, name) == 0) {
    errno = ENOENT;
    return false;
  }
  // Deleted with its handle: nothing is left, even by a process that is
  // ended outright.
  const HANDLE file = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    errno = EACCES;
    return false;
  }
  copy_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (copy_ == -1) {
    CloseHandle(file);
    errno = EMFILE;
    return false;
  }
  return true;
}

bool InputFile::Rewind() {
  if (copy_ != -1) {
    // The rest of the input is never read: the copy is read instead.
    _close(fd_);
    fd_ = copy_;
    copy_ = -1;
    seekable_ = true;
  }
  return _lseek(fd_, 0, SEEK_SET) == 0;
}

}  // namespace frontend
