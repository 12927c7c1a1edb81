// A front end for in-process tests: console in strings, keyboard and mouse
// from plain fields, no real waiting.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "pc/frontend.h"

class FakeFrontEnd : public pc::FrontEnd {
 public:
  // Console
  void ConsoleWrite(std::string_view text) override { output += text; }
  bool ConsoleReadLine(std::string& line) override {
    ++linesRead;
    if (input.empty()) return false;
    line = input.front();
    input.pop_front();
    return !(input.empty() && inputEndsWithoutEnter);
  }

  // Keyboard: pending from the keyAtCall-th test on (1-based); 0 never.
  bool KeyPending() override {
    ++keyTests;
    return keyAtCall != 0 && keyTests >= keyAtCall;
  }

  pc::MouseDriverChoice StartGraphicsSystem() override {
    pc::MouseDriverChoice mouse;
    mouse.installed = mouseInstalled;
    mouse.absent = noMouse;
    mouse.resetAnswer = resetAnswer;
    return mouse;
  }
  pc::AdapterInfo Adapter() override { return adapter; }
  void OnGraphicsOpen(int width, int height) override { opens.push_back({width, height}); }
  void OnGraphicsClose(const pc::ScreenView& last) override {
    ++closes;
    lastClose = last;
  }
  void OnVerticalRetrace(const pc::ScreenView& screen) override {
    retracePages.push_back(screen.shownPage);
    lastRetrace = screen;
  }

  // Mouse: samples[i] answers the i-th position read; the last one holds.
  pc::MouseSample SampleMouse() override {
    pc::MouseSample s;
    if (!samples.empty()) {
      s = samples[mouseReads < samples.size() ? mouseReads : samples.size() - 1];
    }
    ++mouseReads;
    return s;
  }

  std::string output;
  std::deque<std::string> input;
  bool inputEndsWithoutEnter = false;  // the last line of input has no Enter
  int linesRead = 0;
  int keyAtCall = 1;
  int keyTests = 0;
  bool mouseInstalled = true;
  uint16_t resetAnswer = 0xFFFF;
  pc::NoMouseDriver noMouse = pc::NoMouseDriver::kSegmentZero;
  pc::AdapterInfo adapter;
  struct Size {
    int width;
    int height;
  };
  std::vector<Size> opens;
  int closes = 0;
  pc::ScreenView lastClose;  // as the last close handed it
  std::vector<int> retracePages;
  pc::ScreenView lastRetrace;
  std::vector<pc::MouseSample> samples;
  size_t mouseReads = 0;
};

inline pc::MouseSample MouseAt(uint16_t buttons, int x, int y) {
  return pc::MouseSample{buttons, true, x, y};
}
