// The stop signals' ends, each in a child process of its own (a death test):
// what a stop signal does once the outputs are being written, and a second
// signal.
#include "frontend/process/stop_signal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

// Sleeps the whole time even where signals arrive.
void SleepFor(double seconds) {
  timespec left{static_cast<time_t>(seconds),
                static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  while (nanosleep(&left, &left) != 0) {
  }
}

void Say(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

TEST(StopSignalDeathTest, GraceTimeDoesNotEndTheProcessWhileOutputsAreWritten) {
  EXPECT_EXIT(
      {
        frontend::InstallStopSignals();
        std::raise(SIGINT);  // the frame loop ends after this frame
        const frontend::WritingOutputs writing;
        SleepFor(1.5);  // longer than the grace time
        Say("outputs written");
        _exit(frontend::ExitStatus(0));
      },
      testing::ExitedWithCode(130), "outputs written");
}

TEST(StopSignalDeathTest, GraceTimeRunsAgainOnceTheOutputsAreWritten) {
  EXPECT_EXIT(
      {
        frontend::InstallStopSignals();
        std::raise(SIGINT);
        {
          const frontend::WritingOutputs writing;
          SleepFor(1.0);
          Say("outputs written");
        }
        SleepFor(60);  // a window that never closes, on a display that stopped answering
        Say("; still there");
        _exit(0);
      },
      testing::ExitedWithCode(130), "outputs written$");
}

TEST(StopSignalDeathTest, SecondSignalEndsTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        frontend::InstallStopSignals();
        std::raise(SIGTERM);
        const frontend::WritingOutputs writing;
        std::raise(SIGINT);
        Say("went on after the second signal");
        _exit(0);
      },
      testing::ExitedWithCode(128 + SIGTERM), "^$");
}

TEST(StopSignalDeathTest, SecondSignalWaitsUntilTheOutputInPlaceIsComplete) {
  EXPECT_EXIT(
      {
        frontend::InstallStopSignals();
        std::raise(SIGINT);
        {
          const frontend::ExitHold hold;
          {
            const frontend::ExitHold inner;
            std::raise(SIGINT);
            Say("first part in place; ");
          }
          Say("second part in place");
        }
        Say("; went on after the hold");
        _exit(0);
      },
      testing::ExitedWithCode(130), "first part in place; second part in place$");
}

}  // namespace
