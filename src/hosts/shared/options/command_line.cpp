/*
 * Holds the steps of command-line parsing that do not depend on a program's own options: splitting
 * a name from its value, wording errors, laying out help entries and reading decimal numbers.
 * OptionName recognises an option, then TakeValue fetches its value from the same argument or the
 * next one and moves the caller's index past it. Failures are returned as a message or an empty
 * optional; nothing is printed here and no state is kept between calls.
 */
#include "hosts/shared/options/command_line.h"

#include <charconv>

#include "hosts/shared/options/message_text.h"

namespace frontend {
namespace command_line {
namespace {

constexpr size_t kHelpWidth = 79;

// text's words from column `column` to kHelpWidth, each line after the first
// indented to the column; a word longer than the room stands alone.
std::string Wrap(std::string_view text, size_t column) {
  std::string out;
  // Starts at `column` because HelpEntry has already filled the line up to there. Widths are
  // counted in bytes.
  size_t at = column;
  size_t pos = 0;
  bool lineEmpty = true;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(pos, end - pos);
    // The 1 is the space before the word: at 74, a word of four letters ends at 79 and stays, one
    // of five moves down. Without the lineEmpty test, a word too long for any line would leave an
    // empty line before it.
    if (!lineEmpty && at + 1 + word.size() > kHelpWidth) {
      out += '\n';
      out.append(column, ' ');
      at = column;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
    lineEmpty = false;
    pos = end;
  }
  return out;
}

}  // namespace

// "--size=800x600" gives "--size", and "-h" gives itself. An empty result means the argument is no
// option. The view points into `arg`.
std::string_view OptionName(std::string_view arg) {
  // "--" and "-" alone are no options; nor is a word without a leading dash.
  if (arg.size() < 2 || arg[0] != '-' || arg == "--") return {};
  return arg.substr(0, arg.find('='));
}

// Returns the error message, or nullopt on success. `i` advances only when the value is the next
// argument, so the caller's loop must go on from the same `i`.
std::optional<std::string> TakeValue(std::span<const std::string_view> args, size_t& i,
                                     std::string_view name, OptionValue kind,
                                     std::string_view& value) {
  const std::string_view arg = args[i];
  // The first '=' splits, so "--record=a=b" has the value "a=b".
  const size_t equals = arg.find('=');
  if (equals != std::string_view::npos) {
    if (kind == OptionValue::kNone) return std::string(name) + ": takes no value";
    value = arg.substr(equals + 1);
    if (value.empty()) return std::string(name) + ": missing value";
  } else if (kind == OptionValue::kRequired) {
    // A following option is not taken as the value: --trace --png x is a slip.
    if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].substr(0, 2) == "--") {
      // Only a leading "--" is refused, so "-" or "-5" is taken as a value. A value that does
      // begin with "--" can be given after '='.
      return std::string(name) + ": missing value";
    }
    value = args[++i];
  }
  return std::nullopt;
}

std::string Unknown(std::string_view name) {
  return "unknown option " + Quoted(name) + " (see --help)";
}

std::string Unexpected(std::string_view arg) {
  return "unexpected argument " + Quoted(arg) + " (see --help)";
}

std::string VersionText(std::string_view program) {
  constexpr std::string_view kNotice =
      "Copyright 2026 the Zentorix developers.\n"
      "Free software under the MIT licence (Expat): use, change and share it freely.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return std::string(program) + " (Zentorix) " + ZENTORIX_VERSION + "\n" + std::string(kNotice);
}

std::string HelpEntry(std::string_view usage, std::string_view text, size_t column) {
  std::string entry = "  " + std::string(usage);
  // At least two spaces must part usage and text. With column 24, "  --size WxH" takes 12 and is
  // padded by 12; a usage longer than 20 characters gets a line of its own.
  if (entry.size() + 2 > column) {
    entry += '\n';
    entry.append(column, ' ');
  } else {
    entry.append(column - entry.size(), ' ');
  }
  return entry + Wrap(text, column) + '\n';
}

}  // namespace command_line

std::string Expected(std::string_view option, std::string_view what, std::string_view got) {
  return std::string(option) + ": expected " + std::string(what) + ", got " + Quoted(got);
}

// Both bounds are inclusive. The digit check refuses signs, spaces and points before any
// conversion.
std::optional<uint64_t> ParseDecimal(std::string_view text, uint64_t min, uint64_t max) {
  if (text.empty()) return std::nullopt;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits sets `ec` and is refused instead of wrapping round into the
  // range.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace frontend
