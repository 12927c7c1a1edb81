// zentorix-demo: the program in a desktop window. It takes no arguments.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "app/program.h"
#include "frontend/common/standard_streams.h"
#include "frontend/common/stop_signal.h"
#include "frontend/sdl/sdl_front_end.h"

int main(int, char*[]) {
  frontend::HoldStandardStreams();
  frontend::IgnoreBrokenPipes();
  SDL_SetMainReady();
  frontend::InstallStopSignals();
  sdl_front::SdlFrontEnd frontEnd;
  return frontend::ExitStatus(RunProgram(frontEnd));
}
