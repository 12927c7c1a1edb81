// zentorix-capture: the demo without a window, for tests and pictures.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "frontend/headless/capture.h"
#include "frontend/options/message_text.h"
#include "frontend/process/standard_streams.h"
#include "frontend/process/stop_signal.h"

int main(int argc, char** argv) {
  frontend::HoldStandardStreams();
  frontend::IgnoreBrokenPipes();
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  frontend::InstallStopSignals();
  try {
    return headless::RunCapture(args, stdin, stdout, stderr);
  } catch (const std::exception& e) {
    // The output files were abandoned on the way out.
    std::fprintf(stderr, "zentorix-capture: %s\n", frontend::InternalFailureText(e).c_str());
    return 70;
  }
}
