#include "hosts/shared/process/win32/utf16.h"

#include <windows.h>
// After windows.h, which these need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "hosts/shared/process/standard_streams.h"

namespace frontend {
namespace {

// Paths from this length on get the \\?\ form: a file's full name must stay
// below MAX_PATH without it, and a folder's below MAX_PATH - 12.
constexpr size_t kLongPath = MAX_PATH - 12;

// The ways Windows programs are asked for their help: /?, -?, /h, /help
// (in any case).
bool AsksForHelp(std::string_view arg) {
  if (arg == "/?" || arg == "-?") return true;
  std::string lower(arg);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower == "/h" || lower == "/help";
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::wstring FullPath(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return {};
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  while (n > 0) {
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (got < n) {
      full.resize(got);
      return full;
    }
    n = got;
  }
  return {};
}

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Widen(path);
  const std::wstring_view verbatim = L"\\\\?\\";
  if (std::wstring_view(wide).starts_with(verbatim) ||
      std::wstring_view(wide).starts_with(L"\\\\.\\")) {
    return wide;
  }
  if (wide.size() < kLongPath) {
    // A short relative path may still be long once the current folder is
    // put before it.
    const DWORD full = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (full < kLongPath) return wide;
  }
  const std::wstring full = FullPath(path);
  if (full.empty() || std::wstring_view(full).starts_with(L"\\\\.\\")) return wide;
  if (std::wstring_view(full).starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return std::wstring(verbatim) + full;
}

std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> args;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return args;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = Narrow(argv[i]);
    if (arg == "--") options = false;
    if (options && AsksForHelp(arg)) arg = "--help";
    args.push_back(std::move(arg));
  }
  LocalFree(static_cast<HLOCAL>(argv));
  return args;
}

int OpenToRead(const std::string& path) {
  const std::wstring system = SystemPath(path);
  const DWORD attributes = GetFileAttributesW(system.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
    return -1;
  }
  return _wopen(system.c_str(), _O_RDONLY);
}

std::string SystemErrorText(unsigned long code) {
  // The causes a user meets most, in words that say what to do about them;
  // the system's own text for the rest.
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return "it is being used by another program";
    case ERROR_ACCESS_DENIED: return "access is denied";
    case ERROR_FILE_NOT_FOUND: return "no such file";
    case ERROR_PATH_NOT_FOUND: return "no such folder";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return "the name is not one Windows accepts for a file";
    case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
    case ERROR_WRITE_PROTECT: return "the disk is write-protected";
    case ERROR_NOT_READY: return "the drive is not ready";
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "the network path was not found";
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR: return "the network connection was lost";
    case ERROR_BAD_UNIT:
    case ERROR_INVALID_DRIVE: return "no such drive";
    case ERROR_DIRECTORY: return "a folder in the path is a file";
    default: break;
  }
  wchar_t text[512] = {};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
  while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r' || text[n - 1] == L' ' ||
                   text[n - 1] == L'.')) {
    text[--n] = L'\0';
  }
  if (n == 0) return "system error " + std::to_string(code);
  return Narrow(std::wstring_view(text, n));
}

std::string LastErrorText() {
  return SystemErrorText(GetLastError());
}

bool VolumeIsFull(const std::string& path) {
  std::wstring folder = SystemPath(path);
  const size_t slash = folder.find_last_of(L'\\');
  if (slash != std::wstring::npos) folder.resize(slash + 1);
  ULARGE_INTEGER available{};
  return GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) != 0 &&
         available.QuadPart == 0;
}

namespace {

bool holdingText = false;
std::string heldText;

}  // namespace

void HoldTextForMessageBox() {
  holdingText = true;
}

void ShowHeldText(const std::string& title, bool failed) {
  holdingText = false;
  if (heldText.empty()) return;
  std::string text = std::move(heldText);
  heldText.clear();
  if (text.back() == '\n') text.pop_back();
  // The box breaks its own lines; a line end of the text is CR LF there.
  std::wstring wide;
  for (const wchar_t ch : Widen(text)) {
    if (ch == L'\n') wide += L'\r';
    wide += ch;
  }
  MessageBoxW(nullptr, wide.c_str(), Widen(title).c_str(),
              MB_OK | MB_SETFOREGROUND | (failed ? MB_ICONERROR : MB_ICONINFORMATION));
}

// A console shows text written to it as wide characters whatever its code
// page; anything else (a file, a pipe) gets the UTF-8 bytes. A program with
// no console keeps the text of its standard streams for a message box.
void WriteText(std::FILE* stream, std::string_view text) {
  if (holdingText && (stream == stdout || stream == stderr)) {
    heldText += text;
    return;
  }
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  DWORD mode = 0;
  if (handle != -1 &&
      GetConsoleMode(reinterpret_cast<HANDLE>(handle),  // NOLINT(performance-no-int-to-ptr)
                     &mode)) {
    std::fflush(stream);
    const std::wstring wide = Widen(text);
    DWORD written = 0;
    WriteConsoleW(reinterpret_cast<HANDLE>(handle),  // NOLINT(performance-no-int-to-ptr)
                  wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace frontend
