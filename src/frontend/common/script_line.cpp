/*
 * Formats mouse script events and endings as text lines, with single spaces between the fields and
 * a line feed at the end.
 */
#include "frontend/common/script_line.h"

namespace frontend {

std::string ScriptEventLine(const ScriptEvent& event) {
  return std::to_string(event.read) + " " + std::to_string(event.buttons) + " " +
         std::to_string(event.x) + " " + std::to_string(event.y) + "\n";
}

std::string ScriptEndLine(const ScriptEnd& end) {
  const std::string frame = std::to_string(end.frame);
  switch (end.kind) {
    case ScriptEndKind::kKey: return "end key " + frame + "\n";
    case ScriptEndKind::kButtons: return "end buttons " + frame + "\n";
    // The signal precedes the frame: "end signal 15 40".
    case ScriptEndKind::kSignal:
      return "end signal " + std::to_string(end.signal) + " " + frame + "\n";
  }
  return {};
}

}  // namespace frontend
