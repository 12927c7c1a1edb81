// zentorix-capture: the demo without a window, for tests and pictures.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/frontends/headless/capture.h"
#include "hosts/shared/options/message_text.h"
#include "hosts/shared/process/standard_streams.h"
#include "hosts/shared/process/stop_signal.h"
#ifdef _WIN32
#include "hosts/shared/process/win32/utf16.h"
#endif

int main(int argc, char** argv) {
  frontend::HoldStandardStreams();
  frontend::IgnoreBrokenPipes();
#ifdef _WIN32
  // The wide command line: the narrow one has only the ANSI code page.
  (void)argc;
  (void)argv;
  const std::vector<std::string> line = frontend::CommandLineArguments();
  const std::vector<std::string_view> args(line.begin(), line.end());
#else
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#endif
  frontend::InstallStopSignals();
  try {
    return headless::RunCapture(args, stdin, stdout, stderr);
  } catch (const std::exception& e) {
    // The output files were abandoned on the way out.
    frontend::WriteText(stderr, "zentorix-capture: " + frontend::InternalFailureText(e) + "\n");
    return 70;
  }
}
