// An output file that appears whole or not at all, with what made it the
// file it is kept: the new contents are written to a file of their own beside
// the target and put in its place only when complete. On Linux that file has
// no name until then (O_TMPFILE), so no ending of the process, SIGKILL
// included, leaves anything behind; elsewhere it has a name of its own that
// the next run writing the same target recognises and removes. Through a
// symbolic link the link's target is replaced and the link stays a link. The
// replacement takes the target's mode and owner; a target with more than one
// hard link, or whose owner the replacement cannot take, is rewritten in
// place once the new contents are complete and the room for them is
// reserved, so that it holds its old contents or the complete new ones. That
// is the file seen when the output was opened, held open since (whatever its
// name points at by then), and rewritten under an exclusive lock, so that
// two runs rewriting one file take turns.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "pc/trace.h"

namespace frontend {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted file is abandoned
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the new file. A target that exists but is no regular file (a
  // device or a pipe), or that is the process's standard output or error, is
  // written in place. Refuses a directory, a file that no one may write or
  // this user may not, and a place where no file can be made; `error` then
  // says why, in one line.
  bool Open(const std::string& path, std::string& error);

  bool IsOpen() const { return stream_ != nullptr; }
  std::FILE* Stream() const { return stream_; }
  const std::string& Path() const { return path_; }
  bool WrittenInPlace() const { return mode_ == Mode::kInPlace; }
  // The target is the file or pipe open as descriptor fd (standard output,
  // say); a device such as /dev/null or a terminal is not counted.
  bool IsFileOf(int fd) const;

  // Writes and remembers the first failure; later writes are skipped.
  void Write(const char* data, size_t size);
  // Hands what is buffered to the system, so that a failure shows now.
  void Flush();
  bool Failed() const { return failed_; }

  // Flushes, closes and puts the file in place. On any failure the target
  // is left as it was and `error` says why. A new file that is complete
  // but cannot take the target's name is kept beside it under a name of
  // its own (KeptFileName), and `error` then reads "PATH not written:
  // REASON; the new contents are kept in KEPT"; any other new file is
  // removed.
  bool Commit(std::string& error);
  // Closes and removes the new file; the target is left as it was.
  void Abandon();

  // The line (without its line end) that the process writes to standard
  // error if a stop ends it at once (a second stop signal, or a wait that is
  // not its own outlasting the grace time) before this file is in place;
  // the process then exits with 3, as any output that was not written
  // makes it. Forgotten once the file is in place or abandoned.
  void SetLineIfLost(std::string_view line);

 private:
  enum class Mode { kReplace, kCopyBack, kInPlace };
  std::string Describe(int errorNumber) const;
  void NoteFailure();  // records errno (or EIO) as the failure
  void SetUpBuffer();
  bool OpenBeside(std::string& error);
  bool PutInPlace(std::string& error);
  bool KeepBeside(int cause, std::string& error);
  bool HoldTarget(std::string& error);
  bool CopyBack(std::string& error);

  std::string path_;      // as given, for messages
  std::string target_;    // the file replaced: path_ with its links followed
  std::string tempPath_;  // the new file's name while it has one
  Mode mode_ = Mode::kReplace;
  bool targetExists_ = false;
  uint64_t targetDevice_ = 0;
  uint64_t targetInode_ = 0;
  bool targetIsDevice_ = false;
  int targetFd_ = -1;  // the target rewritten in place, held since Open (POSIX)
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the stream's, freed after it closes
  bool failed_ = false;
  int errorNumber_ = 0;
  int lostSlot_ = -1;  // where the line if lost is kept, or -1
  void ForgetLineIfLost();
};

// An output of the frame loop, when the program ended before its frame loop
// showed a page: abandons the file; the line that says so, naming `option`.
std::string AbandonBeforeFrameLoop(OutputFile& file, std::string_view option);

// The words for an output of `option` that a stop ended the process before:
// "--trace: out.trace not written: ...".
std::string LostText(std::string_view option, const OutputFile& file);

// Two paths name one file: the same existing file, or the same place where
// nothing is yet. Devices are shared freely (two outputs to /dev/null).
bool SameFile(const std::string& a, const std::string& b);

// The call trace, streamed to an output file.
class FileTraceSink : public pc::TraceSink {
 public:
  explicit FileTraceSink(OutputFile& file) : file_(file) {}
  void TraceLine(const std::string& line) override;

 private:
  OutputFile& file_;
};

}  // namespace frontend
