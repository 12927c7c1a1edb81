/*
 * Takes the command line to an exit status for a run without a window. RunCapture parses the
 * options, reads the whole mouse script, opens the wanted trace, PNG and GIF files, and runs the
 * program on a HeadlessFrontEnd that feeds them. Afterwards each file is committed, or abandoned
 * with a message on err. FinishGif does this for the animation, which needs its closing part
 * written before the commit.
 */
#include "frontend/headless/capture.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "app/program.h"
#include "frontend/common/message_text.h"
#include "frontend/common/output_file.h"
#include "frontend/common/picture.h"
#include "frontend/headless/capture_options.h"
#include "frontend/headless/gif_animation.h"
#include "frontend/headless/headless_front_end.h"
#include "frontend/headless/mouse_script.h"
#include "pc/graph.h"
#include "pc/trace.h"

namespace headless {
namespace {

using frontend::OutputFile;
using frontend::Printable;

constexpr const char* kName = "zentorix-capture";

void Report(std::FILE* err, const std::string& message) {
  std::fprintf(err, "%s: %s\n", kName, message.c_str());
}

// Appends to text; after a failed read it may hold part of the file, so it counts only when this
// returns true.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read " + Printable(path) + ": " + std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  char chunk[1 << 14];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  // Taken before fclose, which may change errno; EIO stands in where the library left errno at 0.
  const int readError = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(file);
  if (readError != 0) {
    error = "cannot read " + Printable(path) + ": " + std::strerror(readError);
    return false;
  }
  return true;
}

// Writes the animation's end and puts the file in place; false when that
// failed or the range of frames held no page shown (and says so).
bool FinishGif(OutputFile& file, GifAnimation& animation, uint64_t frames, FrameRange range,
               std::FILE* err) {
  std::string error;
  // Reported but not counted as a failure, so the program's own exit code stands; RunCapture
  // treats a missing closing picture the same way.
  if (frames == 0) {
    file.Abandon();
    Report(err, "--gif: the program ended before its frame loop showed a page; " +
                    Printable(file.Path()) + " not written");
    return true;
  }
  // Pages were shown, but none in the range: with a range from frame 50 and a run of 40 frames,
  // this fails the run.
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
  // Commit abandons the file itself when it fails, so this path needs no Abandon.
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

  std::vector<MouseEvent> script;
  std::optional<frontend::ScriptEnd> scriptEnd;
  if (!options.inputPath.empty()) {
    std::string text;
    std::string error;
    if (!ReadWholeFile(options.inputPath, text, error)) {
      Report(err, "--input: " + error);
      return kExitUsage;
    }
    ScriptResult result = ParseMouseScript(text, options.inputPath);
    if (!result.ok) {
      Report(err, result.error);
      return kExitUsage;
    }
    script = std::move(result.events);
    scriptEnd = result.end;
  }

  // Both files are opened before the program starts, so that a path that
  // cannot be written stops the run before it begins.
  OutputFile trace;
  OutputFile png;
  std::string error;
  // A return from here on destroys the files already opened, and their destructor abandons them: a
  // bad --png path also drops the new trace.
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
  std::optional<GifAnimation> animation;
  // Declared after gif, so the animation is destroyed before the file whose stream it was given.
  if (gif.IsOpen()) animation.emplace(gif.Stream(), options.gifFrames, pc::kEgaPalette);

  HeadlessFrontEnd frontEnd(options, std::move(script), in, out);
  frontend::FileTraceSink traceSink(trace);
  if (trace.IsOpen()) frontEnd.SetTraceSink(&traceSink);
  frontEnd.SetCapture(png.IsOpen());
  if (animation) frontEnd.SetAnimation(&*animation);
  frontEnd.SetScriptEnd(scriptEnd);
  const int programCode = RunProgram(frontEnd);
  // StartGraphicsSystem handed pc a pointer to the local traceSink, which must not stay there once
  // this function returns.
  pc::SetTraceSink(nullptr);
  std::fflush(out);

  // One failed output does not stop the others: each is still finished and reported, and the flag
  // settles the exit status at the end.
  bool outputFailed = false;
  if (trace.IsOpen() && !trace.Commit(error)) {
    Report(err, "--trace: " + error);
    outputFailed = true;
  }
  if (png.IsOpen()) {
    const auto& picture = frontEnd.ClosingPicture();
    if (!picture) {
      png.Abandon();
      Report(err, "--png: the program ended before its frame loop showed a page; " +
                      Printable(options.pngPath) + " not written");
    } else if (!frontend::WritePng(png.Stream(), *picture, pc::kEgaPalette, error)) {
      png.Abandon();
      Report(err, "--png: cannot write " + Printable(options.pngPath) + ": " + error);
      outputFailed = true;
    } else if (!png.Commit(error)) {
      Report(err, "--png: " + error);
      outputFailed = true;
    }
  }
  if (animation && !FinishGif(gif, *animation, frontEnd.Retraces(), options.gifFrames, err)) {
    outputFailed = true;
  }
  // A recorded stop signal ends the run as the signal itself would have.
  if (frontEnd.ScriptSignal() != 0) return 128 + frontEnd.ScriptSignal();
  // A failed output hides the program's own code, but a recorded signal wins over both: signal 15
  // gives 143 even when a file could not be written.
  return outputFailed ? kExitOutputFailed : programCode;
}

}  // namespace headless
