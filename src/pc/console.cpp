#include "pc/console.h"

#include "pc/frontend.h"
#include "pc/mouse_driver.h"
#include "pc/plugged_front_end.h"

namespace pc {
namespace {
int textMode = 3;
}

void HaltProgram(int code) {
  throw Halt{code};
}

void HaltFromFrontEnd(int exitCode) {
  HaltProgram(exitCode);
}

void Write(std::string_view text) {
  CurrentFrontEnd().ConsoleWrite(text);
}

void WriteLn(std::string_view text) {
  std::string line(text);
  line += '\n';
  CurrentFrontEnd().ConsoleWrite(line);
}

void WriteLn() {
  CurrentFrontEnd().ConsoleWrite("\n");
}

std::string ReadLn() {
  std::string line;
  // Input that ends without an Enter has echoed no line end, so the console
  // writes one: what is written next (a shell's prompt) starts a line.
  if (!CurrentFrontEnd().ConsoleReadLine(line)) WriteLn();
  return line;
}

bool KeyPressed() {
  return CurrentFrontEnd().KeyPending();
}

void TextMode(int mode) {
  textMode = mode;
  MouseDriverVideoModeChanged(640, 200);  // the driver's virtual screen in text modes
}

int CurrentTextMode() {
  return textMode;
}

void ResetConsole() {
  textMode = 3;
}

}  // namespace pc
