// The mouse-script parser on any bytes. Besides crashes, hangs and sanitizer
// reports it checks what the parser promises:
//  - a rejected script gives one line "NAME:LINE: ..." and no events, and LINE
//    is its first bad line: the text before that line is accepted, and the text
//    up to and including it is rejected with the same message;
//  - an accepted script gives one event for every line that is neither blank
//    nor a comment nor its end line, each within range and each read after
//    the one before; an end line comes after every event's read and reads
//    back the same when written out again, as does the whole script;
//  - a UTF-16 script (its byte-order mark first) reads as its text in UTF-8
//    does, and the promises above hold of that text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/shared/session/mouse_script.h"

namespace {

constexpr std::string_view kName = "fuzz.mouse";

[[noreturn]] void Broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "broken promise: %s [%.*s]\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// The text split as the parser splits it: at each LF, with no empty line after
// a final LF, a byte-order mark taken off the first line and one CR off a
// line's end.
struct Lines {
  size_t count = 0;
  size_t dataLines = 0;     // neither blank (spaces and tabs) nor starting with '#'
  size_t firstTooLong = 0;  // the first line longer than the longest allowed
};

Lines CountLines(std::string_view text) {
  Lines lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lines.count;
    if (line.size() > frontend::kScriptMaxLine && lines.firstTooLong == 0) {
      lines.firstTooLong = lines.count;
    }
    if (lines.count == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] != '#') ++lines.dataLines;
  }
  return lines;
}

// Where line `number` (from 1) begins; text.size() when there are fewer lines.
size_t LineStart(std::string_view text, size_t number) {
  size_t pos = 0;
  for (size_t n = 1; n < number && pos < text.size(); ++n) {
    const size_t end = text.find('\n', pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
  }
  return pos;
}

// The LINE of "NAME:LINE: message", or 0 when the error has another form.
size_t ErrorLine(const std::string& error) {
  const std::string prefix = std::string(kName) + ":";
  if (error.compare(0, prefix.size(), prefix) != 0) return 0;
  size_t line = 0;
  size_t i = prefix.size();
  for (; i < error.size() && error[i] >= '0' && error[i] <= '9' && line < 1'000'000'000; ++i) {
    line = line * 10 + static_cast<size_t>(error[i] - '0');
  }
  if (i == prefix.size() || error.compare(i, 2, ": ") != 0 || i + 2 >= error.size()) return 0;
  return line;
}

void CheckRejected(std::string_view text, const frontend::ScriptResult& result,
                   const Lines& counted) {
  const size_t lines = counted.count;
  if (!result.events.empty()) Broken("rejected script with events", result.error);
  for (const char ch : result.error) {
    if (static_cast<unsigned char>(ch) < 0x20) Broken("error is not one line", result.error);
  }
  const size_t line = ErrorLine(result.error);
  if (line == 0 || line > lines) Broken("error names no line of the script", result.error);
  const bool saysTooLong = result.error.ends_with(": line longer than 4096 bytes");
  if (saysTooLong != (counted.firstTooLong == line)) Broken("line length misjudged", result.error);

  const std::string_view before = text.substr(0, LineStart(text, line));
  const frontend::ScriptResult head = frontend::ParseMouseScript(before, kName);
  if (!head.ok) Broken("lines before the reported one are not accepted", head.error);
  const std::string_view through = text.substr(0, LineStart(text, line + 1));
  const frontend::ScriptResult upTo = frontend::ParseMouseScript(through, kName);
  if (upTo.ok || upTo.error != result.error) {
    Broken("the reported line alone does not give the error", upTo.error);
  }
}

void CheckAccepted(const frontend::ScriptResult& result, size_t dataLines) {
  if (!result.error.empty()) Broken("accepted script with an error", result.error);
  if (result.events.size() + (result.end ? 1 : 0) != dataLines) {
    Broken("events missing or extra", "");
  }
  if (result.end) {
    const std::string line = frontend::ScriptEndLine(*result.end);
    const frontend::ScriptResult again = frontend::ParseMouseScript(line, kName);
    if (!again.ok || again.end != result.end) Broken("end line does not read back", line);
    if (!result.events.empty() && result.events.back().read > result.end->frame) {
      Broken("end before the last event", line);
    }
  }
  for (size_t i = 0; i < result.events.size(); ++i) {
    const frontend::ScriptEvent& e = result.events[i];
    if (e.buttons > frontend::kScriptMaxButtons || e.x < 0 || e.x > frontend::kScriptMaxX ||
        e.y < 0 || e.y > frontend::kScriptMaxY) {
      Broken("event out of range", "");
    }
    if (i > 0 && e.read <= result.events[i - 1].read) Broken("reads not increasing", "");
  }
  std::string written;
  for (const frontend::ScriptEvent& e : result.events) written += frontend::ScriptEventLine(e);
  if (result.end) written += frontend::ScriptEndLine(*result.end);
  const frontend::ScriptResult again = frontend::ParseMouseScript(written, kName);
  if (!again.ok || again.events != result.events || again.end != result.end) {
    Broken("the script written out does not read back", written);
  }
}

// UTF-16 code units (a byte-order mark first) as UTF-8; a surrogate without
// its other half, and an odd byte at the end, as U+FFFD.
std::string Utf8Of(std::string_view utf16) {
  const bool little = utf16.starts_with("\xFF\xFE");
  const auto unitAt = [&](size_t i) {
    const auto a = static_cast<unsigned char>(utf16[i]);
    const auto b = static_cast<unsigned char>(utf16[i + 1]);
    return little ? static_cast<uint32_t>(a | b << 8) : static_cast<uint32_t>(a << 8 | b);
  };
  std::string out;
  const auto put = [&out](uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      return;
    }
    const int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;  // bytes after the first
    constexpr uint32_t kLead[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLead[extra] | c >> (6 * extra));
    for (int k = extra - 1; k >= 0; --k) out += static_cast<char>(0x80 | (c >> (6 * k) & 0x3F));
  };
  size_t i = 0;
  for (; i + 2 <= utf16.size(); i += 2) {
    const uint32_t unit = unitAt(i);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 4 <= utf16.size() && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) <= 0xDFFF) {
      put(0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
      i += 2;
    } else {
      put(high || low ? 0xFFFD : unit);
    }
  }
  if (i < utf16.size()) put(0xFFFD);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  frontend::ScriptResult result = frontend::ParseMouseScript(text, kName);
  std::string utf8;
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    utf8 = Utf8Of(text);
    const frontend::ScriptResult asUtf8 = frontend::ParseMouseScript(utf8, kName);
    if (asUtf8.ok != result.ok || asUtf8.error != result.error || asUtf8.events != result.events ||
        asUtf8.end != result.end) {
      Broken("a UTF-16 script reads otherwise than its text in UTF-8", result.error);
    }
    text = utf8;
  }
  const Lines lines = CountLines(text);
  if (result.ok) {
    if (lines.firstTooLong != 0) Broken("a line too long accepted", "");
    CheckAccepted(result, lines.dataLines);
  } else {
    CheckRejected(text, result, lines);
  }
  return 0;
}
