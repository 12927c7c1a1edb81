#include "hosts/frontends/headless/capture.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "hosts/frontends/headless/capture_options.h"
#include "hosts/frontends/headless/gif_animation.h"
#include "hosts/frontends/headless/headless_front_end.h"
#include "hosts/shared/options/command_line.h"
#include "hosts/shared/options/message_text.h"
#include "hosts/shared/picture/picture.h"
#include "hosts/shared/process/output_file.h"
#include "hosts/shared/process/output_set.h"
#include "hosts/shared/process/standard_streams.h"
#include "hosts/shared/process/stop_signal.h"
#include "hosts/shared/session/mouse_script.h"
#include "hosts/shared/session/scripted_mouse.h"
#include "pc/screen.h"
#include "pc/trace.h"
#include "program/app/program.h"

namespace headless {
namespace {

using frontend::OutputFile;
using frontend::Printable;
using frontend::ScriptError;
using frontend::ScriptReader;

constexpr const char* kName = "zentorix-capture";

void Report(std::FILE* err, const std::string& message) {
  frontend::WriteText(err, std::string(kName) + ": " + message + "\n");
}

struct Script {
  ScriptedMouse mouse;
  std::optional<frontend::ScriptEnd> end;
};

// Without --frames the script's end line says when the run ends, so the
// script is read through once to find it, then again from the start as the
// program goes: a file where it is, a pipe from a copy kept on the way, in an
// unnamed temporary file (holding its events in memory had no bound).
std::optional<std::string> FindEnd(ScriptReader& reader, Script& script) {
  constexpr const char* kAdvice = "; give --frames N, which needs no end line";
  if (!reader.Seekable() && !reader.Spool()) {
    return "cannot keep a copy of " + reader.Name() + " to read it again: " + std::strerror(errno) +
           kAdvice;
  }
  auto failure = frontend::ReadToEnd(reader, script.end);
  // Only a failed read sets SpoolFailed, never a failed Rewind.
  if (failure && reader.SpoolFailed()) *failure += kAdvice;
  return failure;
}

std::optional<std::string> OpenScript(const CaptureOptions& options, Script& script) {
  if (frontend::NamesClosedStandardInput(options.inputPath)) {
    return "--input: cannot read " + Printable(options.inputPath) + ": standard input is closed";
  }
  std::string error;
  std::unique_ptr<ScriptReader> reader = ScriptReader::Open(options.inputPath, error);
  if (!reader) return "--input: " + error;
  if (!options.frames) {
    if (auto failure = FindEnd(*reader, script)) return failure;
  }
  script.mouse = ScriptedMouse(std::move(reader));
  return std::nullopt;
}

// The line for an output of a run that ended before its frame loop showed
// a page: the output is not written, and that is no failure of its own.
bool BeforeFrameLoop(OutputFile& file, std::string& line) {
  line = frontend::AbandonBeforeFrameLoop(file);
  return true;
}

// Writes the animation's end and puts the file in place; false when that
// failed or the range of frames held no page shown (and says so).
bool FinishGif(OutputFile& file, GifAnimation& animation, uint64_t frames, FrameRange range,
               std::string& line) {
  if (frames == 0) return BeforeFrameLoop(file, line);
  if (animation.Empty()) {
    file.Abandon();
    line = "the run ended after frame " + std::to_string(frames) + ", before frame " +
           std::to_string(range.first) + "; " + Printable(file.Path()) + " not written";
    return false;
  }
  std::string error;
  if (!animation.Finish(error)) {
    line = "cannot write " + Printable(file.Path()) + ": " + error;
    file.Abandon();
    return false;
  }
  return file.Commit(line);
}

// --help and --version, which the program does not run for; nothing else.
std::optional<int> AnswerOnly(const CaptureOptions& options, std::FILE* out) {
  if (!options.help && !options.version) return std::nullopt;
  const std::string text = options.help ? std::string(HelpText())
                                        : frontend::command_line::VersionText("zentorix-capture");
  std::fwrite(text.data(), 1, text.size(), out);
  return 0;
}

// The script opened and its first line read: a bad one stops the run before
// the program starts. The exit status for that, or nothing.
std::optional<int> PrepareScript(const CaptureOptions& options, Script& script, std::FILE* err) {
  try {
    if (!options.inputPath.empty()) {
      if (const auto error = OpenScript(options, script)) {
        Report(err, *error);
        return kExitUsage;
      }
    }
    script.mouse.Prime();
  } catch (const ScriptError& e) {
    Report(err, e.what());
    return kExitUsage;
  }
  return std::nullopt;
}

// How each output is written once the run is over.
void SetWriters(frontend::OutputSet& outputs, const HeadlessFrontEnd& frontEnd,
                std::optional<GifAnimation>& animation, FrameRange gifFrames) {
  const uint64_t frames = frontEnd.Retraces();
  outputs.SetWriter("--trace", [frames](OutputFile& file, std::string& line) {
    return frames == 0 ? BeforeFrameLoop(file, line) : file.Commit(line);
  });
  outputs.SetWriter("--png", [&frontEnd](OutputFile& file, std::string& line) {
    const auto& picture = frontEnd.ClosingPicture();
    if (!picture) return BeforeFrameLoop(file, line);
    return frontend::CommitPng(file, *picture, pc::kEgaPalette, line);
  });
  outputs.SetWriter(
      "--gif",
      [&animation, frames, gifFrames](OutputFile& file, std::string& line) {
        return FinishGif(file, *animation, frames, gifFrames, line);
      },
      [&animation] { animation.reset(); });
}

}  // namespace

int RunCapture(std::span<const std::string_view> args, std::FILE* in, std::FILE* out,
               std::FILE* err) {
  const OptionsResult parsed = ParseCaptureOptions(args);
  if (!parsed.ok) {
    Report(err, parsed.error);
    return kExitUsage;
  }
  const CaptureOptions& options = parsed.options;
  if (const auto answered = AnswerOnly(options, out)) return *answered;
  frontend::OutputSet outputs(kName, err);
  OutputFile& trace = outputs.Add("--trace", options.tracePath);
  OutputFile& png = outputs.Add("--png", options.pngPath);
  OutputFile& gif = outputs.Add("--gif", options.gifPath);
  if (const auto clash = outputs.Clash("--input", options.inputPath)) {
    Report(err, *clash);
    return kExitUsage;
  }
  Script script;
  if (const auto status = PrepareScript(options, script, err)) return *status;
  if (frontend::StopSignal() != 0) return frontend::ExitStatus(0);  // stopped while it was read

  // Every output is opened before the program starts, so that a path that
  // cannot be written stops the run before it begins.
  if (const int status = outputs.OpenAll(); status != 0) return status;
  std::optional<GifAnimation> animation;
  if (gif.IsOpen()) animation.emplace(gif.Stream(), options.gifFrames, pc::kEgaPalette);
  // An output on standard output keeps it to itself: the console moves aside.
  std::FILE* console = outputs.AnyIsFileOf(1) ? err : out;

  HeadlessFrontEnd frontEnd(options, {}, in, console);
  frontEnd.UseScript(std::move(script.mouse));
  frontEnd.SetScriptEnd(script.end);
  FileTraceSink traceSink(trace);
  if (trace.IsOpen()) {
    frontEnd.SetTraceSink(&traceSink);
    frontEnd.WatchTrace(&trace);
  }
  frontEnd.SetCapture(png.IsOpen());
  if (animation) {
    frontEnd.SetAnimation(&*animation);
    frontEnd.WatchAnimation(&gif);
  }
  int programCode = 0;
  try {
    programCode = RunProgram(frontEnd);
  } catch (const ScriptError& e) {
    std::fflush(console);
    Report(err, e.what());
    return kExitUsage;  // the outputs go with their files
  }
  const frontend::WritingOutputs writing;
  std::fflush(console);
  if (const std::string reason = frontEnd.StartupEnd(programCode); !reason.empty()) {
    Report(err, reason);
  }
  SetWriters(outputs, frontEnd, animation, options.gifFrames);
  // An output that could not be written is told first, whatever ended the
  // run; then a stop signal, recorded or real, as the signal itself would.
  if (!outputs.WriteAll()) return kExitOutputFailed;
  if (frontEnd.ScriptSignal() != 0) return 128 + frontEnd.ScriptSignal();
  return frontend::ExitStatus(programCode);
}

}  // namespace headless
