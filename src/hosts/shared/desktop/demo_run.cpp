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
#include "hosts/shared/process/output_set.h"
#include "hosts/shared/process/standard_streams.h"
#include "hosts/shared/process/stop_signal.h"
#include "hosts/shared/session/session_recorder.h"
#include "pc/screen.h"

namespace frontend {
namespace {

void Report(const std::string& message) {
  WriteText(stderr, "zentorix-demo: " + message + "\n");
}

// A window that went away gets a comment after the end line, which replays
// as the key that closing the window is.
bool WriteRecord(OutputFile& file, const SessionRecorder& session, const std::string& windowLost,
                 std::string& line) {
  if (!session.End()) {
    line = AbandonBeforeFrameLoop(file);
    return true;
  }
  std::string text = session.ScriptText();
  if (!windowLost.empty()) text += "# the window went away: " + windowLost + "\n";
  file.Write(text.data(), text.size());
  return file.Commit(line);
}

bool WriteScreenshot(OutputFile& file, const SessionRecorder& session, std::string& line) {
  const auto& picture = session.ClosingPicture();
  if (!picture) {
    line = AbandonBeforeFrameLoop(file);
    return true;
  }
  return CommitPng(file, *picture, pc::kEgaPalette, line);
}

}  // namespace

int RunDemoWithOutputs(const DemoOptions& options,
                       const std::function<std::unique_ptr<DesktopFrontEnd>()>& makeWindow,
                       const ProgramRun& runProgram) {
  // Both files are opened before the window, so that a path that cannot be
  // written stops the run before it begins. Spelt alike, the option parser
  // refused them already; the clash finds one file under two names (./a, a
  // link), which would otherwise keep only one output.
  OutputSet outputs("zentorix-demo", stderr);
  OutputFile& record = outputs.Add("--record", options.recordPath);
  OutputFile& screenshot = outputs.Add("--screenshot", options.screenshotPath);
  if (const auto clash = outputs.Clash({}, {})) {
    Report(*clash);
    return kExitUsage;
  }
  if (const int status = outputs.OpenAll(); status != 0) return status;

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
  if (outputs.AnyIsFileOf(1)) session.SetConsole(stderr);
  const int programCode = runProgram(session);
  const WritingOutputs writing;

  outputs.SetWriter("--record", [&](OutputFile& file, std::string& line) {
    return WriteRecord(file, session, window.WindowLost(), line);
  });
  outputs.SetWriter("--screenshot", [&session](OutputFile& file, std::string& line) {
    return WriteScreenshot(file, session, line);
  });
  // An output that could not be written is told first, whatever ended the run.
  return outputs.WriteAll() ? programStatus(programCode) : kExitOutputFailed;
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
    WriteText(stdout, DemoHelpText());
    return 0;
  }
  if (parsed.options.version) {
    WriteText(stdout, command_line::VersionText("zentorix-demo"));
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
