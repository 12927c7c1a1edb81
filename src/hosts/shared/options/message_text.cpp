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

// Characters that a reader cannot see, or that change how the text around
// them shows: format characters (byte-order mark, zero-width ones, the
// bidirectional marks, embeddings, overrides and isolates, the invisible
// operators, tags), the line and paragraph separators, the invisible
// fillers and joiners, variation selectors and noncharacters.
constexpr struct {
  uint32_t first;
  uint32_t last;
} kHidden[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x08E2, 0x08E2},   {0x115F, 0x1160},
    {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};

bool IsHidden(uint32_t code) {
  if ((code & 0xFFFE) == 0xFFFE) return true;  // U+FFFE and U+FFFF of every plane
  for (const auto& range : kHidden) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

// The character that starts at text[at] in UTF-8: its length, or 0 where
// the byte starts none (a byte that starts no character, a sequence cut
// short, an overlong form, a surrogate, or a code point past U+10FFFF).
size_t CharacterAt(std::string_view text, size_t at, uint32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  code = lead;
  if (lead < 0x80) return 1;
  size_t length = 0;
  code = 0;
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
  return length;
}

// A control character (C0, DEL or C1).
bool IsControl(uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Appends text[from, to) to `out`, each byte of no printable character as
// \xHH and each hidden one as its code point (\uFEFF, \U000E0001); a
// character that starts before `to` is taken whole.
void AppendPrintable(std::string_view text, size_t from, size_t to, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t at = from;
  while (at < text.size() && at < to) {
    uint32_t code = 0;
    const size_t length = CharacterAt(text, at, code);
    if (length > 0 && IsHidden(code)) {
      const int digits = code > 0xFFFF ? 8 : 4;
      out += digits == 8 ? "\\U" : "\\u";
      for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
      at += length;
      continue;
    }
    if (length > 0 && !IsControl(code)) {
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
