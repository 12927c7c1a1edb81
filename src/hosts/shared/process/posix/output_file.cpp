// The POSIX side of output files: links followed by hand, identities from
// stat, the target's mode and owner, unnamed files (O_TMPFILE, Linux) linked
// into place with linkat, and named ones where the system has no unnamed
// files; locks (flock) that tell a live writer's new file, and that keep two
// rewrites in place of one file apart.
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
#include <string_view>
#include <system_error>

#include "hosts/shared/options/message_text.h"
#include "hosts/shared/process/new_file_name.h"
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

bool OutputFile::Open(const std::string& path, std::string& error) {
  Abandon();
  path_ = path;
  target_ = path;
  mode_ = Mode::kReplace;
  failed_ = false;
  errorNumber_ = 0;
  targetIsDevice_ = false;

  struct stat st {};
  targetExists_ = stat(path.c_str(), &st) == 0;
  if (!targetExists_ && errno != ENOENT) {
    error = Describe(errno);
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
  }

  int fd = -1;
  const int standardStream = targetExists_ && S_ISREG(st.st_mode) ? StandardStreamOf(st) : -1;
  if (targetExists_ && (!S_ISREG(st.st_mode) || standardStream != -1)) {
    // A device, a pipe, or the file that standard output already writes.
    mode_ = Mode::kInPlace;
    fd = standardStream != -1 ? dup(standardStream) : open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd == -1) {
      error = Describe(errno);
      return false;
    }
  } else {
    if (targetExists_) {
      if ((st.st_mode & 0222) == 0) {
        error = Printable(path) + " is read-only";
        return false;
      }
      if (access(path.c_str(), W_OK) != 0) {
        error = Describe(errno);
        return false;
      }
      // A replacement would part the links, or could not keep the owner.
      const bool owned = geteuid() == 0 || st.st_uid == geteuid();
      if (st.st_nlink > 1 || !owned) mode_ = Mode::kCopyBack;
    }
    int linkError = 0;
    if (!FollowLinks(path, target_, linkError)) {
      error = Describe(linkError);
      return false;
    }
    if (!OpenBeside(error)) return false;
    fd = fileno(stream_);
    if (targetExists_ && mode_ == Mode::kReplace) {
      fchmod(fd, st.st_mode & 07777);
      if ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
          fchown(fd, st.st_uid, st.st_gid) != 0) {
        mode_ = Mode::kCopyBack;
      }
    }
    if (mode_ == Mode::kCopyBack && !HoldTarget(error)) {
      Abandon();
      return false;
    }
    SetUpBuffer();
    return true;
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

namespace {

// A new file in `dir`, without a name where the system allows; -1 with errno
// where none can be made. `named` is its name when it has one.
int MakeNewFile(const std::string& dir, const std::string& base, std::string& named) {
  RemoveLeftovers(dir, base);  // what a killed run writing this target left
  named.clear();
  int fd = -1;
#ifdef O_TMPFILE
  // Read and write: a copy in place reads the complete file back. The file
  // is given its name through /proc when complete, so it needs /proc. It is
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
  int fd = MakeNewFile(dir, BaseOf(target_), tempPath_);
  if (fd == -1 && errno == EACCES && targetExists_) {
    // A file that may be written in a directory that may not: the complete
    // contents are made elsewhere and copied into it.
    std::error_code ec;
    const std::string scratch = std::filesystem::temp_directory_path(ec).string();
    errno = EACCES;
    if (!ec) fd = MakeNewFile(scratch, BaseOf(target_), tempPath_);
    if (fd != -1) mode_ = Mode::kCopyBack;
    if (fd == -1) errno = EACCES;
  }
  if (fd == -1) {
    const int cause = errno;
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

// A target to be rewritten in place is held open from here on, so that the
// commit writes the file seen now, whatever its name comes to point at
// meanwhile (a link to another file, made by someone who may write the
// folder). Only a regular file is rewritten in place.
bool OutputFile::HoldTarget(std::string& error) {
  const int fd = open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd == -1) {
    error = Describe(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_dev) != targetDevice_ ||
      static_cast<uint64_t>(st.st_ino) != targetInode_) {
    close(fd);
    error = "cannot write " + Printable(path_) + ": it changed while it was opened";
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  targetFd_ = fd;
  return true;
}

// Gives the complete new file the target's name, in one step. A finished
// file that cannot take the name is kept beside the target (KeepBeside).
bool OutputFile::PutInPlace(std::string& error) {
  const ExitHold hold;  // a stop signal leaves no named new file behind
  const std::string dir = DirOf(target_);
  const std::string base = BaseOf(target_);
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
      error = Printable(path_) + " not written: " + std::strerror(cause) +
              "; the new contents are kept in " + Printable(kept);
      return false;
    }
    if (errno != EEXIST) break;
  }
  error = Describe(cause);
  return false;
}

namespace {

// Writes bytes [from, to) of the file `source` at the same places in `dest`;
// 0 or the errno of the failure.
int CopyRange(int source, int dest, off_t from, off_t to) {
  char chunk[1 << 16];
  for (off_t at = from; at < to;) {
    const size_t want = static_cast<size_t>(std::min<off_t>(to - at, sizeof chunk));
    const ssize_t n = pread(source, chunk, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;  // the new file is shorter than it was
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = pwrite(dest, chunk + done, static_cast<size_t>(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      done += w;
    }
    at += n;
  }
  return 0;
}

// Makes room for `size` bytes in `dest`, whose old `oldSize` bytes stay as
// they are; 0, or the errno that says why there is none, with `dest` as it
// was. Where the system cannot reserve space ahead, the part beyond the old
// end is written first: that is the only part that needs new space.
int Reserve(int source, int dest, off_t oldSize, off_t size) {
  if (size == 0) return 0;
  int failure = 0;
#ifdef __linux__
  if (fallocate(dest, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return 0;
  failure = errno;
#else
  // posix_fallocate would change the size (and macOS has none): write ahead.
  failure = EOPNOTSUPP;
#endif
  if (failure == EOPNOTSUPP || failure == ENOSYS) {
    failure = size > oldSize ? CopyRange(source, dest, oldSize, size) : 0;
  }
  if (failure != 0) ftruncate(dest, oldSize);  // gives back what was taken
  return failure;
}

}  // namespace

// Rewrites the target in place from the complete new file, which keeps the
// target's inode: its owner, mode and hard links. The room for the new
// contents is made before the old ones are touched, so that a full disk
// leaves the old file whole; a stop signal waits until the copy is done.
//
// The file is the one held since Open. Another run rewriting it (through
// another of its names, say) takes the same exclusive lock for its copy, so
// one waits for the other and the file is one run's whole result; a stop
// signal during that wait is a wait like any other (a second one ends it).
bool OutputFile::CopyBack(std::string& error) {
  const int to = targetFd_;
  int failure = 0;
  while (flock(to, LOCK_EX) != 0 && errno == EINTR) {
  }
  // Where the file system has no locks the copy goes ahead unguarded.
  const ExitHold hold;
  const int from = fileno(stream_);
  struct stat source {};
  struct stat old {};
  if (fstat(from, &source) != 0 || fstat(to, &old) != 0) failure = errno;
  // Removed from every folder while the run went on: no name would show it.
  if (failure == 0 && old.st_nlink == 0) failure = ENOENT;
  if (failure == 0) failure = Reserve(from, to, old.st_size, source.st_size);
  if (failure == 0) failure = CopyRange(from, to, 0, source.st_size);
  if (failure == 0 && ftruncate(to, source.st_size) != 0) failure = errno;
  targetFd_ = -1;
  if (close(to) != 0 && failure == 0) failure = errno;  // the lock goes with it
  if (failure != 0) {
    error = Describe(failure);
    return false;
  }
  ForgetLineIfLost();
  return true;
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
