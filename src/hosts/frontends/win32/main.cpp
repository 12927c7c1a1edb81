// zentorix-demo.exe: the program in a Windows desktop window. The options set
// up the window and the files it writes; the program itself takes no
// arguments. A program for the desktop has no console of its own: its text
// goes to the console it was started from, if any, or to where its standard
// streams were redirected.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hosts/frontends/win32/win32_front_end.h"
#include "hosts/shared/desktop/demo_run.h"
#include "hosts/shared/process/win32/utf16.h"
#include "program/app/program.h"

namespace {

HANDLE Usable(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != INVALID_HANDLE_VALUE ? handle : nullptr;
}

// The console the program was started from, if any, so that its Ctrl+C,
// Ctrl+Break and closing reach the program too; the text goes there unless
// the streams were redirected, which they stay. False when there is neither
// a console nor a standard error to write to: started from Explorer or a
// shortcut.
bool UseParentConsole() {
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE given[3];
  for (int i = 0; i < 3; ++i) given[i] = Usable(streams[i]);
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return given[2] != nullptr;
  for (int i = 0; i < 3; ++i) {
    if (given[i] != nullptr) SetStdHandle(streams[i], given[i]);
  }
  if (given[1] == nullptr) (void)std::freopen("CONOUT$", "w", stdout);
  if (given[2] == nullptr) (void)std::freopen("CONOUT$", "w", stderr);
  if (given[0] == nullptr) (void)std::freopen("CONIN$", "r", stdin);
  return true;
}

}  // namespace

int main(int, char* argv[]) {
  // With nowhere to write, the program's messages (and --help) are shown in
  // a message box when it ends, the same text as on a console.
  const bool speaksInBox = !UseParentConsole();
  if (speaksInBox) frontend::HoldTextForMessageBox();
  // The wide command line in UTF-8: the narrow one has only the ANSI code page.
  std::vector<std::string> line = frontend::CommandLineArguments();
  std::vector<char*> args{argv[0]};
  for (std::string& arg : line) args.push_back(arg.data());
  args.push_back(nullptr);
  const int status = frontend::DemoMain(
      static_cast<int>(line.size() + 1), args.data(),
      [](const frontend::DemoOptions& options) {
        return std::make_unique<win32_front::Win32FrontEnd>(options);
      },
      RunProgram);
  if (speaksInBox) frontend::ShowHeldText("zentorix-demo", status != 0);
  return status;
}
