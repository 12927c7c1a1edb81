// How a mouse script ends: its last line, after every event, says how the run
// it was recorded from ended, so that replaying the script alone ends the same
// way. One of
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

// The end line, with its line end: "end key 40\n".
std::string ScriptEndLine(const ScriptEnd& end);

}  // namespace frontend
