#include "frontend/sdl/demo_run.h"

#include <cstdio>
#include <string>

#include "app/program.h"
#include "frontend/common/message_text.h"
#include "frontend/common/output_file.h"
#include "frontend/common/picture.h"
#include "frontend/common/session_recorder.h"
#include "frontend/common/stop_signal.h"
#include "frontend/sdl/sdl_front_end.h"
#include "pc/graph.h"

namespace sdl_front {

using frontend::DemoOptions;
using frontend::kExitOutputFailed;
using frontend::kExitUsage;
namespace {

void Report(const std::string& message) {
  std::fprintf(stderr, "zentorix-demo: %s\n", message.c_str());
}

WindowSettings SettingsFrom(const DemoOptions& options) {
  WindowSettings settings;
  settings.fullscreen = options.fullscreen;
  settings.windowSize = options.windowSize;
  settings.fit = options.squarePixels ? PictureFit::kSquarePixels : PictureFit::kFourToThree;
  return settings;
}

// Each returns false when the file could not be written (and says why).
bool WriteRecord(frontend::OutputFile& file, const frontend::SessionRecorder& session) {
  if (!session.End()) {
    Report(frontend::AbandonBeforeFrameLoop(file, "--record"));
    return true;
  }
  std::string error;
  const std::string text = session.ScriptText();
  file.Write(text.data(), text.size());
  if (!file.Commit(error)) {
    Report("--record: " + error);
    return false;
  }
  return true;
}

bool WriteScreenshot(frontend::OutputFile& file, const frontend::SessionRecorder& session) {
  const auto& picture = session.ClosingPicture();
  if (!picture) {
    Report(frontend::AbandonBeforeFrameLoop(file, "--screenshot"));
    return true;
  }
  std::string error;
  if (!frontend::CommitPng(file, *picture, pc::kEgaPalette, error)) {
    Report("--screenshot: " + error);
    return false;
  }
  return true;
}

}  // namespace

int RunDemo(const DemoOptions& options) {
  // Both files are opened before the window, so that a path that cannot be
  // written stops the run before it begins.
  // Spelt alike, the option parser refused them already; this finds one file
  // under two names (./a, a link), which would otherwise keep only one output.
  if (!options.recordPath.empty() && !options.screenshotPath.empty() &&
      frontend::SameFile(options.recordPath, options.screenshotPath)) {
    Report("--screenshot: " + frontend::Printable(options.screenshotPath) +
           " is the same file as --record " + frontend::Printable(options.recordPath));
    return kExitUsage;
  }
  frontend::OutputFile record;
  frontend::OutputFile screenshot;
  std::string error;
  if (!options.recordPath.empty() && !record.Open(options.recordPath, error)) {
    Report("--record: " + error);
    return kExitOutputFailed;
  }
  if (!options.screenshotPath.empty() && !screenshot.Open(options.screenshotPath, error)) {
    Report("--screenshot: " + error);
    return kExitOutputFailed;
  }

  SdlFrontEnd window(SettingsFrom(options));
  if (!record.IsOpen() && !screenshot.IsOpen()) {
    return frontend::ExitStatus(RunProgram(window));
  }
  frontend::SessionRecorder session(window);
  session.SetCapture(screenshot.IsOpen());
  // An output on standard output keeps it to itself: the console moves aside.
  if ((record.IsOpen() && record.IsFileOf(1)) || (screenshot.IsOpen() && screenshot.IsFileOf(1))) {
    session.SetConsole(stderr);
  }
  const int programCode = RunProgram(session);
  const frontend::WritingOutputs writing;

  bool written = true;
  if (record.IsOpen()) written = WriteRecord(record, session) && written;
  if (screenshot.IsOpen()) written = WriteScreenshot(screenshot, session) && written;
  // An output that could not be written is told first, whatever ended the run.
  return written ? frontend::ExitStatus(programCode) : kExitOutputFailed;
}

}  // namespace sdl_front
