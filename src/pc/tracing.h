// The PC's side of the call trace: the sink it writes to, off unless one is
// set, and the lines it writes.
#pragma once

#include "pc/trace.h"

namespace pc {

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

}  // namespace pc
