// zentorix-demo: the program in a desktop window. The options set up the
// window and the files it writes; the program itself takes no arguments.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "frontend/common/demo_options.h"
#include "frontend/common/message_text.h"
#include "frontend/common/standard_streams.h"
#include "frontend/common/stop_signal.h"
#include "frontend/sdl/demo_run.h"

int main(int argc, char* argv[]) {
  frontend::HoldStandardStreams();
  frontend::IgnoreBrokenPipes();
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const frontend::DemoOptionsResult parsed = frontend::ParseDemoOptions(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "zentorix-demo: %s\n", parsed.error.c_str());
    return frontend::kExitUsage;
  }
  if (parsed.options.help) {
    const std::string_view help = frontend::DemoHelpText();
    std::fwrite(help.data(), 1, help.size(), stdout);
    return 0;
  }
  SDL_SetMainReady();
  frontend::InstallStopSignals();
  try {
    return sdl_front::RunDemo(parsed.options);
  } catch (const std::exception& e) {
    // The output files were abandoned on the way out.
    std::fprintf(stderr, "zentorix-demo: %s\n", frontend::InternalFailureText(e).c_str());
    return 70;
  }
}
