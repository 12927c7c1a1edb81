// The call trace: one line per graphics call and per word written to a port,
// in call order, handed to a sink. A front end that wants it gives its sink
// to the PC through the seam (pc::FrontEnd::CallTraceSink); the PC's side of
// the trace is pc/tracing.h.
#pragma once

#include <string>

namespace pc {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void TraceLine(const std::string& line) = 0;
};

}  // namespace pc
