// A session recorded between the program and its host replays in the runner,
// from the script alone, to the same end and the same last page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fake_front_end.h"
#include "hosts/frontends/headless/capture.h"
#include "hosts/shared/process/stop_signal.h"
#include "hosts/shared/session/session_recorder.h"
#include "pc/graph.h"
#include "png_read.h"
#include "program/app/program.h"

namespace headless {
namespace {

namespace fs = std::filesystem;
using frontend::ScriptEnd;
using frontend::ScriptEndKind;
using frontend::ScriptEvent;

// A host whose stop signal arrives during a chosen frame.
class SignalledFrontEnd : public FakeFrontEnd {
 public:
  bool KeyPending() override {
    const bool key = FakeFrontEnd::KeyPending();
    if (signalAtCall != 0 && keyTests >= signalAtCall) frontend::RaiseStopSignalForTest(15);
    return key || frontend::StopSignal() != 0;
  }
  int signalAtCall = 0;
};

// Reads 0 and 1 leave the driver where its reset put it, read 2 lies outside
// its range, then the left button held, a right-button copy, a chord, and
// the middle button with no position of its own.
std::vector<pc::MouseSample> Steering() {
  std::vector<pc::MouseSample> s(2);
  s.push_back(MouseAt(0, 700, 400));
  s.push_back(MouseAt(1, 100, 50));
  s.push_back(MouseAt(1, 100, 50));
  s.push_back(MouseAt(2, 200, 60));
  s.push_back(MouseAt(3, 210, 70));
  s.push_back(pc::MouseSample{4, false, 0, 0});
  s.push_back(MouseAt(0, 300, 200));
  return s;
}

class SessionRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zentorix-record-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    frontend::ResetStopSignalForTest();
  }
  void TearDown() override {
    frontend::ResetStopSignalForTest();
    fs::remove_all(dir);
  }

  // zentorix-capture --input SCRIPT --png PNG; the exit status.
  int Replay(const std::string& script, const std::string& png) {
    const std::string path = (dir / "session.mouse").string();
    std::ofstream(path, std::ios::binary) << script;
    const std::vector<std::string_view> args{"--input", path, "--png", png};
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    const int status = RunCapture(args, in, out, stderr);
    std::fclose(in);
    std::fclose(out);
    return status;
  }

  fs::path dir;
};

TEST_F(SessionRecord, ReplaysToTheSameEndAndTheSameLastPage) {
  struct Case {
    const char* name;
    int keyAt;     // the frame after whose flip a key is pending; 0 none
    int signalAt;  // the frame during which SIGTERM arrives; 0 none
    bool threeButtons;
    ScriptEnd end;
    int status;
  };
  const Case cases[] = {
      {"a key", 12, 0, false, {ScriptEndKind::kKey, 12, 0}, 0},
      {"three buttons", 0, 0, true, {ScriptEndKind::kButtons, 9, 0}, 0},
      {"a key with three buttons read", 9, 0, true, {ScriptEndKind::kKey, 9, 0}, 0},
      {"SIGTERM", 0, 10, false, {ScriptEndKind::kSignal, 10, 15}, 128 + 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frontend::ResetStopSignalForTest();
    SignalledFrontEnd host;
    host.samples = Steering();
    if (c.threeButtons) host.samples.push_back(MouseAt(7, 320, 100));  // read 9
    host.keyAtCall = c.keyAt;
    host.signalAtCall = c.signalAt;
    frontend::SessionRecorder recorder(host);
    recorder.SetCapture(true);
    ASSERT_EQ(RunProgram(recorder), 0);

    ASSERT_TRUE(recorder.End());
    EXPECT_EQ(*recorder.End(), c.end);
    ASSERT_TRUE(recorder.ClosingPicture());
    const std::vector<ScriptEvent>& reads = recorder.Reads();
    ASSERT_GE(reads.size(), 7u);
    EXPECT_EQ(reads[0], (ScriptEvent{0, 0, 320, 175}));  // the driver's centre after the reset
    EXPECT_EQ(reads[1], (ScriptEvent{2, 0, 639, 349}));  // clamped, as the driver answered
    EXPECT_EQ(reads[5], (ScriptEvent{7, 4, 210, 70}));   // no position: the driver kept its own

    frontend::ResetStopSignalForTest();
    const std::string png = (dir / "replay.png").string();
    EXPECT_EQ(Replay(recorder.ScriptText(), png), c.status) << recorder.ScriptText();
    const PngFile replayed = ReadPng(png);
    ASSERT_EQ(replayed.error, "");
    EXPECT_EQ(replayed.rgb, frontend::ToRgb(*recorder.ClosingPicture(), pc::kEgaPalette));
  }
}

// A host that, at one retrace while the program waits for it, saves the
// session so far and the page it showed until then, as a page does when its
// user saves the session in the middle of a run.
class SavingFrontEnd : public FakeFrontEnd {
 public:
  void OnVerticalRetrace(const pc::ScreenView& screen) override {
    FakeFrontEnd::OnVerticalRetrace(screen);
    if (retracePages.size() == saveAtRetrace && retracePages.size() >= 2) {
      saved = recorder->ScriptTextSoFar();
      // The page shown until this retrace, which the program has not yet
      // begun to draw over.
      pc::ScreenView before = screen;
      before.shownPage = retracePages[retracePages.size() - 2];
      before.shown = before.shownPage == screen.shownPage ? screen.shown : screen.other;
      savedPicture = frontend::CapturePage(before);
    }
  }
  frontend::SessionRecorder* recorder = nullptr;
  size_t saveAtRetrace = 0;
  std::string saved;
  frontend::Picture savedPicture;
};

TEST_F(SessionRecord, SavedWhileItRunsItReplaysToThePageOnDisplayThen) {
  for (const size_t at : {size_t{2}, size_t{7}}) {
    SCOPED_TRACE(at);
    SavingFrontEnd host;
    host.samples = Steering();
    host.keyAtCall = 12;
    frontend::SessionRecorder recorder(host);
    host.recorder = &recorder;
    host.saveAtRetrace = at;
    EXPECT_EQ(recorder.ScriptTextSoFar(), "");  // nothing before the first frame
    ASSERT_EQ(RunProgram(recorder), 0);
    ASSERT_NE(host.saved, "");
    EXPECT_NE(host.saved.find("end key " + std::to_string(at - 1) + "\n"), std::string::npos)
        << host.saved;
    // Once the run has ended, the whole session.
    EXPECT_EQ(recorder.ScriptTextSoFar(), recorder.ScriptText());

    const std::string png = (dir / "saved.png").string();
    EXPECT_EQ(Replay(host.saved, png), 0) << host.saved;
    const PngFile replayed = ReadPng(png);
    ASSERT_EQ(replayed.error, "");
    EXPECT_EQ(replayed.rgb, frontend::ToRgb(host.savedPicture, pc::kEgaPalette));
  }
}

TEST_F(SessionRecord, NothingWhenTheProgramEndsBeforeItsFrameLoop) {
  // No mouse driver: it ends at start-up. EGA detected: refused after the
  // graphics opened, which close again before any frame.
  for (const bool mouse : {false, true}) {
    FakeFrontEnd host;
    host.mouseInstalled = mouse;
    host.adapter.detectedDriver = pc::kEga;
    frontend::SessionRecorder recorder(host);
    recorder.SetCapture(true);
    RunProgram(recorder);
    EXPECT_EQ(host.closes, mouse ? 1 : 0);
    EXPECT_FALSE(recorder.End());
    EXPECT_FALSE(recorder.ClosingPicture());
    EXPECT_EQ(recorder.ScriptText(), "");
  }
}

}  // namespace
}  // namespace headless
