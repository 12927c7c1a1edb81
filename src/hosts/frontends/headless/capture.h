// One run of zentorix-capture: options, script and output files around one run
// of the program.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace headless {

// args excludes the program name. Returns the exit status.
int RunCapture(std::span<const std::string_view> args, std::FILE* in, std::FILE* out,
               std::FILE* err);

}  // namespace headless
