/*
 * Turns the text of a mouse script into a list of events and an optional end line, and plays such
 * a list back one mouse read at a time. ParseMouseScript cuts the text into lines and fields,
 * checks them against fixed limits and gives up at the first bad line, naming its number. It
 * accepts only strictly rising read numbers, so ScriptedMouse::Next can walk the events with one
 * forward index.
 */
#include "frontend/headless/mouse_script.h"

#include <charconv>

#include "frontend/common/message_text.h"

namespace headless {
namespace {

using frontend::Printable;
using frontend::Quoted;

bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// The fields are views into `line`, valid only as long as the script text is. A run of blanks is
// one separator and no field is empty: "  5 0   10 20 " gives 5, 0, 10 and 20.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

enum class Number { kOk, kNotNumber, kTooLarge };

// Decimal digits only: no sign, no base prefix.
Number ParseNumber(std::string_view text, uint64_t& value) {
  // Checked first so that a very long run of digits ending in a letter counts as not a number;
  // from_chars alone would report it as out of range.
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return Number::kNotNumber;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) return Number::kTooLarge;
  // Empty text passes the loop above and is caught here, as from_chars finds no digit.
  if (ec != std::errc{} || end != text.data() + text.size()) return Number::kNotNumber;
  return Number::kOk;
}

struct Field {
  const char* name;
  uint64_t max;
};

// In the order of an event line's four fields, since ParseMouseScript pairs them by index.
constexpr Field kFields[] = {
    {"read", UINT64_MAX},
    {"buttons", kScriptMaxButtons},
    {"x", kScriptMaxX},
    {"y", kScriptMaxY},
};

// One whole number in min..max, or an error in the event fields' words.
std::optional<std::string> ParseBounded(std::string_view name, std::string_view text, uint64_t min,
                                        uint64_t max, uint64_t& value) {
  const Number parsed = ParseNumber(text, value);
  if (parsed == Number::kNotNumber) {
    return std::string(name) + ": not a whole number: " + Quoted(text);
  }
  // On overflow from_chars leaves value as it was, so kTooLarge has to be tested on its own; the
  // bounds would not show it.
  if (parsed == Number::kTooLarge || value < min || value > max) {
    return std::string(name) + " " + Printable(text) + " out of range " + std::to_string(min) +
           ".." + std::to_string(max);
  }
  return std::nullopt;
}

// "end key F", "end buttons F" or "end signal S F"; an error message or nothing.
std::optional<std::string> ParseEnd(const std::vector<std::string_view>& fields,
                                    frontend::ScriptEnd& end) {
  using frontend::ScriptEndKind;
  const std::string_view kind = fields.size() > 1 ? fields[1] : std::string_view();
  const bool isSignal = kind == "signal";
  if (kind != "key" && kind != "buttons" && !isSignal) {
    return "expected an end line 'end key F', 'end buttons F' or 'end signal S F'";
  }
  // The frame is the last field: index 2 in "end key 40", index 3 in "end signal 2 40". The exact
  // count is settled before either index is used.
  const size_t wanted = isSignal ? 4 : 3;
  if (fields.size() != wanted) {
    return "expected " +
           std::string(isSignal ? "end signal S F" : "end " + std::string(kind) + " F") +
           ", found " + std::to_string(fields.size()) + " fields";
  }
  uint64_t signal = 0;
  if (isSignal) {
    if (auto error = ParseBounded("end signal", fields[2], 1, frontend::kScriptMaxSignal, signal)) {
      return error;
    }
  }
  uint64_t frame = 0;
  if (auto error =
          ParseBounded("end frame", fields[wanted - 1], 1, frontend::kScriptMaxFrame, frame)) {
    return error;
  }
  // `end` is filled only once the checks have passed, so an error leaves it as it came.
  end.kind = isSignal        ? ScriptEndKind::kSignal
             : kind == "key" ? ScriptEndKind::kKey
                             : ScriptEndKind::kButtons;
  end.frame = frame;
  end.signal = static_cast<int>(signal);
  return std::nullopt;
}

}  // namespace

ScriptResult ParseMouseScript(std::string_view text, std::string_view name) {
  ScriptResult result;
  const std::string where = Printable(name) + ":";
  // Drops the events of earlier good lines too; ok is still false, because only the end of a full
  // parse sets it.
  auto fail = [&](size_t lineNumber, const std::string& message) {
    result.events.clear();
    result.end.reset();
    result.error = where + std::to_string(lineNumber) + ": " + message;
    return result;
  };

  size_t lineNumber = 0;
  size_t lastLine = 0;
  // Doubles as the flag for an end line already seen: line numbers start at 1, so 0 means none
  // yet.
  size_t endLine = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CRLF files

    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.empty() || fields[0][0] == '#') continue;
    if (endLine != 0) {
      return fail(lineNumber, "nothing but comments may follow the end line (line " +
                                  std::to_string(endLine) + ")");
    }
    if (fields[0] == "end") {
      frontend::ScriptEnd end;
      if (const auto error = ParseEnd(fields, end)) return fail(lineNumber, *error);
      // Read F is the one at the end of frame F: a later event would never act.
      if (!result.events.empty() && result.events.back().read > end.frame) {
        // Equal numbers pass: after an event at read 40, end frame 40 is accepted and 39 is
        // refused.
        return fail(lineNumber, "end frame " + std::to_string(end.frame) + " comes before read " +
                                    std::to_string(result.events.back().read) + " of line " +
                                    std::to_string(lastLine));
      }
      result.end = end;
      endLine = lineNumber;
      continue;
    }
    if (fields.size() != 4) {
      return fail(lineNumber, "expected 4 fields <read> <buttons> <x> <y>, found " +
                                  std::to_string(fields.size()));
    }

    uint64_t values[4] = {};
    for (size_t f = 0; f < 4; ++f) {
      uint64_t value = 0;
      const Number parsed = ParseNumber(fields[f], value);
      if (parsed == Number::kNotNumber) {
        return fail(lineNumber,
                    std::string(kFields[f].name) + ": not a whole number: " + Quoted(fields[f]));
      }
      if (parsed == Number::kTooLarge || value > kFields[f].max) {
        return fail(lineNumber, std::string(kFields[f].name) + " " + Printable(fields[f]) +
                                    " out of range 0.." + std::to_string(kFields[f].max));
      }
      values[f] = value;
    }
    // A repeated read number is refused as well: after read 12 the next event must be at 13 or
    // later.
    if (!result.events.empty() && values[0] <= result.events.back().read) {
      return fail(lineNumber, "read " + std::to_string(values[0]) + " does not come after read " +
                                  std::to_string(result.events.back().read) + " of line " +
                                  std::to_string(lastLine));
    }
    result.events.push_back(MouseEvent{values[0], static_cast<uint16_t>(values[1]),
                                       static_cast<int>(values[2]), static_cast<int>(values[3])});
    lastLine = lineNumber;
  }
  result.ok = true;
  return result;
}

// Reads count from 0, as reads_ is raised only after the lookup. With events at reads 0 and 3, the
// first three calls return the first event and the fourth switches to the second. Once the list
// has run out, the last sample is repeated.
pc::MouseSample ScriptedMouse::Next() {
  while (next_ < events_.size() && events_[next_].read <= reads_) {
    const MouseEvent& e = events_[next_++];
    current_ = pc::MouseSample{e.buttons, true, e.x, e.y};
  }
  ++reads_;
  return current_;
}

}  // namespace headless
