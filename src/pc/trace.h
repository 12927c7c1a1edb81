// The call trace: one line per graphics call and per word written to a port,
// in call order. Off unless a sink is set.
#pragma once

#include <cstdio>
#include <string>

namespace pc {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void TraceLine(const std::string& line) = 0;
};

void SetTraceSink(TraceSink* sink);  // nullptr: tracing off
bool Tracing();
// Formats and records one line; a no-op while tracing is off.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A sink that keeps the lines, for tests.
class StringTraceSink : public TraceSink {
 public:
  void TraceLine(const std::string& line) override { text += line + "\n"; }
  std::string text;
};

}  // namespace pc
