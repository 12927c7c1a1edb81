#include "frontend/sdl/stop_deadline.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>
#endif

namespace sdl_front {

#ifndef _WIN32
namespace {

int wakeFds[2] = {-1, -1};
struct sigaction previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void OnStop(int signalNumber) {
  const int saved = errno;
  const int i = signalNumber == SIGINT ? 0 : 1;
  if ((previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler != SIG_DFL &&
      previous[i].sa_handler != SIG_IGN) {
    previous[i].sa_handler(signalNumber);
  }
  const auto number = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t n = write(wakeFds[1], &number, 1);
  errno = saved;
}

// Sleeps until a stop signal comes, gives the program its grace, then ends
// the process if it is still there.
void Watch() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the handlers run on other threads
  unsigned char number = 0;
  while (read(wakeFds[0], &number, 1) != 1) {
    if (errno != EINTR) return;
  }
  timespec grace{kStopGraceMs / 1000, (kStopGraceMs % 1000) * 1'000'000L};
  while (nanosleep(&grace, &grace) != 0 && errno == EINTR) {
  }
  _exit(128 + number);
}

}  // namespace

void ArmStopDeadline() {
  if (wakeFds[0] != -1 || pipe(wakeFds) != 0) return;
  fcntl(wakeFds[0], F_SETFD, FD_CLOEXEC);
  fcntl(wakeFds[1], F_SETFD, FD_CLOEXEC);
  fcntl(wakeFds[1], F_SETFL, O_NONBLOCK);  // a second signal never blocks its handler
  std::thread(Watch).detach();
  for (int i = 0; i < 2; ++i) {
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kSignals[i], &action, &previous[i]);
  }
}

#else

void ArmStopDeadline() {}

#endif

}  // namespace sdl_front
