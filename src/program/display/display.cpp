/*
 * Shows one page while the program draws on the other, and swaps the two roles at each flip.
 * InitEgaMode has to run before anything is projected, because a YScale of 0.0 would flatten every
 * height to zero.
 */
#include "program/display/display.h"

#include "pc/console.h"
#include "pc/graph.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "pc/ports.h"

uint8_t ShownPage = 0;
uint8_t StartAddressHigh = 0;
double YScale = 0.0;

namespace {
constexpr uint8_t kRetraceBit = 0x08;
constexpr uint8_t kStartAddressHighIndex = 0x0C;
}  // namespace

void InitEgaMode() {
  int16_t driver = EgaDriver;
  int16_t mode = EgaMode;
  pc::InitGraph(driver, mode, "");
  if (pc::GraphResult() != 0) pc::HaltProgram(1);
  if (driver != EgaDriver) pc::HaltProgram(1);
  YScale = 1.0;
}

void InitPageFlip() {
  ShownPage = 0;
  pc::SetActivePage(1 - ShownPage);
  pc::SetVisualPage(ShownPage);
}

void FlipPage() {
  pc::SetActivePage(ShownPage);
  ShownPage = static_cast<uint8_t>(1 - ShownPage);
  StartAddressHigh = static_cast<uint8_t>(ShownPage << 7);
  const uint16_t base = pc::PeekW(0x0040, 0x0063);
  const uint16_t status = static_cast<uint16_t>(base + 6);
  pc::DisableInterrupts();
  // Lets a retrace still in progress end, so that the second wait catches the start of a new one,
  // which latches the address written in between.
  while ((pc::InPortB(status) & kRetraceBit) != 0) {
  }
  // For page 1 the word is 800Ch: register 0Ch gets 80h.
  pc::OutPortW(base, static_cast<uint16_t>((StartAddressHigh << 8) | kStartAddressHighIndex));
  pc::EnableInterrupts();
  while ((pc::InPortB(status) & kRetraceBit) == 0) {
  }
}

void ResetDisplayState() {
  ShownPage = 0;
  StartAddressHigh = 0;
  YScale = 0.0;
}
