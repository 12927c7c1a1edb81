// The DOS console: text out, one line in, the keyboard test, text mode, exit.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// Ending the program: thrown by HaltProgram, caught by whoever runs it.
struct Halt {
  int code;
};

[[noreturn]] void HaltProgram(int code);

void Write(std::string_view text);
void WriteLn(std::string_view text);
void WriteLn();
// Waits for Enter. When the input ends first, what came before the end is
// the line, and the console writes the line end that the Enter's echo gives.
std::string ReadLn();
// A key is pending; it stays pending.
bool KeyPressed();
// 3: 80x25 colour text. Leaves graphics mode behind.
void TextMode(int mode);
int CurrentTextMode();

void ResetConsole();

}  // namespace pc
