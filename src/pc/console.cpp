#include "pc/console.h"

#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"

namespace pc {
namespace {
int textMode = 3;
}

void HaltProgram(int code) {
  throw Halt{code};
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
  // Mended: input that ends without an Enter gives no echo of one, and what
  // is written next (a shell's prompt) would go on the prompt's own line.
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
