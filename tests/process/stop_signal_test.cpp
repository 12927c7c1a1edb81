// The stop signals' ends, each in a child process of its own (a death test):
// what a stop signal does once the outputs are being written, a second
// signal, and the outputs that an end at once leaves unwritten.
#include "hosts/shared/process/stop_signal.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "hosts/shared/process/output_file.h"
#include "hosts/shared/process/standard_streams.h"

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

// An output not in place yet when a stop ends the process at once says so:
// the process then exits with 3, as a lost output makes it; one in place, or
// abandoned (its own line said why), says nothing.
TEST(StopSignalDeathTest, EndingAtOnceSaysWhichOutputsAreNotWritten) {
  std::string made = testing::TempDir() + "zentorix-lost.XXXXXX";
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const std::string dir = made;
  EXPECT_EXIT(
      {
        frontend::InstallStopSignals();
        frontend::OutputFile kept;
        frontend::OutputFile placed;
        frontend::OutputFile abandoned;
        std::string error;
        if (!kept.Open(dir + "/kept.out", error) || !placed.Open(dir + "/placed.out", error) ||
            !abandoned.Open(dir + "/abandoned.out", error)) {
          _exit(99);
        }
        kept.SetLineIfLost("test: --kept: not written");
        placed.SetLineIfLost("test: --placed: not written");
        abandoned.SetLineIfLost("test: --abandoned: not written");
        if (!placed.Commit(error)) _exit(98);
        abandoned.Abandon();
        std::raise(SIGINT);
        std::raise(SIGINT);
        _exit(0);
      },
      testing::ExitedWithCode(3),
      "^test: --kept: not written: the process was ended by a stop signal before it was "
      "complete\n$");
  // The grace time ends the process the same way.
  EXPECT_EXIT(
      {
        frontend::InstallStopSignals();
        frontend::OutputFile kept;
        std::string error;
        if (!kept.Open(dir + "/kept.out", error)) _exit(99);
        kept.SetLineIfLost("test: --kept: not written");
        std::raise(SIGTERM);
        SleepFor(60);  // a wait that is not the program's own
        _exit(0);
      },
      testing::ExitedWithCode(3), "^test: --kept: not written: the process was ended by a stop");
  std::filesystem::remove_all(dir);
}

// A wait that no stop signal can cut short (a window system's start-up) ends
// at its limit with its line and the outputs' lines, on the standard error
// the process had even while a library's complaints are held back; a stop
// meanwhile ends it after the grace time, saying what it waited for.
TEST(StopSignalDeathTest, WaitLimitEndsTheWaitWithItsLines) {
  std::string made = testing::TempDir() + "zentorix-limit.XXXXXX";
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const std::string dir = made;
  struct Case {
    bool stop;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {false, 1, "^test: gave up waiting\ntest: --kept: not written: it never came\n$"},
      {true, 3,
       "^test: stopped while waiting\ntest: --kept: not written: the process was ended by a "
       "stop signal before it was complete\n$"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          frontend::InstallStopSignals();
          frontend::OutputFile kept;
          std::string error;
          if (!kept.Open(dir + "/kept.out", error)) _exit(99);
          kept.SetLineIfLost("test: --kept: not written");
          const frontend::WaitLimit limit(1, "test: gave up waiting", "test: stopped while waiting",
                                          "it never came", 1);
          const frontend::StandardErrorSilenced silenced;
          Say("a library's complaint\n");
          if (c.stop) std::raise(SIGINT);
          SleepFor(60);
          _exit(0);
        },
        testing::ExitedWithCode(c.status), c.said);
  }
  // Gone before its time, it ends nothing.
  EXPECT_EXIT(
      {
        frontend::InstallStopSignals();
        { const frontend::WaitLimit limit(1, "test: gave up", "", "", 1); }
        SleepFor(1.5);
        Say("waited on");
        _exit(0);
      },
      testing::ExitedWithCode(0), "^waited on$");
  std::filesystem::remove_all(dir);
}

// SIGALRM (the grace time's own signal), SIGPIPE and SIGXFSZ (which the
// process's own writes raise, and which then fail instead) end the process
// as they end any other when another process sends them; never while an
// output is being put in place, but just after.
TEST(StopSignalDeathTest, OtherSignalsFromOutsideEndTheProcessAsElsewhere) {
  // Sent by a child process, so that it comes from outside.
  const auto sendFromOutside = [](int signalNumber) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
      kill(parent, signalNumber);
      _exit(0);
    }
    SleepFor(0.5);
  };
  for (const int signalNumber : {SIGALRM, SIGPIPE, SIGXFSZ}) {
    EXPECT_EXIT(
        {
          frontend::IgnoreBrokenPipes();
          frontend::InstallStopSignals();
          sendFromOutside(signalNumber);
          Say("lived on");
          _exit(0);
        },
        testing::KilledBySignal(signalNumber), "^$")
        << signalNumber;
    EXPECT_EXIT(
        {
          frontend::IgnoreBrokenPipes();
          frontend::InstallStopSignals();
          {
            const frontend::ExitHold hold;
            sendFromOutside(signalNumber);
            Say("in place");
          }
          Say("; lived on");
          _exit(0);
        },
        testing::KilledBySignal(signalNumber), "^in place$")
        << signalNumber;
  }
  // The process's own write to a pipe that no one reads fails, and that is all.
  EXPECT_EXIT(
      {
        frontend::IgnoreBrokenPipes();
        frontend::InstallStopSignals();
        int ends[2];
        if (pipe(ends) != 0) _exit(99);
        close(ends[0]);
        const bool failed = write(ends[1], "x", 1) == -1 && errno == EPIPE;
        Say(failed ? "EPIPE" : "wrote");
        _exit(0);
      },
      testing::ExitedWithCode(0), "^EPIPE$");
}

}  // namespace
