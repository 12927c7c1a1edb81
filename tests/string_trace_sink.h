// A trace sink that keeps the lines in one text.
#pragma once

#include <string>

#include "pc/trace.h"

namespace pc {

class StringTraceSink : public TraceSink {
 public:
  void TraceLine(const std::string& line) override { text += line + "\n"; }
  std::string text;
};

}  // namespace pc
