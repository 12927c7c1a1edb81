/*
 * Builds and recognises the names an output file can have beside its target. NewFileName joins the
 * prefix, the process id, a random number and as much of the target's name as fits.
 * IsNewFileNameFor parses that same layout back, and both cut the tail through KeptName, so the
 * three must change together. KeptFileName follows a rule of its own.
 */
#include "hosts/shared/process/new_file_name.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace frontend {
namespace {

constexpr std::string_view kNewPrefix = ".zentorix-new.";

// The part of the target's name a new file's name keeps after `fixedSize`
// characters of its own.
std::string_view KeptName(std::string_view base, size_t fixedSize) {
  size_t keep = base.size();
  // With 27 characters fixed, a base of 240 would make 267, so 213 are kept and the result is 240
  // long, like the base itself; a base of 20 is kept whole.
  if (fixedSize + keep > kMaxFileName) keep = base.size() > fixedSize ? base.size() - fixedSize : 0;
  return base.substr(0, keep);
}

uint32_t RandomBits() {
  static std::random_device random;
  return random();
}

}  // namespace

std::string NewFileName(long pid, std::string_view base) {
  char fixed[64];
  std::snprintf(fixed, sizeof fixed, "%.*s%lx.%08x.", static_cast<int>(kNewPrefix.size()),
                kNewPrefix.data(), pid, static_cast<unsigned>(RandomBits()));
  const size_t fixedSize = std::strlen(fixed);
  return std::string(fixed).append(KeptName(base, fixedSize));
}

bool IsNewFileNameFor(std::string_view name, std::string_view base) {
  if (!name.starts_with(kNewPrefix)) return false;
  size_t at = kNewPrefix.size();
  const auto hexRun = [&](size_t minDigits, size_t maxDigits) {
    const size_t from = at;
    while (at < name.size() && at - from < maxDigits &&
           std::isxdigit(static_cast<unsigned char>(name[at])) &&
           !std::isupper(static_cast<unsigned char>(name[at]))) {
      ++at;
    }
    if (at - from < minDigits || at >= name.size() || name[at] != '.') return false;
    ++at;
    return true;
  };
  const size_t pidAt = at;
  if (!hexRun(1, 16)) return false;
  // hexRun has stepped past the dot, hence the minus one.
  const long pid =
      std::strtol(std::string(name.substr(pidAt, at - 1 - pidAt)).c_str(), nullptr, 16);
  if (!hexRun(8, 8) || pid <= 0) return false;
  // `at` now equals the fixedSize that NewFileName used, so a long base is cut at the same
  // character.
  return name.substr(at) == KeptName(base, at);
}

std::string KeptFileName(std::string_view base, int n) {
  const size_t dot = base.rfind('.');
  const size_t stemEnd = dot == std::string_view::npos || dot == 0 ? base.size() : dot;
  const std::string_view extension = base.substr(stemEnd);
  std::string mark = "-kept";
  if (n > 1) mark += "-" + std::to_string(n);
  std::string_view stem = base.substr(0, stemEnd);
  const size_t fixed = mark.size() + extension.size();
  if (stem.size() + fixed > kMaxFileName) {
    // The stem gives way, not the mark or extension: for a 255-character name ending in ".mouse",
    // "-kept" and ".mouse" take 11, leaving 244.
    stem = stem.substr(0, kMaxFileName > fixed ? kMaxFileName - fixed : 0);
  }
  return std::string(stem).append(mark).append(extension);
}

}  // namespace frontend
