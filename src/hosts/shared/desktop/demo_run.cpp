#include "hosts/shared/desktop/demo_run.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/options/command_line.h"
#include "hosts/shared/options/message_text.h"
#include "hosts/shared/picture/picture.h"
#include "hosts/shared/process/output_file.h"
#include "hosts/shared/process/standard_streams.h"
#include "hosts/shared/process/stop_signal.h"
#include "hosts/shared/session/session_recorder.h"
#include "pc/screen.h"

namespace frontend {
namespace {

void Report(const std::string& message) {
  WriteText(stderr, "zentorix-demo: " + message + "\n");
}

// Each returns false when the file could not be written (and says why).
// A window that went away gets a comment after the end line, which replays
// as the key that closing the window is.
bool WriteRecord(OutputFile& file, const SessionRecorder& session, const std::string& windowLost) {
  if (!session.End()) {
    Report(AbandonBeforeFrameLoop(file, "--record"));
    return true;
  }
  std::string error;
  std::string text = session.ScriptText();
  if (!windowLost.empty()) text += "# the window went away: " + windowLost + "\n";
  file.Write(text.data(), text.size());
  if (!file.Commit(error)) {
    Report("--record: " + error);
    return false;
  }
  return true;
}

bool WriteScreenshot(OutputFile& file, const SessionRecorder& session) {
  const auto& picture = session.ClosingPicture();
  if (!picture) {
    Report(AbandonBeforeFrameLoop(file, "--screenshot"));
    return true;
  }
  std::string error;
  if (!CommitPng(file, *picture, pc::kEgaPalette, error)) {
    Report("--screenshot: " + error);
    return false;
  }
  return true;
}

}  // namespace

int RunDemoWithOutputs(const DemoOptions& options,
                       const std::function<std::unique_ptr<DesktopFrontEnd>()>& makeWindow,
                       const ProgramRun& runProgram) {
  // Both files are opened before the window, so that a path that cannot be
  // written stops the run before it begins.
  // Spelt alike, the option parser refused them already; this finds one file
  // under two names (./a, a link), which would otherwise keep only one output.
  if (!options.recordPath.empty() && !options.screenshotPath.empty() &&
      SameFile(options.recordPath, options.screenshotPath)) {
    Report("--screenshot: " + Printable(options.screenshotPath) + " is the same file as --record " +
           Printable(options.recordPath));
    return kExitUsage;
  }
  OutputFile record;
  OutputFile screenshot;
  std::string error;
  if (!options.recordPath.empty() && !record.Open(options.recordPath, error)) {
    Report("--record: " + error);
    return kExitOutputFailed;
  }
  if (!options.screenshotPath.empty() && !screenshot.Open(options.screenshotPath, error)) {
    Report("--screenshot: " + error);
    return kExitOutputFailed;
  }

  // A second stop signal ends the process at once: each output not yet in
  // place then says so.
  if (record.IsOpen()) record.SetLineIfLost("zentorix-demo: " + LostText("--record", record));
  if (screenshot.IsOpen()) {
    screenshot.SetLineIfLost("zentorix-demo: " + LostText("--screenshot", screenshot));
  }

  const std::unique_ptr<DesktopFrontEnd> host = makeWindow();
  DesktopFrontEnd& window = *host;
  // The program ended as a closed window ends it; the status says otherwise.
  const auto programStatus = [&window](int code) {
    return ExitStatus(window.WindowLost().empty() ? code : kExitWindowLost);
  };
  if (!record.IsOpen() && !screenshot.IsOpen()) return programStatus(runProgram(window));
  SessionRecorder session(window);
  session.SetCapture(screenshot.IsOpen());
  // An output on standard output keeps it to itself: the console moves aside.
  if ((record.IsOpen() && record.IsFileOf(1)) || (screenshot.IsOpen() && screenshot.IsFileOf(1))) {
    session.SetConsole(stderr);
  }
  const int programCode = runProgram(session);
  const WritingOutputs writing;

  bool written = true;
  if (record.IsOpen()) written = WriteRecord(record, session, window.WindowLost()) && written;
  if (screenshot.IsOpen()) written = WriteScreenshot(screenshot, session) && written;
  // An output that could not be written is told first, whatever ended the run.
  return written ? programStatus(programCode) : kExitOutputFailed;
}

int DemoMain(int argc, char* argv[],
             const std::function<std::unique_ptr<DesktopFrontEnd>(const DemoOptions&)>& makeWindow,
             const ProgramRun& runProgram) {
  HoldStandardStreams();
  IgnoreBrokenPipes();
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const DemoOptionsResult parsed = ParseDemoOptions(args);
  if (!parsed.ok) {
    Report(parsed.error);
    return kExitUsage;
  }
  if (parsed.options.help) {
    const std::string_view help = DemoHelpText();
    std::fwrite(help.data(), 1, help.size(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    const std::string version = command_line::VersionText("zentorix-demo");
    std::fwrite(version.data(), 1, version.size(), stdout);
    return 0;
  }
  InstallStopSignals();
  try {
    return RunDemoWithOutputs(
        parsed.options, [&] { return makeWindow(parsed.options); }, runProgram);
  } catch (const std::exception& e) {
    // The output files were abandoned on the way out.
    Report(InternalFailureText(e));
    return 70;
  }
}

}  // namespace frontend
