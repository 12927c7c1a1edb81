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
#include "hosts/shared/process/standard_streams.h"
#include "hosts/shared/process/stop_signal.h"
#include "hosts/shared/session/mouse_script.h"
#include "hosts/shared/session/scripted_mouse.h"
#include "pc/screen.h"
#include "pc/trace.h"
#include "program/app/program.h"

namespace headless {
namespace {

using frontend::LostText;
using frontend::OutputFile;
using frontend::Printable;
using frontend::ScriptError;
using frontend::ScriptReader;

constexpr const char* kName = "zentorix-capture";

void Report(std::FILE* err, const std::string& message) {
  frontend::WriteText(err, std::string(kName) + ": " + message + "\n");
}

struct NamedOutput {
  const char* option;
  const std::string& path;
};

// An output that would overwrite another one, or the script being read.
std::optional<std::string> OutputClash(const CaptureOptions& o) {
  const NamedOutput outputs[] = {
      {"--trace", o.tracePath}, {"--png", o.pngPath}, {"--gif", o.gifPath}};
  for (size_t i = 0; i < std::size(outputs); ++i) {
    const NamedOutput& out = outputs[i];
    if (out.path.empty()) continue;
    if (!o.inputPath.empty() && frontend::SameFile(o.inputPath, out.path)) {
      return std::string(out.option) + ": " + Printable(out.path) + " is the --input script";
    }
    for (size_t k = 0; k < i; ++k) {
      if (!outputs[k].path.empty() && frontend::SameFile(outputs[k].path, out.path)) {
        return std::string(out.option) + ": " + Printable(out.path) + " is the same file as " +
               outputs[k].option + " " + Printable(outputs[k].path);
      }
    }
  }
  return std::nullopt;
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

bool WritePicture(OutputFile& png, const HeadlessFrontEnd& frontEnd, std::FILE* err) {
  const auto& picture = frontEnd.ClosingPicture();
  if (!picture) {
    Report(err, frontend::AbandonBeforeFrameLoop(png, "--png"));
    return true;
  }
  std::string error;
  if (!frontend::CommitPng(png, *picture, pc::kEgaPalette, error)) {
    Report(err, "--png: " + error);
    return false;
  }
  return true;
}

// Writes the animation's end and puts the file in place; false when that
// failed or the range of frames held no page shown (and says so).
bool FinishGif(OutputFile& file, GifAnimation& animation, uint64_t frames, FrameRange range,
               std::FILE* err) {
  std::string error;
  if (frames == 0) {
    Report(err, frontend::AbandonBeforeFrameLoop(file, "--gif"));
    return true;
  }
  if (animation.Empty()) {
    file.Abandon();
    Report(err, "--gif: the run ended after frame " + std::to_string(frames) + ", before frame " +
                    std::to_string(range.first) + "; " + Printable(file.Path()) + " not written");
    return false;
  }
  if (!animation.Finish(error)) {
    file.Abandon();
    Report(err, "--gif: cannot write " + Printable(file.Path()) + ": " + error);
    return false;
  }
  if (!file.Commit(error)) {
    Report(err, "--gif: " + error);
    return false;
  }
  return true;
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
  if (options.help) {
    const std::string_view help = HelpText();
    std::fwrite(help.data(), 1, help.size(), out);
    return 0;
  }
  if (options.version) {
    const std::string version = frontend::command_line::VersionText("zentorix-capture");
    std::fwrite(version.data(), 1, version.size(), out);
    return 0;
  }
  if (const auto clash = OutputClash(options)) {
    Report(err, *clash);
    return kExitUsage;
  }

  // A bad first line stops the run before the program starts.
  Script script;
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
  // Stopped while the script was read.
  if (frontend::StopSignal() != 0) return frontend::ExitStatus(0);

  // Both files are opened before the program starts, so that a path that
  // cannot be written stops the run before it begins.
  OutputFile trace;
  OutputFile png;
  std::string error;
  if (!options.tracePath.empty() && !trace.Open(options.tracePath, error)) {
    Report(err, "--trace: " + error);
    return kExitOutputFailed;
  }
  if (!options.pngPath.empty() && !png.Open(options.pngPath, error)) {
    Report(err, "--png: " + error);
    return kExitOutputFailed;
  }
  OutputFile gif;
  if (!options.gifPath.empty() && !gif.Open(options.gifPath, error)) {
    Report(err, "--gif: " + error);
    return kExitOutputFailed;
  }
  // A second stop signal ends the process at once: each output not yet in
  // place then says so.
  for (const auto& [file, option] :
       {std::pair<OutputFile*, const char*>{&trace, "--trace"}, {&png, "--png"}, {&gif, "--gif"}}) {
    if (file->IsOpen()) file->SetLineIfLost(std::string(kName) + ": " + LostText(option, *file));
  }
  std::optional<GifAnimation> animation;
  if (gif.IsOpen()) animation.emplace(gif.Stream(), options.gifFrames, pc::kEgaPalette);
  // An output on standard output keeps it to itself: the console moves aside.
  const bool outputOnStdout = (trace.IsOpen() && trace.IsFileOf(1)) ||
                              (png.IsOpen() && png.IsFileOf(1)) ||
                              (gif.IsOpen() && gif.IsFileOf(1));
  std::FILE* console = outputOnStdout ? err : out;

  HeadlessFrontEnd frontEnd(options, {}, in, console);
  frontEnd.UseScript(std::move(script.mouse));
  frontEnd.SetScriptEnd(script.end);
  frontend::FileTraceSink traceSink(trace);
  if (trace.IsOpen()) {
    frontEnd.SetTraceSink(&traceSink);
    frontEnd.WatchOutput(&trace);
  }
  frontEnd.SetCapture(png.IsOpen());
  if (animation) {
    frontEnd.SetAnimation(&*animation);
    frontEnd.WatchOutput(&gif);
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

  bool outputFailed = false;
  if (trace.IsOpen() && !trace.Commit(error)) {
    Report(err, "--trace: " + error);
    outputFailed = true;
  }
  if (png.IsOpen() && !WritePicture(png, frontEnd, err)) outputFailed = true;
  if (animation && !FinishGif(gif, *animation, frontEnd.Retraces(), options.gifFrames, err)) {
    outputFailed = true;
  }
  // An output that could not be written is told first, whatever ended the
  // run; then a stop signal, recorded or real, as the signal itself would.
  if (outputFailed) return kExitOutputFailed;
  if (frontEnd.ScriptSignal() != 0) return 128 + frontEnd.ScriptSignal();
  return frontend::ExitStatus(programCode);
}

}  // namespace headless
