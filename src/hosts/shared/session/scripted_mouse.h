// Plays a mouse script back as the emulated driver's answers, one position
// read at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "hosts/shared/session/mouse_script.h"
#include "pc/frontend.h"

namespace frontend {

// Plays a script back, one position read at a time, reading it no further
// ahead than the next event.
class ScriptedMouse {
 public:
  ScriptedMouse() = default;
  explicit ScriptedMouse(std::vector<ScriptEvent> events);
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

  std::deque<ScriptEvent> queued_;        // events given up front
  std::unique_ptr<ScriptReader> reader_;  // the rest, read as needed
  std::optional<ScriptEvent> pending_;    // the next event not yet in force
  bool exhausted_ = false;
  uint64_t reads_ = 0;
  pc::MouseSample current_;
};

}  // namespace frontend
