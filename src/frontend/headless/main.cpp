// zentorix-capture: the demo without a window, for tests and pictures.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "frontend/common/standard_streams.h"
#include "frontend/common/stop_signal.h"
#include "frontend/headless/capture.h"

int main(int argc, char** argv) {
  frontend::HoldStandardStreams();
  frontend::IgnoreBrokenPipes();
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  frontend::InstallStopSignals();
  try {
    return frontend::ExitStatus(headless::RunCapture(args, stdin, stdout, stderr));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentorix-capture: %s\n", e.what());
    return 70;  // an internal failure; the output files are removed on the way out
  }
}
