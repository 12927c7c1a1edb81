#include <cstdarg>

#include "pc/tracing.h"

namespace pc {
namespace detail {
TraceSink* traceSink = nullptr;
}

void SetTraceSink(TraceSink* newSink) {
  detail::traceSink = newSink;
}

void Trace(const char* format, ...) {
  TraceSink* sink = detail::traceSink;
  if (sink == nullptr) return;
  char buffer[512];
  va_list args;
  va_start(args, format);
  // The analyzer's va_list check misfires here when clang-tidy is given this
  // file after certain others in one call (as ./dev's style stage does).
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buffer) {
    sink->TraceLine(std::string(buffer, static_cast<size_t>(n)));
    return;
  }
  std::string line(static_cast<size_t>(n) + 1, '\0');  // a long text: format again at length
  va_start(args, format);
  std::vsnprintf(line.data(), line.size(), format, args);
  va_end(args);
  line.resize(static_cast<size_t>(n));
  sink->TraceLine(line);
}

}  // namespace pc
