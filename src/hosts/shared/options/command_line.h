// The front ends' command lines. Each program has one table of its options:
// a row gives the option's name, its value, its paragraph in --help, what it
// sets and which other options it rules out. From the table this walks the
// line, checks it in the words every program uses, and writes the options
// part of --help (and so of the manual pages, which are made from --help).
// A new option is one row in its program's table, and the code that uses
// what the row sets.
//
// Long options, a value after '=' or as the next argument, each option at
// most once; a row may give a short name too (-h). "--" ends the options:
// what follows it is no option, and neither program takes any other word.
#pragma once

#include <array>
#include <cstdint>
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

template <class Options>
struct Option {
  std::string_view name{};  // "--size"
  OptionValue value = OptionValue::kNone;
  std::string_view valueName{};  // how --help shows the value: "WxH"
  // The paragraph --help shows, wrapped to the terminal's 79 columns there;
  // written as one string per sentence, so that a sentence is a line here.
  std::string_view help{};
  // Takes the value (empty when none) into the options; returns the error to
  // stop with, or nothing. name is the option's long name, for the message.
  std::optional<std::string> (*apply)(std::string_view name, std::string_view value,
                                      Options& options) = nullptr;
  std::string_view shortName{};  // "-h", or none
  // The heading of the part of --help that starts with this option; empty:
  // it goes on in the part above.
  std::string_view heading{};
  // Options this one cannot be used with ("--size: cannot be used with
  // --fullscreen"), and one it needs ("--gif-frames: needs --gif").
  std::array<std::string_view, 2> notWith{};
  std::string_view needs{};
};

// What a parser gives back: the options, or one line of error that names the
// option, with the options left at their defaults.
template <class Options>
struct ParsedOptions {
  bool ok = false;
  std::string error;  // empty when ok
  Options options;
  std::set<std::string_view> given;  // the long names given

  static ParsedOptions Rejected(std::string_view message) {
    ParsedOptions result;
    result.error = message;
    return result;
  }
};

namespace command_line {

// The option an argument names (without any "=VALUE"), or nothing when the
// word is no option at all.
std::string_view OptionName(std::string_view arg);

// Moves i past a value taken from the next argument; returns an error or
// nothing, with value set (empty when none was given).
std::optional<std::string> TakeValue(std::span<const std::string_view> args, size_t& i,
                                     std::string_view name, OptionValue kind,
                                     std::string_view& value);

std::string Unknown(std::string_view name);
std::string Unexpected(std::string_view arg);

// What --version prints: "PROGRAM (Zentorix) VERSION", the project's version,
// then its copyright and licence.
std::string VersionText(std::string_view program);

// "  --name VALUE   paragraph", the paragraph wrapped from column `column` on
// (on a line of its own when the name is too wide).
std::string HelpEntry(std::string_view usage, std::string_view text, size_t column);

}  // namespace command_line

// Walks args (the program name excluded) through the table: each option is
// known, given once, with a value where it takes one, accepted by its row,
// and not with one it rules out. Never exits or throws on bad input.
template <class Options>
ParsedOptions<Options> ParseOptions(std::span<const std::string_view> args,
                                    std::span<const Option<Options>> table) {
  using Result = ParsedOptions<Options>;
  Result result;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      if (i + 1 < args.size()) return Result::Rejected(command_line::Unexpected(args[i + 1]));
      break;
    }
    const std::string_view name = command_line::OptionName(args[i]);
    if (name.empty()) return Result::Rejected(command_line::Unexpected(args[i]));
    const Option<Options>* row = nullptr;
    for (const Option<Options>& option : table) {
      if (option.name == name || (!option.shortName.empty() && option.shortName == name)) {
        row = &option;
      }
    }
    if (row == nullptr) return Result::Rejected(command_line::Unknown(name));
    if (!result.given.insert(row->name).second) {
      return Result::Rejected(std::string(row->name) + ": given more than once");
    }
    std::string_view value;
    std::optional<std::string> error =
        command_line::TakeValue(args, i, row->name, row->value, value);
    if (!error && row->apply != nullptr) error = row->apply(row->name, value, result.options);
    if (error) return Result::Rejected(*error);
  }
  for (const Option<Options>& option : table) {
    if (!result.given.contains(option.name)) continue;
    for (const std::string_view other : option.notWith) {
      if (!other.empty() && result.given.contains(other)) {
        return Result::Rejected(std::string(option.name) + ": cannot be used with " +
                                std::string(other));
      }
    }
    if (!option.needs.empty() && !result.given.contains(option.needs)) {
      return Result::Rejected(std::string(option.name) + ": needs " + std::string(option.needs));
    }
  }
  result.ok = true;
  return result;
}

// The options part of --help: each part's heading, then each option with its
// paragraph, the paragraphs starting at `column`.
template <class Options>
std::string OptionsHelp(std::span<const Option<Options>> table, size_t column) {
  std::string text;
  for (const Option<Options>& option : table) {
    if (!option.heading.empty()) {
      if (!text.empty()) text += '\n';
      text += std::string(option.heading) + ":\n";
    }
    std::string usage;
    if (!option.shortName.empty()) usage.append(option.shortName).append(", ");
    usage.append(option.name);
    if (option.value == OptionValue::kRequired) usage += " " + std::string(option.valueName);
    if (option.value == OptionValue::kOptional) usage += "[=" + std::string(option.valueName) + "]";
    text += command_line::HelpEntry(usage, option.help, column);
  }
  return text;
}

// "--name: expected WHAT, got 'VALUE'".
std::string Expected(std::string_view option, std::string_view what, std::string_view got);

// Decimal digits only (no sign, no spaces, no base prefix), from min to max.
std::optional<uint64_t> ParseDecimal(std::string_view text, uint64_t min, uint64_t max);

}  // namespace frontend
