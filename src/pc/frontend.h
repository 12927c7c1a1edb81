// The seam between the emulated PC and whatever hosts it: a window or a script.
// The program never sees this; the PC's devices (console, keyboard, display,
// retrace, mouse) call into the front end that is plugged in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/screen.h"
#include "pc/trace.h"

namespace pc {

// One look at the pointing device: the button bits (0 left, 1 right,
// 2 middle) and, when the source has one, an absolute position in the mouse
// driver's coordinates. Without a position the driver keeps its own.
struct MouseSample {
  uint16_t buttons = 0;
  bool hasPosition = false;
  int x = 0;
  int y = 0;
};

// What the detecting graphics initialisation finds. A front end without a
// display reports no adapter.
struct AdapterInfo {
  bool present = true;         // false: InitGraph fails with grNotDetected
  int16_t detectedDriver = 9;  // VGA
  int16_t detectedMode = 2;    // VGAHI
  bool egaModeWorks = true;    // false: InitGraph(3, 1) fails
};

// How the interrupt 33h vector looks when no driver is resident.
enum class NoMouseDriver {
  kSegmentZero,  // 0000:xxxx
  kOffsetZero,   // xxxx:0000
  kIret,         // points at an IRET byte
};

// The mouse driver that a front end has the PC install: a working one, one
// whose reset fails from some reset on, or none.
struct MouseDriverChoice {
  bool installed = true;
  NoMouseDriver absent = NoMouseDriver::kSegmentZero;  // the vector, when none is
  uint16_t resetAnswer = 0xFFFF;  // what function 0 returns in AX: FFFFh for a working driver
  uint32_t resetAnswerFrom = 1;   // the first reset (counting from 1) that gets resetAnswer;
                                  // the ones before it get FFFFh
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Console: text out, and one line in. ReadLine returns true for a line
  // ended by Enter, and false when the input ends first (nothing more will
  // ever come); `line` then holds whatever came before the end, if anything.
  virtual void ConsoleWrite(std::string_view text) = 0;
  virtual bool ConsoleReadLine(std::string& line) = 0;

  // Keyboard: a key is waiting in the keyboard buffer. Not consumed.
  virtual bool KeyPending() = 0;

  // The graphics library's start-up, before the mouse driver is looked for:
  // the answer is the mouse driver the PC then installs (or none).
  virtual MouseDriverChoice StartGraphicsSystem() = 0;
  virtual AdapterInfo Adapter() = 0;

  // Graphics mode entered (InitGraph) and left (CloseGraph): the mode's size,
  // and the screen as it was last shown, while the pages still hold it.
  virtual void OnGraphicsOpen(int width, int height) = 0;
  virtual void OnGraphicsClose(const ScreenView& last) = 0;

  // A vertical retrace begins; the CRT controller has latched the page to
  // show: `screen` is the display now, to read and never to write (screen.h
  // says how long it holds). The front end may wait here for its display's
  // vertical blank.
  virtual void OnVerticalRetrace(const ScreenView& screen) = 0;

  // The mouse driver's input source, asked at each position read (function 3).
  virtual MouseSample SampleMouse() = 0;

  // Where the call trace goes, asked once the graphics system has started:
  // from there to the end of the run. None: the run is not traced.
  virtual TraceSink* CallTraceSink() { return nullptr; }
};

// What the mouse driver answered at its latest position read, which it keeps
// until the next: its buttons and its position.
MouseSample MouseDriverAnswer();

// Ends the program from inside a call of the seam, as its own exit with
// exitCode would: for a front end that cannot go on (its window cannot open).
[[noreturn]] void HaltFromFrontEnd(int exitCode);

}  // namespace pc
