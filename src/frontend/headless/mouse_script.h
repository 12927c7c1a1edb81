// The mouse script: what the emulated driver reports at each position read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/common/script_end.h"
#include "pc/frontend.h"

namespace headless {

constexpr int kScriptMaxX = 639;
constexpr int kScriptMaxY = 349;
constexpr uint16_t kScriptMaxButtons = 7;

// From position read `read` on (counting from 0), the driver reports these.
struct MouseEvent {
  uint64_t read = 0;
  uint16_t buttons = 0;
  int x = 0;
  int y = 0;
  bool operator==(const MouseEvent&) const = default;
};

struct ScriptResult {
  bool ok = false;
  std::string error;  // "NAME:LINE: ..." when not ok
  std::vector<MouseEvent> events;
  std::optional<frontend::ScriptEnd> end;  // the end line, when the script has one
};

// Parses the whole text; `name` is used in messages. Never exits or throws on
// bad input: the first bad line gives the error and no events.
ScriptResult ParseMouseScript(std::string_view text, std::string_view name);

// Plays a script back, one position read at a time.
class ScriptedMouse {
 public:
  ScriptedMouse() = default;
  explicit ScriptedMouse(std::vector<MouseEvent> events) : events_(std::move(events)) {}

  // The next read: the latest event at or before it, or no position and no
  // button before the first event.
  pc::MouseSample Next();
  uint64_t Reads() const { return reads_; }

 private:
  std::vector<MouseEvent> events_;
  size_t next_ = 0;  // first event not yet in force
  uint64_t reads_ = 0;
  pc::MouseSample current_;
};

}  // namespace headless
