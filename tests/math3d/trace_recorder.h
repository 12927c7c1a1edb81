// Records the graphics calls made while it lives, one trace line each.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/tracing.h"
#include "string_trace_sink.h"

class TraceRecorder {
 public:
  TraceRecorder() { pc::SetTraceSink(&sink_); }
  ~TraceRecorder() { pc::SetTraceSink(nullptr); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  // The lines recorded since the last Take, which are then forgotten.
  std::vector<std::string> Take() {
    std::vector<std::string> lines;
    std::istringstream in(sink_.text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    sink_.text.clear();
    return lines;
  }

  // The lines that `draw` records.
  std::vector<std::string> Of(const std::function<void()>& draw) {
    Take();
    draw();
    return Take();
  }

 private:
  pc::StringTraceSink sink_;
};
