// The front ends' command lines: long options only, a value after '=' or as
// the next argument, each option at most once. Each program keeps its own
// table of options and what they mean; this walks the line and says what
// is wrong with it, in the words every program uses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace frontend {

enum class OptionValue {
  kNone,      // --name alone
  kRequired,  // --name=VALUE or --name VALUE
  kOptional,  // --name or --name=VALUE
};

struct OptionSpec {
  std::string_view name;
  OptionValue value = OptionValue::kNone;
  bool endsLine = false;  // the rest of the line is not looked at (--help)
};

// What a parser gives back: the options, or one line of error that names the
// option, with the options left at their defaults.
template <class Options>
struct ParsedOptions {
  bool ok = false;
  std::string error;  // empty when ok
  Options options;

  static ParsedOptions Rejected(std::string_view message) {
    ParsedOptions result;
    result.error = message;
    return result;
  }
};

// Takes one option with its value (empty when none); returns an error
// message to stop with, or nothing.
using OptionHandler =
    std::function<std::optional<std::string>(std::string_view name, std::string_view value)>;

struct OptionWalk {
  std::string error;                 // the first error; empty when the line is good
  std::set<std::string_view> given;  // the names given, as spelt in the table
};

// Hands each option of args to handle in order, until an error or an option
// that ends the line.
OptionWalk WalkOptions(std::span<const std::string_view> args, std::span<const OptionSpec> options,
                       const OptionHandler& handle);

// "--name: expected WHAT, got 'VALUE'".
std::string Expected(std::string_view option, std::string_view what, std::string_view got);

// Decimal digits only (no sign, no spaces, no base prefix), from min to max.
std::optional<uint64_t> ParseDecimal(std::string_view text, uint64_t min, uint64_t max);

}  // namespace frontend
