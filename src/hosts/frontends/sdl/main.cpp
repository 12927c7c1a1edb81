// zentorix-demo: the program in a desktop window. The options set up the
// window and the files it writes; the program itself takes no arguments.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <memory>

#include "hosts/frontends/sdl/sdl_front_end.h"
#include "hosts/shared/desktop/demo_run.h"
#include "program/app/program.h"

int main(int argc, char* argv[]) {
  SDL_SetMainReady();
  return frontend::DemoMain(
      argc, argv,
      [](const frontend::DemoOptions& options) {
        return std::make_unique<sdl_front::SdlFrontEnd>(options);
      },
      RunProgram);
}
