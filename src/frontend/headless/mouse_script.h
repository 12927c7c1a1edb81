// The mouse script: what the emulated driver reports at each position read.
// It is read line by line as the program asks for the mouse, so a script of
// any length costs the same memory, and its first bad line stops the run as
// soon as it is read.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/common/script_line.h"
#include "pc/frontend.h"

namespace headless {

constexpr int kScriptMaxX = 639;
constexpr int kScriptMaxY = 349;
constexpr uint16_t kScriptMaxButtons = 7;
// No line of a script, comments included, is longer; a longer one is refused
// as soon as this much of it is read.
constexpr size_t kScriptMaxLine = 4096;

// What reading a script gives next.
struct ScriptItem {
  enum class Kind { kEvent, kEnd, kFinished, kStopped, kError };
  Kind kind = Kind::kFinished;
  frontend::ScriptEvent event;  // kEvent
  frontend::ScriptEnd end;      // kEnd
  std::string error;            // kError: "NAME:LINE: ..."
};

// Reads a script from a descriptor (a stop signal ends a wait for more) or
// from a text, one item at a time. After kFinished, kStopped or kError it
// gives the same again.
class ScriptReader {
 public:
  // Opens the script file at `path`; on failure nothing, and `error` says why.
  static std::unique_ptr<ScriptReader> Open(const std::string& path, std::string& error);
  // Reads from fd, which the reader closes; `name` is used in messages.
  ScriptReader(int fd, std::string_view name);
  ScriptReader(std::string text, std::string_view name);
  ~ScriptReader();
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  ScriptItem Next();
  const std::string& Name() const { return name_; }
  // The input is a file, which can be read again from the start.
  bool Seekable() const { return seekable_; }
  // Back to the first line, where the input can seek or is spooled; false
  // where it cannot.
  bool Rewind();
  // From here on keeps what is read in an unnamed temporary file, which
  // Rewind then reads again: a pipe read through once costs disk, not
  // memory. False, with errno, where no such file can be made.
  bool Spool();
  // The copy could not be kept (a full disk): the error said so.
  bool SpoolFailed() const { return spoolError_ != 0; }

 private:
  enum class LineStatus { kLine, kTooLong, kEnd, kStopped, kFailed };
  LineStatus NextLine(std::string_view& line);
  bool Fill();
  ScriptItem Fail(const std::string& message);
  ScriptItem Parse(std::string_view line);

  int fd_ = -1;
  int spool_ = -1;      // the copy of what was read, while it is being made
  int spoolError_ = 0;  // why the copy could not be kept
  bool seekable_ = false;
  std::string name_;
  std::string buffer_;  // bytes read and not yet split into lines
  size_t start_ = 0;    // the first byte of buffer_ not yet taken
  bool inputEnded_ = false;
  bool stopped_ = false;
  int readError_ = 0;
  std::optional<ScriptItem> final_;  // once the script is over

  size_t lineNumber_ = 0;
  bool anyEvent_ = false;
  uint64_t lastRead_ = 0;
  size_t lastLine_ = 0;
  size_t endLine_ = 0;
};

struct ScriptResult {
  bool ok = false;
  std::string error;  // "NAME:LINE: ..." when not ok
  std::vector<frontend::ScriptEvent> events;
  std::optional<frontend::ScriptEnd> end;  // the end line, when the script has one
};

// Reads the whole text; `name` is used in messages. Never exits or throws on
// bad input: the first bad line gives the error, no events and no end.
ScriptResult ParseMouseScript(std::string_view text, std::string_view name);

// A bad line met while the program runs.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Plays a script back, one position read at a time, reading it no further
// ahead than the next event.
class ScriptedMouse {
 public:
  ScriptedMouse() = default;
  explicit ScriptedMouse(std::vector<frontend::ScriptEvent> events);
  explicit ScriptedMouse(std::unique_ptr<ScriptReader> reader) : reader_(std::move(reader)) {}

  // The next read: the latest event at or before it, or no position and no
  // button before the first event. Throws ScriptError at a bad line.
  pc::MouseSample Next();
  // Reads what the first read needs, so that a bad first line is found
  // before the program starts. Throws ScriptError.
  void Prime() { Advance(); }
  uint64_t Reads() const { return reads_; }

 private:
  void Advance();
  void Fetch();

  std::deque<frontend::ScriptEvent> queued_;      // events given up front
  std::unique_ptr<ScriptReader> reader_;          // the rest, read as needed
  std::optional<frontend::ScriptEvent> pending_;  // the next event not yet in force
  bool exhausted_ = false;
  uint64_t reads_ = 0;
  pc::MouseSample current_;
};

}  // namespace headless
