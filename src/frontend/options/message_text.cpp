/*
 * Turns arbitrary text and exceptions into short text for messages, with control bytes escaped.
 */
#include "frontend/options/message_text.h"

#include <new>

namespace frontend {
namespace {
// Counts bytes before escaping: 80 control bytes still come out as 320 characters.
constexpr size_t kMaxShown = 80;
}

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  const std::string_view shown = text.substr(0, kMaxShown);
  for (const char ch : shown) {
    // Unsigned, so that bytes from 0x80 up pass unchanged and the shift gives a valid index; a
    // newline becomes \x0A.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte != 0x7F) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  if (text.size() > shown.size()) out += "...";
  return out;
}

std::string Quoted(std::string_view text) {
  return "'" + Printable(text) + "'";
}

std::string InternalFailureText(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
    return "out of memory; the run was abandoned";
  }
  return failure.what();
}

}  // namespace frontend
