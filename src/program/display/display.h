// The two-page 640x350 16-colour mode and the page flip at the vertical retrace.
#pragma once

#include <cstdint>

constexpr int16_t EgaDriver = 3;
constexpr int16_t EgaMode = 1;

extern uint8_t ShownPage;         // page on display; drawing goes to 1 - ShownPage
extern uint8_t StartAddressHigh;  // ShownPage * 128
extern double YScale;             // 1.0 once the mode is set

void InitEgaMode();
void InitPageFlip();
void FlipPage();

void ResetDisplayState();
