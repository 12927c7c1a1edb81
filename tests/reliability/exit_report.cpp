// exit_report REPORT COMMAND [ARG]...: runs COMMAND with SIGINT, SIGTERM and
// SIGHUP at their default actions, hands those signals on to it, and when it has
// ended writes to the file REPORT how: "exit N" or "signal N". The shell sees
// 128 + N both when a program exits with it and when signal N kills it; the
// stop-signal tests must tell the two apart. A second line gives the peak
// resident memory of COMMAND: "peak N" in KiB.
// Exits 0 once COMMAND has ended and the report is written, 1 otherwise.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t child = 0;

extern "C" void HandOn(int signalNumber) {
  if (child > 0) kill(child, signalNumber);
}

void SetAction(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: exit_report REPORT COMMAND [ARG]...\n");
    return 1;
  }
  // A background job of a script starts with SIGINT ignored, and an ignored
  // signal stays ignored across exec: give the command the defaults a program
  // started from a terminal has.
  // Held back until the child's number is known, so that none is lost.
  sigset_t stops;
  sigset_t before;
  sigemptyset(&stops);
  for (const int signalNumber : kStopSignals) sigaddset(&stops, signalNumber);
  sigprocmask(SIG_BLOCK, &stops, &before);
  for (const int signalNumber : kStopSignals) SetAction(signalNumber, HandOn);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("exit_report: fork");
    return 1;
  }
  if (pid == 0) {
    for (const int signalNumber : kStopSignals) SetAction(signalNumber, SIG_DFL);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "exit_report: cannot run %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  child = pid;
  sigprocmask(SIG_SETMASK, &before, nullptr);

  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("exit_report: waitpid");
      return 1;
    }
  }
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) {
    std::perror("exit_report: report file");
    return 1;
  }
  if (WIFEXITED(status)) {
    std::fprintf(report, "exit %d\n", WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    std::fprintf(report, "signal %d\n", WTERMSIG(status));
  } else {
    std::fprintf(report, "status %d\n", status);
  }
  std::fprintf(report, "peak %ld\n", usage.ru_maxrss);
  return std::fclose(report) == 0 ? 0 : 1;
}
