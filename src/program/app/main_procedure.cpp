/*
 * Checks the mouse and the graphics adapter, sets up the scene, then draws frames until a key is
 * pressed or all three buttons are held. Each frame is drawn from the mouse state read at the end
 * of the one before; StartUp makes the first reading.
 */
#include "program/app/main_procedure.h"

#include "pc/console.h"
#include "pc/graph.h"
#include "program/app/scene.h"
#include "program/display/display.h"
#include "program/mouse/mouse.h"

int16_t MouseX = 0;
int16_t MouseY = 0;
uint16_t Buttons = 0;
std::string PageText;
int16_t DetectedDriver = 0;
int16_t DetectedMode = 0;

namespace {

constexpr uint16_t kLeftButton = 1;
constexpr uint16_t kRightButton = 2;
constexpr uint16_t kMiddleButton = 4;
constexpr uint16_t kAllButtons = 7;

bool AcceptedDriver(int16_t driver) {
  return driver == pc::kVga || driver == pc::kEga64;
}

void StartUp() {
  pc::WriteLn("Erste Zentorix-Demo");
  if (!ResetMouse()) {
    pc::WriteLn("Mouse-Treiber nicht geladen !!!");
    pc::HaltProgram(1);
  }
  DetectedDriver = 0;
  pc::InitGraph(DetectedDriver, DetectedMode, "");
  if (pc::GraphResult() != 0) {
    pc::WriteLn("No VGA- or EGA-Adapter detected !");
    pc::HaltProgram(1);
  }
  if (!AcceptedDriver(DetectedDriver)) {
    pc::CloseGraph();
    pc::TextMode(3);
    // An adapter the program does not accept is a failure: exit status 1.
    pc::HaltProgram(1);
  }
  pc::SetBkColor(0);
  pc::ClearDevice();
  InitEgaMode();
  InitPageFlip();
  SetupScene();
  ReadMouse(Buttons, MouseX, MouseY);
}

// Buttons is compared whole, so a combination such as left plus right (3) changes nothing.
// Angle[3] keeps its last value once the right button is released, and the scene turn accumulates
// without wrapping at 360.
void ApplyButtons() {
  if (Buttons == kRightButton) Angle[3] = MouseX;
  if (Buttons == kLeftButton) Angle[0] = Angle[0] + 5.0;
  if (Buttons == kMiddleButton) Angle[0] = Angle[0] - 5.0;
}

// One pass of the loop; true when the loop ends after it.
bool Frame() {
  pc::ClearDevice();
  // This is the number of the page on display during drawing, so page 1 is labelled 0.
  PageText = std::to_string(ShownPage);
  pc::OutTextXY(0, 0, PageText);
  ApplyButtons();
  Angle[1] = MouseX;
  Angle[2] = static_cast<int16_t>(MouseY - 180);  // 16-bit subtraction, then to a real
  DrawScene();
  ReadMouse(Buttons, MouseX, MouseY);
  FlipPage();
  if (pc::KeyPressed()) return true;
  return Buttons == kAllButtons;
}

}  // namespace

void MainProcedure() {
  StartUp();
  while (!Frame()) {
  }
  pc::CloseGraph();
  pc::TextMode(3);
  pc::HaltProgram(0);
}

void ResetMainState() {
  MouseX = 0;
  MouseY = 0;
  Buttons = 0;
  for (double& a : Angle) a = 0.0;
  PageText.clear();
  DetectedDriver = 0;
  DetectedMode = 0;
}
