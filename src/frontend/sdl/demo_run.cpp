#include "frontend/sdl/demo_run.h"

#include <memory>

#include "app/program.h"
#include "frontend/common/demo_run.h"
#include "frontend/sdl/sdl_front_end.h"

namespace sdl_front {

using frontend::DemoOptions;
namespace {

WindowSettings SettingsFrom(const DemoOptions& options) {
  WindowSettings settings;
  settings.fullscreen = options.fullscreen;
  settings.windowSize = options.windowSize;
  settings.fit = options.squarePixels ? PictureFit::kSquarePixels : PictureFit::kFourToThree;
  return settings;
}

}  // namespace

int RunDemo(const DemoOptions& options) {
  return frontend::RunDemoWithOutputs(
      options, [&options] { return std::make_unique<SdlFrontEnd>(SettingsFrom(options)); },
      RunProgram);
}

}  // namespace sdl_front
