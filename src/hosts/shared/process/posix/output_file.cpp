// The POSIX side of output files: links followed by hand, identities from
// stat, the target's mode and owner, unnamed files (O_TMPFILE, Linux) linked
// into place with linkat, and named ones where the system has no unnamed
// files; locks (flock) that tell a live writer's new file; the data synced
// before a new file takes its name, and the folder after.
#include "hosts/shared/process/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "hosts/shared/options/message_text.h"
#include "hosts/shared/process/new_file_name.h"
#include "hosts/shared/process/standard_streams.h"
#include "hosts/shared/process/stop_signal.h"

namespace frontend {
namespace {

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

long ProcessId() {
  return static_cast<long>(getpid());
}

bool SameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string TempNameFor(const std::string& dir, const std::string& base) {
  return std::string(dir).append("/").append(NewFileName(ProcessId(), base));
}

// Removes the named new file at `path` if the writer that left it has ended.
// A writer holds an exclusive lock on its new file from the moment the file
// has a name until it is gone (the system lets go of it when the process
// ends, however it ends), so a lock that can be taken tells what no process
// id can: a writer in another PID namespace, or on another host sharing the
// folder, is still at work. Where the file system takes no locks, nothing is
// removed.
void RemoveIfAbandoned(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd == -1) return;
  struct stat held {};
  struct stat named {};
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
      lstat(path.c_str(), &named) == 0 && SameIdentity(held, named) && S_ISREG(held.st_mode) &&
      held.st_uid == geteuid()) {
    unlink(path.c_str());  // under the lock: its writer cannot come back
  }
  close(fd);
}

// Removes the named new files for `base` that runs which have ended left in
// `dir`; nothing else is touched.
void RemoveLeftovers(const std::string& dir, const std::string& base) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsNewFileNameFor(name, base)) RemoveIfAbandoned(std::string(dir).append("/").append(name));
  }
}

// Follows symbolic links to the path they end at, which need not exist.
bool FollowLinks(const std::string& path, std::string& target, int& errorNumber) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(4096, '\0');
    const ssize_t n = readlink(target.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size()) {
      errorNumber = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    target = link.starts_with('/') ? link : DirOf(target).append("/").append(link);
  }
  errorNumber = ELOOP;
  return false;
}

// The standard output or error stream is that file: it is written through
// the stream's own descriptor, at its own position, as `>` or `>>` set it.
int StandardStreamOf(const struct stat& st) {
  for (const int fd : {1, 2}) {
    struct stat own {};
    if (fstat(fd, &own) == 0 && SameIdentity(own, st)) return fd;
  }
  return -1;
}

// The folder's entries reach the disk: a file just renamed into it keeps
// its name after a power cut. The file is in place either way, so a folder
// that cannot be synced (a file system that does not sync folders) is no
// failure of the output.
void SyncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) return;
  fsync(fd);
  close(fd);
}

// Where a path that does not exist yet would be made.
std::string PlaceOf(const std::string& path) {
  std::string target;
  int ignored = 0;
  if (!FollowLinks(path, target, ignored)) target = path;
  char* dir = realpath(DirOf(target).c_str(), nullptr);
  if (dir == nullptr) return target;
  std::string place = std::string(dir) + "/" + BaseOf(target);
  std::free(dir);
  return place;
}

}  // namespace

namespace {

// Why this user may not write the existing file at `path`, if so.
std::optional<std::string> WhyNotWritable(const std::string& path, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return Printable(path) + " is read-only";
  if (access(path.c_str(), W_OK) != 0) {
    return "cannot write " + Printable(path) + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

std::string HardLinkNotice(const std::string& path, nlink_t links) {
  const auto others = static_cast<unsigned long>(links - 1);
  return Printable(path) + " has " +
         (others == 1 ? std::string("another name (a hard link), which keeps")
                      : std::to_string(others) + " other names (hard links), which keep") +
         " the old contents; this name gets the new ones";
}

}  // namespace

bool OutputFile::Open(const std::string& path, std::string& error) {
  Reset(path);
  struct stat st {};
  targetExists_ = stat(path.c_str(), &st) == 0;
  if (!targetExists_ && errno != ENOENT) {
    error = Describe(errno);
    return false;
  }
  if (const int closed = targetExists_ ? ClosedStandardStreamAt(path) : -1; closed != -1) {
    error = "cannot write " + Printable(path) + ": " + StandardStreamName(closed) + " is closed";
    return false;
  }
  if (targetExists_) {
    targetDevice_ = static_cast<uint64_t>(st.st_dev);
    targetInode_ = static_cast<uint64_t>(st.st_ino);
    targetIsDevice_ = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
    if (S_ISDIR(st.st_mode)) {
      error = Printable(path) + " is a directory";
      return false;
    }
    // A device, a pipe, or the file that standard output already writes.
    const int standardStream = S_ISREG(st.st_mode) ? StandardStreamOf(st) : -1;
    if (!S_ISREG(st.st_mode) || standardStream != -1) return OpenInPlace(standardStream, error);
    if (const auto why = WhyNotWritable(path, st)) {
      error = *why;
      return false;
    }
    // A replacement would be this user's file, not its owner's.
    if (geteuid() != 0 && st.st_uid != geteuid()) {
      return Refuse("it belongs to another user, and a new file would be this user's", error);
    }
    if (st.st_nlink > 1) notice_ = HardLinkNotice(path, st.st_nlink);
  }
  int linkError = 0;
  if (!FollowLinks(path, target_, linkError)) {
    error = Describe(linkError);
    return false;
  }
  if (!OpenBeside(error)) return false;
  if (targetExists_ && !TakeModeAndOwner(st.st_mode & 07777, st.st_uid, st.st_gid, error)) {
    return false;
  }
  SetUpBuffer();
  return true;
}

// A device, a pipe, or standard output's own file (`standardStream`, else
// -1), written as it is.
bool OutputFile::OpenInPlace(int standardStream, std::string& error) {
  mode_ = Mode::kInPlace;
  const int fd =
      standardStream != -1 ? dup(standardStream) : open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd == -1) {
    error = Describe(errno);
    return false;
  }
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    error = Describe(errno);
    close(fd);
    return false;
  }
  SetUpBuffer();
  return true;
}

// The new file takes the target's mode, owner and group; where the owner
// cannot be given to it, it is not written at all.
bool OutputFile::TakeModeAndOwner(unsigned mode, unsigned owner, unsigned group,
                                  std::string& error) {
  const int fd = fileno(stream_);
  fchmod(fd, static_cast<mode_t>(mode));
  if ((owner == geteuid() && group == getegid()) || fchown(fd, owner, group) == 0) return true;
  const int cause = errno;
  Abandon();
  return Refuse(std::string("its owner and group cannot be given to a new file (") +
                    std::strerror(cause) + ")",
                error);
}

// Where the target cannot be replaced whole, it is not written at all: a
// rewrite in place would leave it cut if the run were killed or the disk
// filled. Standard output redirected to it rewrites it in place where the
// user asks for that.
bool OutputFile::Refuse(const std::string& reason, std::string& error) {
  refused_ = true;
  error = "cannot replace " + Printable(path_) + " whole: " + reason +
          "; remove it first, or give /dev/stdout redirected to it to rewrite it in place";
  return false;
}

namespace {

// A new file in `dir`, without a name where the system allows; -1 with errno
// where none can be made. `named` is its name when it has one.
int MakeNewFile(const std::string& dir, const std::string& base, std::string& named) {
  RemoveLeftovers(dir, base);  // what a killed run writing this target left
  named.clear();
  int fd = -1;
#ifdef O_TMPFILE
  // The file is given its name through /proc when complete, so it needs
  // /proc. It is
  // locked before it has a name, as a named one is (see RemoveIfAbandoned).
  static const bool canName = access("/proc/self/fd", X_OK) == 0;
  if (canName) {
    fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd != -1) flock(fd, LOCK_EX | LOCK_NB);
    if (fd != -1 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    named = TempNameFor(dir, base);
    fd = open(named.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd == -1) {
      if (errno != EEXIST) break;
      continue;
    }
    // Between its making and its lock another run's sweep may have taken
    // the file for a leftover: then it is no longer under this name (or is
    // still locked by that sweep), and another name is tried.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool lockless = !locked && errno != EWOULDBLOCK;  // no sweep can take it either
    struct stat held {};
    struct stat now {};
    if ((locked || lockless) && fstat(fd, &held) == 0 && lstat(named.c_str(), &now) == 0 &&
        SameIdentity(held, now)) {
      return fd;
    }
    close(fd);
    fd = -1;
    errno = EEXIST;
  }
  if (fd == -1) named.clear();
  return fd;
}

}  // namespace

// The new file, in the target's directory so that it can take its place.
bool OutputFile::OpenBeside(std::string& error) {
  const std::string dir = DirOf(target_);
  const int fd = MakeNewFile(dir, BaseOf(target_), tempPath_);
  if (fd == -1) {
    const int cause = errno;
    // A file that may be written in a folder that may not: only a rewrite
    // in place could write it, and that is not whole if the run fails.
    if (cause == EACCES && targetExists_) {
      return Refuse(
          "no new file can be made in " + Printable(dir) + " (" + std::strerror(cause) + ")",
          error);
    }
    error = targetExists_ ? Describe(cause) + " (no new file can be made in " + Printable(dir) +
                                " to replace it whole)"
                          : Describe(cause);
    return false;
  }
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    error = Describe(errno);
    close(fd);
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
  }
  return true;
}

// Gives the complete new file the target's name, in one step. A finished
// file that cannot take the name is kept beside the target (KeepBeside).
bool OutputFile::PutInPlace(std::string& error) {
  const ExitHold hold;  // a stop signal leaves no named new file behind
  const std::string dir = DirOf(target_);
  const std::string base = BaseOf(target_);
  // The contents reach the disk before the name does: otherwise a power
  // cut soon after can leave the name on an empty file. A file system that
  // cannot sync (some FUSE ones) says so, and the file is still named.
  if (fdatasync(fileno(stream_)) != 0 && errno != EINVAL && errno != ENOSYS &&
      errno != EOPNOTSUPP) {
    error = Describe(errno);
    return false;
  }
  if (tempPath_.empty()) {
    // An unnamed file gets a name beside the target first.
    const std::string self = "/proc/self/fd/" + std::to_string(fileno(stream_));
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = TempNameFor(dir, base);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        tempPath_ = name;
        break;
      }
      if (errno != EEXIST) break;
    }
    if (tempPath_.empty()) return KeepBeside(errno, error);
  }
  if (rename(tempPath_.c_str(), target_.c_str()) != 0) return KeepBeside(errno, error);
  tempPath_.clear();
  SyncFolder(dir);
  ForgetLineIfLost();  // in place before the hold lets a stop end the process
  return true;
}

// The finished new file could not take the target's name (`cause` says
// why): it is given a name of its own beside the target, one that nothing
// has yet, so that the work is not lost. `error` says where it is, or why
// the file is not written at all if no such name can be given either.
bool OutputFile::KeepBeside(int cause, std::string& error) {
  const std::string dir = DirOf(target_);
  const std::string self = "/proc/self/fd/" + std::to_string(fileno(stream_));
  for (int n = 1; n <= 100; ++n) {
    const std::string kept = target_.find('/') == std::string::npos
                                 ? KeptFileName(BaseOf(target_), n)
                                 : dir + "/" + KeptFileName(BaseOf(target_), n);
    const int made = tempPath_.empty()
                         ? linkat(AT_FDCWD, self.c_str(), AT_FDCWD, kept.c_str(), AT_SYMLINK_FOLLOW)
                         : link(tempPath_.c_str(), kept.c_str());
    if (made == 0) {
      if (!tempPath_.empty()) unlink(tempPath_.c_str());
      tempPath_.clear();
      SyncFolder(dir);
      error = Printable(path_) + " not written: " + std::strerror(cause) +
              "; the new contents are kept in " + Printable(kept);
      return false;
    }
    if (errno != EEXIST) break;
  }
  error = Describe(cause);
  return false;
}

bool OutputFile::IsFileOf(int fd) const {
  struct stat own {};
  if (!targetExists_ || targetIsDevice_ || fstat(fd, &own) != 0) return false;
  return static_cast<uint64_t>(own.st_dev) == targetDevice_ &&
         static_cast<uint64_t>(own.st_ino) == targetInode_;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  const bool aExists = stat(a.c_str(), &sa) == 0;
  const bool bExists = stat(b.c_str(), &sb) == 0;
  if (aExists != bExists) return false;
  if (aExists) {
    return SameIdentity(sa, sb) && !S_ISCHR(sa.st_mode) && !S_ISBLK(sa.st_mode);
  }
  return PlaceOf(a) == PlaceOf(b);
}

}  // namespace frontend
