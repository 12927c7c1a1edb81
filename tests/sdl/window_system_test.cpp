/*
 * Checks the sentence that explains why no window system could be opened, and the helper that
 * mutes standard error while a callable runs. The sentences are compared whole, so a change of
 * wording has to be made here too. The muting test swaps the process's descriptor 2 for a
 * temporary file and puts it back before its final checks; it needs dup and dup2, hence the guard.
 */
#include "hosts/frontends/sdl/window_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace sdl_front {
namespace {

TEST(NoWindowSystemReason, NamesTheDisplayThatWasTried) {
  struct Case {
    WindowSystemNames names;
    const char* sdlError;
    std::string expected;
  };
  const Case cases[] = {
      {{"", "", ""}, "", "no display is set (neither DISPLAY nor WAYLAND_DISPLAY)"},
      {{":0", "", ""}, "", "cannot open the display \":0\""},
      {{"", "wayland-1", ""}, "", "cannot open the Wayland display \"wayland-1\""},
      {{"localhost:10.0", "wayland-0", ""},
       "",
       "cannot open the display \"localhost:10.0\" nor the Wayland display \"wayland-0\""},
      // SDL's words only name a driver when the user asked for one.
      {{":0", "", ""}, "No available video device", "cannot open the display \":0\""},
      {{":0", "", "x11"},
       "x11 not available",
       "cannot open the display \":0\" (SDL_VIDEODRIVER=\"x11\": x11 not available)"},
      // Whatever the environment holds, the line stays one line.
      {{":0\nfake: line", "", ""}, "", "cannot open the display \":0?fake: line\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NoWindowSystemReason(c.names, c.sdlError), c.expected) << c.names.x11Display;
  }
}

#ifndef _WIN32
TEST(WithStandardErrorSilenced, HoldsBackOnlyWhatIsWrittenDuringTheStart) {
  std::FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  // Pushes out anything still buffered, so that earlier output cannot land in the capture file.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  ASSERT_NE(dup2(fileno(capture), STDERR_FILENO), -1);

  std::fputs("before\n", stderr);
  // Writes both through stdio and straight to the descriptor, so muting the stdio stream alone
  // would fail. The 42 shows that the callable's result is handed back.
  const int result = WithStandardErrorSilenced([] {
    std::fputs("complaint through stdio\n", stderr);
    const char raw[] = "complaint written raw\n";
    return write(STDERR_FILENO, raw, sizeof raw - 1) > 0 ? 42 : -1;
  });
  std::fputs("after\n", stderr);
  std::fflush(stderr);

  dup2(saved, STDERR_FILENO);
  close(saved);
  // The duplicated descriptor shares its offset with the file, which now stands after the last
  // write.
  std::rewind(capture);
  std::string seen;
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) seen += static_cast<char>(c);
  std::fclose(capture);

  EXPECT_EQ(result, 42);
  EXPECT_EQ(seen, "before\nafter\n");
}
#endif

}  // namespace
}  // namespace sdl_front
