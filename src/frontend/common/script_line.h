// The lines of a mouse script that the front ends write, and that
// zentorix-capture reads back: events, and the end line.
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
#pragma once

#include <cstdint>
#include <string>

namespace frontend {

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

// The largest frame an end line (or --frames) can name.
constexpr uint64_t kScriptMaxFrame = INT64_MAX;
// A signal number that the end line accepts: 128 + S must be an exit status.
constexpr int kScriptMaxSignal = 127;

// Each line with its line end: "12 1 320 175\n", "end key 40\n".
std::string ScriptEventLine(const ScriptEvent& event);
std::string ScriptEndLine(const ScriptEnd& end);

}  // namespace frontend
