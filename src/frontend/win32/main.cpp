// zentorix-demo.exe: the program in a Windows desktop window. The options set
// up the window and the files it writes; the program itself takes no
// arguments. A program for the desktop has no console of its own: its text
// goes to the console it was started from, if any, or to where its standard
// streams were redirected.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "app/program.h"
#include "frontend/desktop/demo_run.h"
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
  return frontend::DemoMain(
      argc, argv,
      [](const frontend::DemoOptions& options) {
        return std::make_unique<win32_front::Win32FrontEnd>(options);
      },
      RunProgram);
}
