#include "hosts/shared/options/message_text.h"

#include <cstdint>
#include <new>

namespace frontend {
namespace {

constexpr size_t kMaxShown = 80;
// Of a longer text, the end shown: a file's name of up to kNameShown bytes
// with its separator, else the last kTailShown bytes.
constexpr size_t kNameShown = 60;
constexpr size_t kTailShown = 40;

// The length of the printable character that starts at text[at] in UTF-8,
// or 0: a control character (C0, DEL or C1), a byte that starts no
// character, a sequence cut short, an overlong form, a surrogate, or a code
// point past U+10FFFF.
size_t PrintableCharacterAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3Fu);
  }
  constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code <= 0x9F) return 0;  // C1 controls
  return length;
}

// Appends text[from, to) to `out`, each byte of no printable character as
// \xHH; a character that starts before `to` is taken whole.
void AppendPrintable(std::string_view text, size_t from, size_t to, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t at = from;
  while (at < text.size() && at < to) {
    const size_t length = PrintableCharacterAt(text, at);
    if (length > 0) {
      out += text.substr(at, length);
      at += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[at++]);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  if (text.size() <= kMaxShown) {
    AppendPrintable(text, 0, text.size(), out);
    return out;
  }
  // Too long for a line: the middle goes, and the end stays, from its last
  // folder separator where that is near enough, so that a path keeps the
  // file's name.
  size_t tail = text.size() - kTailShown;
  const size_t separator = text.find_last_of("/\\");
  if (separator != std::string_view::npos && separator >= text.size() - kNameShown) {
    tail = separator;
  }
  while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
  AppendPrintable(text, 0, kMaxShown - (text.size() - tail), out);
  out += "...";
  AppendPrintable(text, tail, text.size(), out);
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
