// An output file that appears whole or not at all, with what made it the
// file it is kept: the new contents are written to a file of their own beside
// the target and put in its place only when complete and on the disk. On
// Linux that file has no name until then (O_TMPFILE); elsewhere it has a name
// of its own that the next run writing the same target recognises and
// removes. Through a symbolic link the link's target is replaced and the link
// stays a link. The replacement takes the target's mode and owner. A target
// with other names (hard links) is replaced under this name alone, and the
// other names keep the old contents (Notice says so before the run). A
// regular file that cannot be replaced whole (another user's, or in a folder
// where no new file can be made) is refused: rewritten in place it would be
// cut if the run were killed or the disk filled.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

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
  // this user may not, a file that cannot be replaced whole, and a place
  // where no file can be made; `error` then says why, in one line.
  bool Open(const std::string& path, std::string& error);
  // The refusal was of a file that could be written but not replaced whole,
  // or that another program has open (Windows): a usage error (exit 2), not
  // a failed output; the user can put it right and run again.
  bool Refused() const { return refused_; }
  // What the user should know before the run, or empty: the other names of
  // a target with hard links keep its old contents.
  const std::string& Notice() const { return notice_; }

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
  enum class Mode { kReplace, kInPlace };
  std::string Describe(int errorNumber) const;
  void NoteFailure();  // records errno (or EIO) as the failure
  void SetUpBuffer();
  bool OpenBeside(std::string& error);
  bool PutInPlace(std::string& error);
  bool KeepBeside(int cause, std::string& error);
  bool Refuse(const std::string& reason, std::string& error);
  void Reset(const std::string& path);  // what Open starts from
  bool OpenInPlace(int standardStream, std::string& error);
  bool TakeModeAndOwner(unsigned mode, unsigned owner, unsigned group, std::string& error);

  std::string path_;      // as given, for messages
  std::string target_;    // the file replaced: path_ with its links followed
  std::string tempPath_;  // the new file's name while it has one
  Mode mode_ = Mode::kReplace;
  bool targetExists_ = false;
  uint64_t targetDevice_ = 0;
  uint64_t targetInode_ = 0;
  bool targetIsDevice_ = false;
  bool refused_ = false;
  std::string notice_;
  int standardFd_ = -1;  // 1 where "-" is standard output (Windows)
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the stream's, freed after it closes
  bool failed_ = false;
  int errorNumber_ = 0;
  unsigned long systemError_ = 0;  // Windows' cause of the first failure, or 0
  int lostSlot_ = -1;              // where the line if lost is kept, or -1
  void ForgetLineIfLost();
};

// An output of the frame loop, when the program ended before its frame loop
// showed a page: abandons the file; the words that say so, after the option.
std::string AbandonBeforeFrameLoop(OutputFile& file);

// The words for an output of `option` that a stop ended the process before:
// "--trace: out.trace not written: ...".
std::string LostText(std::string_view option, const OutputFile& file);

// Two paths name one file: the same existing file, or the same place where
// nothing is yet. Devices are shared freely (two outputs to /dev/null).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace frontend
