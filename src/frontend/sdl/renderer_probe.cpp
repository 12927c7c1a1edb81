/*
 * Forks a child that tries to make a renderer and reports through a pipe in a single line of text.
 * The parent reads that line against a deadline, then kills and reaps the child whatever came
 * back, and parses the line into a RendererLook. Where there is no such child to fork, the probe
 * returns nothing at once.
 */
#include "frontend/sdl/renderer_probe.h"

#include <SDL.h>

#if defined(__unix__) && !defined(__APPLE__)
#define ZENTORIX_PROBE_IN_CHILD 1
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#endif

#include "frontend/sdl/renderer_presenter.h"

namespace sdl_front {

#ifdef ZENTORIX_PROBE_IN_CHILD
namespace {

constexpr int kProbeTimeoutMs = 5000;

// In the child: one line, "<software 0/1> <name>", then out at once, with no
// clean-up that could touch what the parent shares with it.
[[noreturn]] void ProbeInChild(int out) {
  // Stays as it is if any step below fails; the parent then gets an answer without waiting out the
  // deadline, and its parse leaves made false.
  std::string line = "-\n";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if (window != nullptr) {
      if (auto renderer = RendererPresenter::Create(window)) {
        line = std::string(renderer->DrawsInSoftware() ? "1 " : "0 ") + renderer->Name() + "\n";
      }
    }
  }
  for (size_t at = 0; at < line.size();) {
    const ssize_t n = write(out, line.data() + at, line.size() - at);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) at += static_cast<size_t>(n);
  }
  _exit(0);
}

// The child's line, waiting at most kProbeTimeoutMs for it.
std::string ReadLine(int in) {
  std::string text;
  // One fixed end for all rounds: if a signal interrupts poll after 1200 ms, the next poll waits
  // at most 3800 ms, not 5000 again.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  char buffer[512];
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{in, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return {};
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero is end of file: the child ended before it sent a whole line.
    if (n <= 0) return {};
    text.append(buffer, static_cast<size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

std::optional<RendererLook> ProbeRendererApart() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    ProbeInChild(pipeEnds[1]);
  }
  // While the parent held its own write end open, a child that died silently would never give end
  // of file, and ReadLine would wait the full time.
  close(pipeEnds[1]);
  const std::string line = ReadLine(pipeEnds[0]);
  close(pipeEnds[0]);
  kill(child, SIGKILL);  // gone already, or hung in a driver
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  RendererLook look;
  // "1 software" gives software = true and the name from index 2 on; an empty line or "-" fails
  // the test.
  if (line.size() >= 2 && (line[0] == '0' || line[0] == '1') && line[1] == ' ') {
    look.made = true;
    look.software = line[0] == '1';
    look.name = line.substr(2);
  }
  return look;
}

#else

std::optional<RendererLook> ProbeRendererApart() {
  return std::nullopt;
}

#endif

}  // namespace sdl_front
