// Output files on Windows, through the wide calls (any name, any length). The
// new file is made beside the target, hidden and temporary, and marked to be
// deleted when its handle closes, so that a run that is killed leaves
// nothing behind: the system closes the handle. Its writer holds that handle
// without sharing deletion; when complete the mark is taken off and the file
// renamed over the target through the same handle, with the target's
// attributes and permissions. A named new file left by a run that ended without closing its
// handle (the system stopped) is removed by the next run writing that
// target: one whose writer still holds it cannot be deleted, and stays.
// Devices (NUL, CON, CONOUT$) and pipes are written in place.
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
  return {full.substr(0, slash), full.substr(slash + 1)};
}

std::wstring InFolder(const std::wstring& dir, const std::wstring& name) {
  return SystemPath(Narrow(dir + L"\\" + name));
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
  const DWORD attributes = GetFileAttributesW(system.c_str());
  targetExists_ = attributes != INVALID_FILE_ATTRIBUTES;
  targetIsDevice_ = false;
  if (targetExists_ && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = Printable(path) + " is a directory";
    return false;
  }
  if (targetExists_ && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error = Printable(path) + " is read-only";
    return false;
  }
  const std::wstring full = FullPath(path);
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
  stream_ = StreamOver(file);
  if (stream_ == nullptr) {
    error = Describe(errno != 0 ? errno : EIO);
    return false;
  }
  SetUpBuffer();
  return true;
}

// The stream is flushed; the file still has its deletion mark and is held.
bool OutputFile::PutInPlace(std::string& error) {
  const ExitHold hold;  // a stop request ends the process only once this is done
  const HANDLE file = HandleOf(stream_);
  const std::wstring full = FullPath(target_);
  // The replacement takes the target's attributes as they are now, without
  // the new file's hidden and temporary.
  FILE_BASIC_INFO basic{};
  const std::wstring system = SystemPath(target_);
  const DWORD now = GetFileAttributesW(system.c_str());
  const DWORD kept = now != INVALID_FILE_ATTRIBUTES ? now & kKeptAttributes : 0;
  basic.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
  if (now != INVALID_FILE_ATTRIBUTES) TakeSecurityOf(system, file);
  // The rename takes the system's own form of the path: \??\ before it.
  std::wstring nt = std::wstring_view(full).starts_with(L"\\\\") ? L"\\??\\UNC\\" + full.substr(2)
                                                                 : L"\\??\\" + full;
  const size_t nameBytes = nt.size() * sizeof(wchar_t);
  std::vector<unsigned char> rename(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(rename.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, nt.data(), nameBytes);
  // The contents reach the disk before the name does.
  bool placed = !full.empty() && FlushFileBuffers(file) && MarkForDeletion(file, false) &&
                SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0 &&
                SetFileInformationByHandle(file, FileRenameInfo, info,
                                           static_cast<DWORD>(rename.size())) != 0;
  // A write-through move: the file flushed again once renamed, so that its
  // new name is on the disk too (what MoveFileEx's MOVEFILE_WRITE_THROUGH
  // does after its rename; this file is renamed through its own handle).
  if (placed) FlushFileBuffers(file);
  if (!placed) {
    error = "cannot write " + Printable(path_) + ": " + LastErrorText();
    MarkForDeletion(file, true);  // it goes when the stream is closed
    return false;
  }
  ForgetLineIfLost();  // in place before the hold lets a stop end the process
  return true;
}

bool OutputFile::IsFileOf(int) const {
  return false;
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

// Windows' names are blind to case and drop trailing dots and spaces: two
// spellings that come to one full path, compared without case, are one file.
bool SameFile(const std::string& a, const std::string& b) {
  const FileId idA = IdOf(a);
  const FileId idB = IdOf(b);
  if (idA.open && idB.open) {
    return idA.disk && idB.disk && idA.volume == idB.volume && idA.index == idB.index;
  }
  if (idA.open != idB.open) return false;
  const std::wstring fullA = FullPath(a);
  const std::wstring fullB = FullPath(b);
  return !fullA.empty() &&
         CompareStringOrdinal(fullA.data(), static_cast<int>(fullA.size()), fullB.data(),
                              static_cast<int>(fullB.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace frontend
