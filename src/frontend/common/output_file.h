// An output file that appears whole or not at all: it is written under a
// temporary name beside the target and renamed over it when complete.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "pc/trace.h"

namespace frontend {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted file is abandoned
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the temporary file. A target that exists but is no regular file (a
  // device or a pipe) is opened and written in place. Refuses a directory and
  // a file that no one may write. On failure `error` says why, in one line.
  bool Open(const std::string& path, std::string& error);

  bool IsOpen() const { return stream_ != nullptr; }
  std::FILE* Stream() const { return stream_; }
  const std::string& Path() const { return path_; }
  const std::string& TempPath() const { return tempPath_; }

  // Writes and remembers the first failure; later writes are skipped.
  void Write(const char* data, size_t size);
  bool Failed() const { return failed_; }
  // For writers that use Stream() themselves: records errno as the failure.
  void NoteFailure();

  // Flushes, closes and renames the file into place. On any failure the
  // temporary file is removed and `error` says why.
  bool Commit(std::string& error);
  // Closes and removes the temporary file; the target is left as it was.
  void Abandon();

 private:
  std::string Describe(int errorNumber) const;

  std::string path_;
  std::string tempPath_;  // empty when writing in place
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the stream's, freed after it closes
  bool failed_ = false;
  int errorNumber_ = 0;
};

// The call trace, streamed to an output file.
class FileTraceSink : public pc::TraceSink {
 public:
  explicit FileTraceSink(OutputFile& file) : file_(file) {}
  void TraceLine(const std::string& line) override;

 private:
  OutputFile& file_;
};

}  // namespace frontend
