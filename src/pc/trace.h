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

#if defined(__GNUC__) || defined(__clang__)
#define ZENTORIX_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define ZENTORIX_PRINTF_FORMAT(f, a)
#endif

void SetTraceSink(TraceSink* sink);  // nullptr: tracing off

namespace detail {
extern TraceSink* traceSink;
}

// Inline, so that a call with tracing off costs one test, not a varargs call.
inline bool Tracing() {
  return detail::traceSink != nullptr;
}

// Formats and records one line; a no-op while tracing is off. Callers test
// Tracing() first on paths that run every frame.
void Trace(const char* format, ...) ZENTORIX_PRINTF_FORMAT(1, 2);

// A sink that keeps the lines, for tests.
class StringTraceSink : public TraceSink {
 public:
  void TraceLine(const std::string& line) override { text += line + "\n"; }
  std::string text;
};

}  // namespace pc
