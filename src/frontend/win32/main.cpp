// zentorix-demo.exe: the program in a Windows desktop window. The options set
// up the window and the files it writes; the program itself takes no
// arguments. A program for the desktop has no console of its own: its text
// goes to the console it was started from, if any, or to where its standard
// streams were redirected.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "frontend/common/demo_options.h"
#include "frontend/common/demo_run.h"
#include "frontend/common/message_text.h"
#include "frontend/common/standard_streams.h"
#include "frontend/common/stop_signal.h"
#include "frontend/win32/win32_front_end.h"

namespace {

bool Usable(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void UseParentConsole() {
  if (Usable(STD_OUTPUT_HANDLE) && Usable(STD_ERROR_HANDLE)) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!Usable(STD_OUTPUT_HANDLE)) (void)std::freopen("CONOUT$", "w", stdout);
  if (!Usable(STD_ERROR_HANDLE)) (void)std::freopen("CONOUT$", "w", stderr);
  if (!Usable(STD_INPUT_HANDLE)) (void)std::freopen("CONIN$", "r", stdin);
}

}  // namespace

int main(int argc, char* argv[]) {
  UseParentConsole();
  frontend::HoldStandardStreams();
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
  frontend::InstallStopSignals();
  try {
    return frontend::RunDemoWithOutputs(
        parsed.options,
        [&parsed] { return std::make_unique<win32_front::Win32FrontEnd>(parsed.options); },
        RunProgram);
  } catch (const std::exception& e) {
    // The output files were abandoned on the way out.
    std::fprintf(stderr, "zentorix-demo: %s\n", frontend::InternalFailureText(e).c_str());
    return 70;
  }
}
