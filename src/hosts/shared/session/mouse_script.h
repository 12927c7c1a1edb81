// The mouse script, the one home of its format: the lines the front ends
// write when they record a session, and the reader that zentorix-capture
// plays a script back with.
//
// An event, "read buttons x y": from position read `read` on (counting from
// 0), the driver reports these buttons and this position.
//
// The end line comes last, after every event, and says how the run the
// script was recorded from ended, so that replaying the script alone ends the
// same way. One of
//   end key F        a key is pressed after frame F's flip (frames count from 1)
//   end buttons F    all three buttons, read at the end of frame F, end it; the
//                    script's own events give them, F ends it as a key would
//   end signal S F   stop signal number S arrives during frame F; the run ends
//                    after that frame with exit status 128 + S
// Only blank lines and comments may follow it.
//
// A script is read line by line as the program asks for the mouse, so a
// script of any length costs the same memory, and its first bad line stops
// the run as soon as it is read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

class InputFile;

struct ScriptEvent {
  uint64_t read = 0;
  uint16_t buttons = 0;
  int x = 0;
  int y = 0;
  bool operator==(const ScriptEvent&) const = default;
};

enum class ScriptEndKind { kKey, kButtons, kSignal };

struct ScriptEnd {
  ScriptEndKind kind = ScriptEndKind::kKey;
  uint64_t frame = 1;  // the last frame, counting from 1
  int signal = 0;      // the signal number, for kSignal
  bool operator==(const ScriptEnd&) const = default;
};

// Whether a run playing a script with `end` (none: the run is one frame) ends
// at its `keyTest`-th key test, counting from 1, as zentorix-capture ends it;
// `signal` is then the stop signal an `end signal` line names, else 0.
bool ScriptEndsAt(const std::optional<ScriptEnd>& end, uint64_t keyTest, int& signal);

// The largest frame an end line (or --frames) can name.
constexpr uint64_t kScriptMaxFrame = INT64_MAX;
// Whether the end line may name signal `number`: only the stop signals that
// the programs record, SIGHUP 1, SIGINT 2 and SIGTERM 15 (the numbers are
// the same everywhere these programs run).
bool IsScriptStopSignal(uint64_t number);

// Each line with its line end: "12 1 320 175\n", "end key 40\n".
std::string ScriptEventLine(const ScriptEvent& event);
std::string ScriptEndLine(const ScriptEnd& end);

// What the reader accepts in an event.
constexpr int kScriptMaxX = 639;
constexpr int kScriptMaxY = 349;
constexpr uint16_t kScriptMaxButtons = 7;
// No line of a script, comments included, is longer; a longer one is refused
// as soon as this much of it is read.
constexpr size_t kScriptMaxLine = 4096;
// The most of a script that a copy kept to read it again holds (see Spool):
// past it the copy is refused before a file system fills.
constexpr uint64_t kScriptMaxSpool = uint64_t{256} << 20;

// What reading a script gives next.
struct ScriptItem {
  enum class Kind { kEvent, kEnd, kFinished, kStopped, kError };
  Kind kind = Kind::kFinished;
  ScriptEvent event;  // kEvent
  ScriptEnd end;      // kEnd
  std::string error;  // kError: "NAME:LINE: ..."
};

// Reads a script from a descriptor (a stop signal ends a wait for more) or
// from a text, one item at a time. After kFinished, kStopped or kError it
// gives the same again.
class ScriptReader {
 public:
  // Opens the script file at `path`; on failure nothing, and `error` says why.
  static std::unique_ptr<ScriptReader> Open(const std::string& path, std::string& error);
  // Reads from `input`; `name` is used in messages.
  ScriptReader(std::unique_ptr<InputFile> input, std::string_view name);
  // Reads from fd, which the reader closes.
  ScriptReader(int fd, std::string_view name);
  ScriptReader(std::string text, std::string_view name);
  ~ScriptReader();
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  ScriptItem Next();
  const std::string& Name() const { return name_; }
  // The input is a file, which can be read again from the start.
  bool Seekable() const;
  // Back to the first line, where the input is a text, can seek or is
  // spooled; false where it cannot.
  bool Rewind();
  // From here on keeps a copy of what is read (InputFile::KeepCopy), which
  // Rewind then reads again: a pipe read through once costs disk, not
  // memory, and at most `limit` bytes of it (more is an error). False, with
  // errno, where no such copy can be made or the script is a text.
  bool Spool(uint64_t limit = kScriptMaxSpool);
  // The copy could not be kept (a full disk, the limit): the error said so.
  bool SpoolFailed() const;

 private:
  enum class LineStatus { kLine, kTooLong, kEnd, kStopped, kFailed };
  LineStatus NextLine(std::string_view& line);
  bool Fill();
  ScriptItem Fail(const std::string& message);
  ScriptItem Parse(std::string_view line);

  std::unique_ptr<InputFile> input_;  // none where the script is a text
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

// Reads the script through once, to find its end line (`end`, left empty
// where it has none), and back to its first line to be played: the error
// of its first bad line or failed read, or why it cannot be read again;
// nothing when it can be played.
std::optional<std::string> ReadToEnd(ScriptReader& reader, std::optional<ScriptEnd>& end);

struct ScriptResult {
  bool ok = false;
  std::string error;  // "NAME:LINE: ..." when not ok
  std::vector<ScriptEvent> events;
  std::optional<ScriptEnd> end;  // the end line, when the script has one
};

// Reads the whole text; `name` is used in messages. Never exits or throws on
// bad input: the first bad line gives the error, no events and no end.
ScriptResult ParseMouseScript(std::string_view text, std::string_view name);

// A bad line met while the program runs.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace frontend
