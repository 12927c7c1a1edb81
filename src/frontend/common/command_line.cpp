/*
 * Walks a command line against a table of options and passes each name and value to the caller's
 * handler, stopping at the first error. Each argument is checked in a fixed order: shape, known
 * name, repetition, value, then the handler's own verdict. Handlers have already run for earlier
 * options when a later one fails, so undoing their effects is left to the caller. Expected and
 * ParseDecimal help handlers judge values and word their errors.
 */
#include "frontend/common/command_line.h"

#include <charconv>

#include "frontend/common/message_text.h"

namespace frontend {
namespace {

const OptionSpec* FindOption(std::span<const OptionSpec> options, std::string_view name) {
  for (const OptionSpec& option : options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The value of args[i] (moving i past one taken from the next argument), or
// an error.
std::optional<std::string> TakeValue(std::span<const std::string_view> args, size_t& i,
                                     const OptionSpec& option, std::string_view& value) {
  const std::string_view arg = args[i];
  const std::string name(option.name);
  const size_t equals = arg.find('=');
  if (equals != std::string_view::npos) {
    if (option.value == OptionValue::kNone) return name + ": takes no value";
    value = arg.substr(equals + 1);
    // "--name=" is refused even where the value is optional, so an empty value at the handler
    // means the bare name was given.
    if (value.empty()) return name + ": missing value";
  } else if (option.value == OptionValue::kRequired) {
    // A following option is not taken as the value: --trace --png x is a slip.
    if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].substr(0, 2) == "--") {
      return name + ": missing value";
    }
    // Advancing the caller's i keeps the walk from reading the value as an argument of its own.
    value = args[++i];
  }
  return std::nullopt;
}

}  // namespace

OptionWalk WalkOptions(std::span<const std::string_view> args, std::span<const OptionSpec> options,
                       const OptionHandler& handle) {
  OptionWalk walk;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.size() < 3 || arg.substr(0, 2) != "--") {
      walk.error = "unexpected argument " + Quoted(arg) + " (see --help)";
      return walk;
    }
    // Without '=', find returns npos and substr keeps the whole argument.
    const std::string_view name = arg.substr(0, arg.find('='));
    const OptionSpec* known = FindOption(options, name);
    if (known == nullptr) {
      walk.error = "unknown option " + Quoted(name) + " (see --help)";
      return walk;
    }
    // The set holds views of the table's names, not of args, so the table's text must outlive the
    // result.
    if (!walk.given.insert(known->name).second) {
      walk.error = std::string(name) + ": given more than once";
      return walk;
    }
    std::string_view value;
    std::optional<std::string> error = TakeValue(args, i, *known, value);
    if (!error) error = handle(known->name, value);
    if (error) {
      walk.error = std::move(*error);
      return walk;
    }
    if (known->endsLine) return walk;
  }
  return walk;
}

std::string Expected(std::string_view option, std::string_view what, std::string_view got) {
  return std::string(option) + ": expected " + std::string(what) + ", got " + Quoted(got);
}

std::optional<uint64_t> ParseDecimal(std::string_view text, uint64_t min, uint64_t max) {
  if (text.empty()) return std::nullopt;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow is reported through ec, so 18446744073709551616 is refused rather than wrapped to 0.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace frontend
