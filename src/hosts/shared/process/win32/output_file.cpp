// Output files on Windows, through the wide calls (any name, any length, any
// form: \\?\, \\.\, drive-relative). The target is the file the path leads to,
// through any link. The new file is made beside it, hidden and temporary,
// and marked to be deleted when its handle closes, so that a run that is
// killed leaves nothing behind: the system closes the handle. Its writer
// holds that handle without sharing deletion; when complete the mark is
// taken off and the file renamed over the target through the same handle,
// to the folder's final path as the system gave it for the new file, with
// the target's attributes and permissions. A target another program has
// open is refused at the start; one opened since is waited for a moment at
// the end, then the new contents are kept beside it. A named new file left
// by a run that ended without closing its handle (the system stopped) is
// removed by the next run writing that target: one whose writer still holds
// it cannot be deleted, and stays. Devices (NUL, CON, CONOUT$), pipes and
// "-" (standard output) are written in place.
#include "hosts/shared/process/output_file.h"

#include <windows.h>
// After windows.h, which these need.
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "hosts/shared/options/message_text.h"
#include "hosts/shared/process/new_file_name.h"
#include "hosts/shared/process/stop_signal.h"
#include "hosts/shared/process/win32/utf16.h"

namespace frontend {
namespace {

HANDLE HandleOf(std::FILE* stream) {
  // The C library keeps the handle as an integer.
  return reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
      _get_osfhandle(_fileno(stream)));
}

bool MarkForDeletion(HANDLE file, bool deleteIt) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleteIt ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// The folder and the name of a full path.
struct Place {
  std::wstring dir;
  std::wstring name;
};

Place PlaceOf(const std::wstring& full) {
  const size_t slash = full.find_last_of(L'\\');
  if (slash == std::wstring::npos) return {L".", full};
  // A drive's root keeps its backslash: "C:" alone is that drive's current folder.
  const bool root = slash > 0 && full[slash - 1] == L':';
  return {full.substr(0, root ? slash + 1 : slash), full.substr(slash + 1)};
}

std::wstring Join(const std::wstring& dir, const std::wstring& name) {
  return dir.ends_with(L'\\') ? dir + name : dir + L"\\" + name;
}

std::wstring InFolder(const std::wstring& dir, const std::wstring& name) {
  return SystemPath(Narrow(Join(dir, name)));
}

// The path the system knows an open file or folder by: every link, mounted
// folder, substituted drive and short name resolved, in the \\?\ form.
// Empty when it cannot be told.
std::wstring FinalPathOf(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.assign(n + 1, L'\0');
  }
  return {};
}

// The name the system's own calls take for a \\?\ path: \??\ before it.
std::wstring NtNameOf(const std::wstring& final) {
  const std::wstring_view view(final);
  if (view.starts_with(L"\\\\?\\UNC\\")) return L"\\??\\UNC\\" + final.substr(8);
  if (view.starts_with(L"\\\\?\\") || view.starts_with(L"\\\\.\\")) {
    return L"\\??\\" + final.substr(4);
  }
  if (view.starts_with(L"\\\\")) return L"\\??\\UNC\\" + final.substr(2);
  return L"\\??\\" + final;
}

// A \\?\ path as a user writes it.
std::wstring DosFormOf(const std::wstring& final) {
  const std::wstring_view view(final);
  if (view.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + final.substr(8);
  if (view.starts_with(L"\\\\?\\")) return final.substr(4);
  return final;
}

// Opens an existing file or folder, following links, for its attributes
// and names only: no other program's sharing stands in the way.
HANDLE OpenToLookAt(const std::wstring& system) {
  return CreateFileW(system.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IsHeldError(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_ACCESS_DENIED || code == ERROR_USER_MAPPED_FILE;
}

// Whether another program has the file open: it cannot be replaced then
// (an open file is renamed over only once every handle to it is closed).
bool HeldByAnotherProgram(const std::wstring& system) {
  const HANDLE file = CreateFileW(system.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  const DWORD code = GetLastError();
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

// Removes the new files for the target named `base` in `dir` that no live
// writer holds; nothing else is touched.
void SweepNewFiles(const std::wstring& dir, const std::wstring& base) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(InFolder(dir, L".zentorix-new.*").c_str(), FindExInfoBasic,
                                         &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::string target = Narrow(base);
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !IsNewFileNameFor(Narrow(found.cFileName), target)) {
      continue;
    }
    DeleteFileW(InFolder(dir, found.cFileName).c_str());  // refused while its writer holds it
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The C library's stream over a handle it then owns; null (and the handle
// closed) when it cannot be made.
std::FILE* StreamOver(HANDLE file) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_WRONLY);
  if (fd == -1) {
    CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) _close(fd);
  return stream;
}

// The target's permissions, as ReplaceFile would keep them: its own entries,
// and whether it takes its folder's; where they cannot be read or given, the
// new file keeps the ones it was made with, its folder's.
void TakeSecurityOf(const std::wstring& target, HANDLE file) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (GetSecurityDescriptorControl(descriptor, &control, &revision)) {
    const SECURITY_INFORMATION which =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
    SetSecurityInfo(file, SE_FILE_OBJECT, which, nullptr, nullptr, dacl, nullptr);
  }
  LocalFree(descriptor);
}

// The attributes a file may be given, of those a target had.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool OutputFile::Open(const std::string& path, std::string& error) {
  Reset(path);
  // "-" is standard output, written as it is, as a device is: Windows has
  // no name for it (CON is the console, whatever standard output is).
  if (path == "-") {
    const int fd = _dup(1);
    stream_ = fd == -1 ? nullptr : _fdopen(fd, "wb");
    if (stream_ == nullptr) {
      if (fd != -1) _close(fd);
      error = "cannot write to standard output: " + std::string(std::strerror(errno));
      return false;
    }
    mode_ = Mode::kInPlace;
    targetExists_ = targetIsDevice_ = true;
    standardFd_ = 1;
    SetUpBuffer();
    return true;
  }
  const std::wstring system = SystemPath(path);
  // A device or a pipe is written as it is.
  const HANDLE existing =
      CreateFileW(system.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      mode_ = Mode::kInPlace;
      targetExists_ = targetIsDevice_ = true;
      stream_ = StreamOver(existing);
      if (stream_ == nullptr) {
        error = Describe(errno != 0 ? errno : EIO);
        return false;
      }
      SetUpBuffer();
      return true;
    }
    CloseHandle(existing);
  }
  targetIsDevice_ = false;
  // The file replaced is the one the path leads to, through any link: the
  // link stays a link, as on POSIX.
  std::wstring finalTarget;
  const HANDLE look = OpenToLookAt(system);
  targetExists_ = look != INVALID_HANDLE_VALUE;
  if (!targetExists_) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      error = "cannot write " + Printable(path) + ": " + SystemErrorText(code);
      return false;
    }
  } else {
    FILE_BASIC_INFO basic{};
    const bool known = GetFileInformationByHandleEx(look, FileBasicInfo, &basic, sizeof basic) != 0;
    finalTarget = FinalPathOf(look);
    CloseHandle(look);
    if (known && (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      error = Printable(path) + " is a directory";
      return false;
    }
    if (known && (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      error = Printable(path) + " is read-only";
      return false;
    }
    // A path the system cannot give back (wine's is at most MAX_PATH long)
    // is taken as given.
    if (finalTarget.empty()) finalTarget = SystemPath(path);
    // Another program's open file cannot be replaced: said now, before the
    // run, rather than after it.
    if (HeldByAnotherProgram(finalTarget)) {
      refused_ = true;
      error = Printable(path) + " is being used by another program; close it there, or " +
              "write to another file";
      return false;
    }
  }
  const std::wstring full = targetExists_ ? finalTarget : FullPath(path);
  if (full.empty()) {
    error = "cannot write " + Printable(path) + ": " + LastErrorText();
    return false;
  }
  const Place place = PlaceOf(full);
  SweepNewFiles(place.dir, place.name);
  const std::string base = Narrow(place.name);
  const long self = static_cast<long>(GetCurrentProcessId());
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
    const std::wstring name = Widen(NewFileName(self, base));
    file =
        CreateFileW(InFolder(place.dir, name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE || !MarkForDeletion(file, true)) {
    error = "cannot write " + Printable(path) + ": " + LastErrorText();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return false;
  }
  // The target's place as the system knows the folder the new file is in,
  // whatever form the path came in (\\?\, \\.\, a drive-relative path, a
  // short name): the rename at the end takes that, and it cannot fail for
  // the form of the path.
  const std::wstring final = FinalPathOf(file);
  const std::wstring folder = final.empty() ? place.dir : PlaceOf(final).dir;
  target_ = Narrow(SystemPath(Narrow(Join(folder, place.name))));
  stream_ = StreamOver(file);
  if (stream_ == nullptr) {
    error = Describe(errno != 0 ? errno : EIO);
    return false;
  }
  SetUpBuffer();
  return true;
}

namespace {

// How long a target that another program holds is tried again at the end.
constexpr DWORD kHeldRetryMilliseconds = 3000;
constexpr DWORD kHeldRetryStep = 50;

// Renames the open file to `nt` (a \??\ name); 0 or the system's error.
DWORD RenameTo(HANDLE file, const std::wstring& nt, bool replace) {
  const size_t nameBytes = nt.size() * sizeof(wchar_t);
  std::vector<unsigned char> rename(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(rename.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, nt.data(), nameBytes);
  return SetFileInformationByHandle(file, FileRenameInfo, info,
                                    static_cast<DWORD>(rename.size())) != 0
             ? 0
             : GetLastError();
}

}  // namespace

// The stream is flushed; the file still has its deletion mark and is held.
bool OutputFile::PutInPlace(std::string& error) {
  const ExitHold hold;  // a stop request ends the process only once this is done
  const HANDLE file = HandleOf(stream_);
  const std::wstring system = Widen(target_);  // the \\?\ form, from Open
  // The replacement takes the target's attributes as they are now, without
  // the new file's hidden and temporary.
  FILE_BASIC_INFO basic{};
  const DWORD now = GetFileAttributesW(system.c_str());
  const DWORD kept = now != INVALID_FILE_ATTRIBUTES ? now & kKeptAttributes : 0;
  basic.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
  if (now != INVALID_FILE_ATTRIBUTES) TakeSecurityOf(system, file);
  // The contents reach the disk before the name does.
  if (!FlushFileBuffers(file) || !MarkForDeletion(file, false) ||
      SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) == 0) {
    error = "cannot write " + Printable(path_) + ": " + LastErrorText();
    MarkForDeletion(file, true);  // it goes when the stream is closed
    return false;
  }
  // A program that has the old file open keeps it from being replaced: it
  // may let go of it in a moment (a virus scanner, a backup, an editor
  // reading it), so that is waited for a short while.
  DWORD code = RenameTo(file, NtNameOf(system), true);
  for (DWORD waited = 0; code != 0 && IsHeldError(code) && waited < kHeldRetryMilliseconds;
       waited += kHeldRetryStep) {
    Sleep(kHeldRetryStep);
    code = RenameTo(file, NtNameOf(system), true);
  }
  if (code == 0) {
    // A write-through move: the file flushed again once renamed, so that its
    // new name is on the disk too (what MoveFileEx's MOVEFILE_WRITE_THROUGH
    // does after its rename; this file is renamed through its own handle).
    FlushFileBuffers(file);
    ForgetLineIfLost();  // in place before the hold lets a stop end the process
    return true;
  }
  // The new contents are complete: they are kept under a name of their own
  // beside the target, never thrown away.
  return KeepBeside(static_cast<int>(code), error);
}

// The finished new file could not take the target's name (`cause`, the
// system's error, says why): it is renamed to a name of its own beside the
// target that nothing has yet (KeptFileName), so that the work is not lost,
// and `error` says where it is. Where no such name can be given either, the
// new file goes and `error` says why.
bool OutputFile::KeepBeside(int cause, std::string& error) {
  const HANDLE file = HandleOf(stream_);
  const std::wstring target = Widen(target_);
  const auto code = static_cast<DWORD>(cause);
  const std::string reason = IsHeldError(code) && HeldByAnotherProgram(target)
                                 ? "it is being used by another program"
                                 : SystemErrorText(code);
  const Place place = PlaceOf(target);
  // Beside the path as it was given where that ends in the target's own
  // name (not a link to it); else the kept file's full path.
  const size_t slash = path_.find_last_of("\\/:");
  const std::wstring given = Widen(slash == std::string::npos ? path_ : path_.substr(slash + 1));
  const bool sameName =
      CompareStringOrdinal(given.data(), static_cast<int>(given.size()), place.name.data(),
                           static_cast<int>(place.name.size()), TRUE) == CSTR_EQUAL;
  for (int n = 1; n <= 100; ++n) {
    const std::wstring name = Widen(KeptFileName(Narrow(place.name), n));
    const DWORD renamed = RenameTo(file, NtNameOf(Join(place.dir, name)), false);
    if (renamed == ERROR_ALREADY_EXISTS || renamed == ERROR_FILE_EXISTS) continue;
    if (renamed != 0) break;
    const std::string kept =
        sameName ? path_.substr(0, slash == std::string::npos ? 0 : slash + 1) + Narrow(name)
                 : Narrow(DosFormOf(Join(place.dir, name)));
    error = Printable(path_) + " not written: " + reason + "; the new contents are kept in " +
            Printable(kept);
    return false;
  }
  error = "cannot write " + Printable(path_) + ": " + reason;
  MarkForDeletion(file, true);  // it goes when the stream is closed
  return false;
}

bool OutputFile::IsFileOf(int fd) const {
  return mode_ == Mode::kInPlace && standardFd_ == fd;  // "-", standard output
}

namespace {

// The file's volume and number while it can be opened, and whether it is a
// file on a disk.
struct FileId {
  bool open = false;
  bool disk = false;
  DWORD volume = 0;
  uint64_t index = 0;
};

FileId IdOf(const std::string& path) {
  FileId id;
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return id;
  id.open = true;
  id.disk = GetFileType(file) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info{};
  if (id.disk && GetFileInformationByHandle(file, &info)) {
    id.volume = info.dwVolumeSerialNumber;
    id.index = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  }
  CloseHandle(file);
  return id;
}

}  // namespace

// Windows' names are blind to case and drop trailing dots and spaces, and
// one folder has many names (a short name, a link, a substituted drive): two
// paths of files that exist are one file when they open as one; of files
// that do not exist yet, when their folders open as one and their names are
// equal as the file system compares them, without case.
bool SameFile(const std::string& a, const std::string& b) {
  const FileId idA = IdOf(a);
  const FileId idB = IdOf(b);
  if (idA.open && idB.open) {
    return idA.disk && idB.disk && idA.volume == idB.volume && idA.index == idB.index;
  }
  if (idA.open != idB.open) return false;
  const std::wstring fullA = FullPath(a);
  const std::wstring fullB = FullPath(b);
  if (fullA.empty() || fullB.empty()) return false;
  const Place placeA = PlaceOf(fullA);
  const Place placeB = PlaceOf(fullB);
  const auto equal = [](const std::wstring& x, const std::wstring& y) {
    return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
  };
  if (!equal(placeA.name, placeB.name)) return false;
  const FileId dirA = IdOf(Narrow(placeA.dir));
  const FileId dirB = IdOf(Narrow(placeB.dir));
  if (dirA.open && dirB.open) {
    return dirA.disk && dirB.disk && dirA.volume == dirB.volume && dirA.index == dirB.index;
  }
  return equal(fullA, fullB);
}

}  // namespace frontend
