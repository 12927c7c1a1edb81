// Runs the whole program in-process on a fake front end and keeps its trace.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fake_front_end.h"
#include "pc/tracing.h"
#include "program/app/program.h"

class TraceLines : public pc::TraceSink {
 public:
  void TraceLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// The program installs the trace sink's owner afresh on each run, so the
// sink is set from the front end's graphics start-up, the first call into it.
class TracingFrontEnd : public FakeFrontEnd {
 public:
  pc::MouseDriverChoice StartGraphicsSystem() override {
    pc::SetTraceSink(&trace);
    return FakeFrontEnd::StartGraphicsSystem();
  }
  TraceLines trace;
};

class ProgramTest : public ::testing::Test {
 protected:
  void TearDown() override { pc::SetTraceSink(nullptr); }

  int Run() {
    exitCode = RunProgram(frontEnd);
    pc::SetTraceSink(nullptr);
    return exitCode;
  }

  const std::vector<std::string>& Trace() const { return frontEnd.trace.lines; }

  // The lines of the trace that start with `prefix`.
  std::vector<std::string> TraceOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : Trace()) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

  TracingFrontEnd frontEnd;
  int exitCode = -1;
};
