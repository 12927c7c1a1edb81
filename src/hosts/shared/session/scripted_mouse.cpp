#include "hosts/shared/session/scripted_mouse.h"

namespace frontend {

ScriptedMouse::ScriptedMouse(std::vector<ScriptEvent> events)
    : queued_(events.begin(), events.end()) {}

void ScriptedMouse::Fetch() {
  if (!queued_.empty()) {
    pending_ = queued_.front();
    queued_.pop_front();
    return;
  }
  if (!reader_) {
    exhausted_ = true;
    return;
  }
  for (;;) {
    ScriptItem item = reader_->Next();
    switch (item.kind) {
      case ScriptItem::Kind::kEvent: pending_ = item.event; return;
      case ScriptItem::Kind::kEnd: continue;  // only comments may follow: read on to see
      case ScriptItem::Kind::kFinished:
      case ScriptItem::Kind::kStopped: exhausted_ = true; return;  // the state holds
      case ScriptItem::Kind::kError: throw ScriptError(item.error);
    }
  }
}

// Puts in force every event up to the coming read, and reads one event ahead.
void ScriptedMouse::Advance() {
  for (;;) {
    if (pending_ && pending_->read <= reads_) {
      current_ = pc::MouseSample{pending_->buttons, true, pending_->x, pending_->y};
      pending_.reset();
    }
    if (pending_ || exhausted_) return;
    Fetch();
  }
}

pc::MouseSample ScriptedMouse::Next() {
  Advance();
  ++reads_;
  return current_;
}

}  // namespace frontend
