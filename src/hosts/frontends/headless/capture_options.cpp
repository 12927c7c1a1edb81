/*
 * Turns zentorix-capture's arguments into a CaptureOptions and builds the text --help shows. One
 * table, kOptions, serves both: ParseCaptureOptions hands it to frontend::ParseOptions, and
 * HelpText draws the option paragraphs from it, so an option and its description are edited in one
 * place. Each entry's apply function checks its value, writes it into the options and returns an
 * empty Result, or returns the message that refuses it. Whether an accepted value makes sense for
 * a run, such as a path that can be written, is left to RunCapture. The rest of the help is fixed
 * text in pieces, some chosen by platform, which HelpText joins in a set order.
 */
#include "hosts/frontends/headless/capture_options.h"

#include <limits>
#include <optional>
#include <string>

#include "hosts/shared/session/mouse_script.h"
#include "pc/screen.h"

namespace headless {
namespace {

using frontend::Expected;
using frontend::OptionValue;
using frontend::ParseDecimal;
using Result = std::optional<std::string>;

// One to four hex digits, with or without a leading 0x.
std::optional<uint16_t> ParseHexWord(std::string_view text) {
  // The prefix goes only when something follows it. A bare "0x" keeps both characters and is then
  // refused in the loop, because x is no hex digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  // The length is checked once the prefix is gone, so "0xFFFF" passes and "12345" does not. Four
  // digits reach at most FFFF, which is why the sum below needs no overflow check.
  if (text.empty() || text.size() > 4) return std::nullopt;
  uint16_t value = 0;
  for (const char ch : text) {
    int digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      // Adding 10 gives a letter its value, and upper and lower case agree: 'b' and 'B' are both
      // 11.
      digit = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else {
      // One bad character refuses the whole word, so a sign, a space or a second prefix is an
      // error and no part of the number is used.
      return std::nullopt;
    }
    // Digits arrive with the highest first: "1F" gives 1, then 1 * 16 + 15 = 31. The sum is worked
    // out as an int, hence the cast back to 16 bits.
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  // Zero is a valid answer, distinct from the empty optional that means bad text, so callers must
  // test the optional and not the number.
  return value;
}

// The largest frame number --frames and --gif-frames accept, taken from the mouse script's own
// limit so that a frame a script can name can also be given as an option.
constexpr uint64_t kMaxFrames = frontend::kScriptMaxFrame;
// The refusal message for --frames spells the limit out as text. If the script's limit changes,
// the build stops here until that message is changed too.
static_assert(kMaxFrames == std::numeric_limits<int64_t>::max(), "--frames says 2^63-1");
// Fits 32 bits, so the cast to uint32_t where --mouse-reset-answer stores its number loses
// nothing.
constexpr uint64_t kMaxResetNumber = std::numeric_limits<int32_t>::max();
// Fits int16_t, the type --adapter casts its code to. The message there says 32767 in words and
// has to follow a change of this limit.
constexpr uint64_t kMaxDriverCode = std::numeric_limits<int16_t>::max();

// FIRST-LAST, FIRST- (to the end) or N (that frame alone).
std::optional<FrameRange> ParseFrameRange(std::string_view text) {
  // With no dash, find gives npos, and substr(0, npos) is the whole text, so the next line reads
  // the first number the same way in all three forms.
  const size_t dash = text.find('-');
  const auto first = ParseDecimal(text.substr(0, dash), 1, kMaxFrames);
  if (!first) return std::nullopt;
  // A lone N becomes a range whose ends are equal: "7" gives 7 to 7.
  if (dash == std::string_view::npos) return FrameRange{*first, *first};
  // A dash as the last character leaves the range open: "5-" gives 5 to UINT64_MAX. That end lies
  // above kMaxFrames, so no LAST that can be typed equals it.
  if (dash + 1 == text.size()) return FrameRange{*first, UINT64_MAX};
  // The first frame serves as the lower limit for the last, which refuses a backward range without
  // a check of its own: in "5-3" the 3 is below the minimum of 5, while "5-5" is accepted.
  const auto last = ParseDecimal(text.substr(dash + 1), *first, kMaxFrames);
  if (!last) return std::nullopt;
  return FrameRange{*first, *last};
}

// zentorix-capture's options: what each sets, its --help paragraph, and what
// it cannot be used with.
const frontend::Option<CaptureOptions> kOptions[] = {
    {.name = "--frames",
     .value = OptionValue::kRequired,
     .valueName = "N",
     .help = "A key is pressed during frame N, so the program ends after frame N's page "
             "flip (default: the script's end line, or 1). "
             "All three mouse buttons read at the end of a frame still end it earlier. "
             "It wins over the script's end line.",
     .apply = [](std::string_view name, std::string_view value, CaptureOptions& o) -> Result {
       // Frames count from 1, so 0 is refused; a run of no frames cannot be asked for.
       const auto frames = ParseDecimal(value, 1, kMaxFrames);
       if (!frames) return Expected(name, "a frame count from 1 to 2^63-1", value);
       // A frame count set here also keeps RunCapture from looking for the script's end line. The
       // script is then not read through beforehand, and its recorded end is never handed to the
       // front end; that is how this option wins over the line.
       o.frames = *frames;
       return {};
     },
     .heading = "Options"},
    {.name = "--input",
     .value = OptionValue::kRequired,
     .valueName = "FILE",
     .help = "Mouse script, see below. "
             "Without one the mouse rests at the driver's position with no button held.",
     .apply = [](std::string_view, std::string_view value, CaptureOptions& o) -> Result {
       // Only the name is kept here. RunCapture opens the script later, and only where this path
       // is not empty, after checking that none of the outputs clashes with it.
       o.inputPath = value;
       return {};
     }},
    {.name = "--trace",
     .value = OptionValue::kRequired,
     .valueName = "FILE",
     .help = "Write the call trace: one line per graphics call and per word written to a "
             "port, in call order.",
     .apply = [](std::string_view, std::string_view value, CaptureOptions& o) -> Result {
       // The path alone turns the trace on: RunCapture gives it to the output set, and connects
       // the trace sink only if that output was opened.
       o.tracePath = value;
       return {};
     }},
    {.name = "--png",
     .value = OptionValue::kRequired,
     .valueName = "FILE",
     .help = "Write the page on display when the frame loop ends as a 640x350 8-bit RGB PNG "
             "in the default EGA palette (1280x350 with two eyes' images side by side: "
             "--view). "
             "If the program ends before its frame loop, no file is written.",
     .apply = [](std::string_view, std::string_view value, CaptureOptions& o) -> Result {
       // RunCapture asks the front end to capture the closing picture only when this output is
       // open, so a run without --png does not ask for it.
       o.pngPath = value;
       return {};
     }},
    {.name = "--gif",
     .value = OptionValue::kRequired,
     .valueName = "FILE",
     .help = "Write the pages shown, from the first retrace to the end, as a looping "
             "animated GIF in the 16 palette colours. "
             "It keeps every other page, each shown 2 or 3 hundredths of a second, the "
             "program's 70 pages a second as browsers play it; the last page shown ends it."
#ifdef _WIN32
             " Not in the Windows build, which has no GIF encoder: there --gif is refused as "
             "a usage error."
#endif
     ,
     .apply = [](std::string_view name, std::string_view value, CaptureOptions& o) -> Result {
#ifdef _WIN32
       (void)o;
       (void)value;
       // The option stays in the table on Windows so that it is refused with its reason, and not
       // as an unknown name. The name is made a std::string first because a string_view cannot be
       // joined to a literal with +.
       return std::string(name) +
              ": not available in the Windows build (there is no GIF "
              "encoder to link)";
#else
       (void)name;
       // An opened GIF output is what makes RunCapture create the animation; the range from
       // --gif-frames goes to it at the same time.
       o.gifPath = value;
       return {};
#endif
     }},
    {.name = "--gif-frames",
     .value = OptionValue::kRequired,
     .valueName = "FIRST-LAST",
     .help = "Only the pages of frames FIRST to LAST (counting from 1; FIRST- to the end, "
             "N that frame alone). "
             "A range the run did not reach writes no file and exits 3.",
     .apply = [](std::string_view name, std::string_view value, CaptureOptions& o) -> Result {
       // Only the form of the range is judged here. Whether the run reaches it is known at the
       // end, when FinishGif finds the animation empty and reports the file as not written.
       const auto range = ParseFrameRange(value);
       if (!range) {
         return Expected(name, "FIRST-LAST, FIRST- or N, frames from 1, LAST >= FIRST", value);
       }
       o.gifFrames = *range;
       return {};
     },
     .needs = "--gif"},
    {.name = "--view",
     .value = OptionValue::kRequired,
     .valueName = "NAME",
     .help = "How --png and --gif show the stereo pair: anaglyph (the page as it is, red "
             "for the left eye and green for the right; the default), left or right (one "
             "eye's image alone), side-by-side (left | right, twice as wide), "
             "side-by-side-half (each squeezed to half the width, as 3D televisions take "
             "it), cross-eye (right | left) or wiggle (each eye for 10 retraces in turn). "
             "An eye's image is what that eye's calls drew, in white. "
             "The trace is the same in every view.",
     .apply = [](std::string_view name, std::string_view value, CaptureOptions& o) -> Result {
       const auto view = frontend::ParseStereoView(value);
       // The message takes the names from frontend::StereoViewNames, but the help paragraph above
       // lists them by hand, so a new view needs that text changed as well.
       if (!view) return Expected(name, frontend::StereoViewNames(", "), value);
       o.view = *view;
       return {};
     }},
    {.name = "--help",
     .help = "Show this text and exit.",
     .apply = [](std::string_view, std::string_view, CaptureOptions& o) -> Result {
       // Only a flag is set, and the text is written after the whole line has been parsed. A
       // mistake in another argument is therefore reported in place of the help.
       o.help = true;
       return {};
     },
     .shortName = "-h"},
    {.name = "--version",
     .help = "Show the program's name and version and exit.",
     .apply = [](std::string_view, std::string_view, CaptureOptions& o) -> Result {
       // With --help also given, the help wins, since AnswerOnly looks at that flag first.
       o.version = true;
       return {};
     }},
    {.name = "--no-mouse",
     .value = OptionValue::kOptional,
     .valueName = "HOW",
     .help = "No mouse driver. "
             "HOW is how the interrupt 33h vector looks: segment0 (segment word 0; the "
             "default), offset0 (offset word 0) or iret (points at an IRET).",
     .apply = [](std::string_view name, std::string_view value, CaptureOptions& o) -> Result {
       // Set for every HOW, before the value is looked at. A refused value leaves it changed,
       // which does no harm, as RunCapture returns on a parse error without using the options.
       o.mouseInstalled = false;
       // The value is optional, and an empty one selects the same vector as segment0.
       if (value.empty() || value == "segment0") {
         o.noMouse = pc::NoMouseDriver::kSegmentZero;
       } else if (value == "offset0") {
         o.noMouse = pc::NoMouseDriver::kOffsetZero;
       } else if (value == "iret") {
         o.noMouse = pc::NoMouseDriver::kIret;
       } else {
         return Expected(name, "segment0, offset0 or iret", value);
       }
       return {};
     },
     .heading = "Failure paths (each start-up check of the program can be made to fail)"},
    {.name = "--mouse-reset-answer",
     .value = OptionValue::kRequired,
     .valueName = "HEX[,FROM]",
     .help = "The driver answers the reset (function 0) with the hex word HEX instead of "
             "FFFF, from its FROM-th reset on (default 1, every reset). "
             "0 fails the mouse module's start-up; 0,2 passes it and fails the main "
             "procedure's own reset.",
     .apply = [](std::string_view name, std::string_view value, CaptureOptions& o) -> Result {
       // As with a frame range, a missing comma gives npos and the first part is then the whole
       // value, so "0" and "0,2" share this path.
       const size_t comma = value.find(',');
       const auto answer = ParseHexWord(value.substr(0, comma));
       // Starts as 1, a present value, so that leaving FROM out counts as valid, while a FROM that
       // cannot be read empties it and is caught by the check below.
       std::optional<uint64_t> from = 1;
       if (comma != std::string_view::npos) {
         from = ParseDecimal(value.substr(comma + 1), 1, kMaxResetNumber);
       }
       // Both parts are judged before either is stored. For "0,2" the answer is 0 and the number
       // 2: the first reset is answered normally, the second and later ones with 0.
       if (!answer || !from) {
         return Expected(name, "HEX[,FROM]: a hex word and a reset number of 1 or more", value);
       }
       o.resetAnswer = *answer;
       o.resetAnswerFrom = static_cast<uint32_t>(*from);
       return {};
     },
     .notWith = {"--no-mouse"}},
    {.name = "--no-display",
     .help = "No adapter: the detecting graphics initialisation fails.",
     .apply = [](std::string_view, std::string_view, CaptureOptions& o) -> Result {
       // Detection then has no adapter to report, which is why --adapter and --no-ega-mode are
       // declared unusable with this option.
       o.adapter.present = false;
       return {};
     }},
    {.name = "--adapter",
     .value = OptionValue::kRequired,
     .valueName = "CODE",
     .help = "The driver code that detection reports (default 9, VGA). "
             "The program accepts 9 and 4 (EGA64); any other, 3 (EGA) included, is refused.",
     .apply = [](std::string_view name, std::string_view value, CaptureOptions& o) -> Result {
       // Any code in range is accepted, even one the program will refuse, because making its
       // start-up check fail is a use of this option. --adapter 3 is a good command line and a
       // failed start-up.
       const auto code = ParseDecimal(value, 1, kMaxDriverCode);
       if (!code) return Expected(name, "a driver code from 1 to 32767", value);
       o.adapter.detectedDriver = static_cast<int16_t>(*code);
       // Driver and mode describe one detection and must change together; setting the driver alone
       // would leave the mode that belonged to the previous one.
       o.adapter.detectedMode = DetectedModeFor(o.adapter.detectedDriver);
       return {};
     },
     .notWith = {"--no-display"}},
    {.name = "--no-ega-mode",
     .help = "The switch to the two-page EGA mode fails.",
     .apply = [](std::string_view, std::string_view, CaptureOptions& o) -> Result {
       // Detection is left as it was, so the program gets past that check and fails at the later
       // one, the mode switch.
       o.adapter.egaModeWorks = false;
       return {};
     },
     .notWith = {"--no-display"}},
};

}  // namespace

// Gives the graphics mode that goes with a detected driver code: 9 gives the VGA mode, 3 and 4
// share the EGA one. Any other code, such as 1, gives 0, so the function has an answer for each
// code --adapter accepts.
int16_t DetectedModeFor(int16_t driver) {
  switch (driver) {
    case pc::kVga: return pc::kVgaHi;
    case pc::kEga:
    case pc::kEga64: return pc::kEgaHi;  // 640x350, the mode number both EGA drivers give it
    default: return 0;
  }
}

// The arguments come without the program's name. Callers must look at ok in the result before
// using its options; on failure RunCapture prints the error and exits with the usage status.
OptionsResult ParseCaptureOptions(std::span<const std::string_view> args) {
  return frontend::ParseOptions<CaptureOptions>(args, kOptions);
}

namespace {

// Raw strings keep their line breaks as typed, so the blank line at the end is what separates this
// piece from the option list that follows it.
constexpr std::string_view kAbout = R"(Usage: zentorix-capture [OPTION]...
Runs the Zentorix demo without a window: the same start-up, frame loop and
exit as zentorix-demo, with the mouse driver fed from a script, the display
kept in memory, retraces simulated with no real waiting, and the console on
standard input and output (on standard error when --trace or --png is
standard output). The wait for Enter after a missing mouse driver reads one
line of standard input; its end counts as Enter. Where the program ends during
start-up without a message of its own, a line on standard error says why.

)";

// The line break right after the opening bracket is part of the text: it sets this paragraph off
// from the last option.
constexpr std::string_view kValues = R"(
Values follow the option as the next argument or after '='. Each option may be
given once, and --help (or --version) with others shows this text (or the
version) if the line is good. "--" ends the options; no argument may follow.

)";

// Stops in the middle of a sentence. The first word of kScriptPipe, in either platform's form,
// completes it, so these pieces must stay next to each other and be edited together.
constexpr std::string_view kMouseScript = R"(Mouse script:
  Text, one event per line: <read> <buttons> <x> <y>, the fields separated by
  spaces or tabs. Blank lines and lines starting with # are ignored; a UTF-8
  byte-order mark at the start is allowed, and UTF-16 with its byte-order
  mark (a Windows editor's "Unicode") is read as the same text; lines end
  in LF or CR LF, and none may be longer than 4096 bytes (in UTF-8, without
  its line end). The script is read as the program asks for the mouse, so it
  may be of any length or come from a pipe, and a bad line stops the run when
  it is
)";
#ifndef _WIN32
// The platform forms are separate constants because a preprocessor line inside a raw string would
// be printed as text, not obeyed.
constexpr std::string_view kScriptPipe =
    R"(  read (without --frames, the script is first read through for its end line;
  a pipe's is kept meanwhile in an unnamed file in the temporary directory,
  at most 256 MiB of it: a longer one needs --frames; TMPDIR set to nothing
  counts as unset). Standard input as the script (/dev/stdin, or any other
  name of it) must be open.
)";
#else
// Begins with the same word as the other form, since it finishes the same sentence, but describes
// a hidden file and the console in place of TMPDIR and /dev/stdin.
constexpr std::string_view kScriptPipe =
    R"(  read (without --frames, the script is first read through for its end line;
  a pipe's is kept meanwhile in a hidden temporary file, at most 256 MiB of
  it: a longer one needs --frames). --input - reads standard input, as in
  "type session.mouse | zentorix-capture.exe --input -"; --input CONIN$
  reads what is typed in the console (Ctrl+Z, then Enter, ends it).
)";
#endif
// The example follows from the read numbers: the line for read 1 is seen at the end of frame 1 and
// acted on in frame 2, and read 2 releases the button again. The 7 is 1 + 2 + 4, all three
// buttons, read at the end of frame 4, so the 10 frames asked for are not reached.
constexpr std::string_view kScriptLines =
    R"(  From the program's <read>-th position read (function 3) on, the driver
  reports <buttons> at (<x>, <y>). Reads count from 0: read 0 is the one
  before the first frame, read F the one at the end of frame F, whose buttons
  frame F+1 acts on. The state holds until the next line.
    <read>     whole number, strictly increasing from line to line
    <buttons>  0..7: 1 left, 2 right, 4 middle, added up when held together
    <x>        0..639
    <y>        0..349
  Example, run with --frames 10: the right button alone at x 90 for frame 2,
  then all three buttons at the end of frame 4, which ends the program there:
    # read buttons x y
    1 2 90 175
    2 0 90 175
    4 7 320 175
  The last line may say how the recorded run ended, so that the script alone
  replays to the same end (zentorix-demo --record writes it). Frames count
  from 1; only blank lines and comments may follow it.
    end key F       a key is pressed during frame F: the same as --frames F
    end buttons F   all three buttons, read at the end of frame F by the
                    script's own events, end the run; failing that, a key
                    pressed during frame F does
)";
#ifndef _WIN32
// The status is a plain sum: 128 + 2 = 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
// RunCapture adds it up the same way from the script's signal.
constexpr std::string_view kScriptSignal =
    R"(    end signal S F  stop signal number S (2 SIGINT, 15 SIGTERM, 1 SIGHUP;
                    no other) arrives during frame F: the run ends after
                    that frame with exit status 128 + S, as the signal
                    itself would
)";
#else
// Uses the same numbers as the other form, so a script's end line means the same exit status on
// both platforms.
constexpr std::string_view kScriptSignal =
    R"(    end signal S F  stop request S (2 Ctrl+C or Ctrl+Break, 1 the console
                    closed, 15 logging off or shutting down; no other)
                    arrives during frame F: the run ends after that frame
                    with exit status 128 + S, as the request itself would
)";
#endif
// Closes the script section for both platforms; its blank line keeps the output section apart.
constexpr std::string_view kScriptLast =
    R"(  No event may come after the end's frame F, and --frames overrides the line.

)";

#ifndef _WIN32
constexpr std::string_view kOutputFiles = R"(Output files:
  --trace, --png and --gif are written to a new file in the same directory (one
  without a name, where the system allows) and put in place of the old one
  only when complete and on the disk, so a failed or killed run leaves no
  partial file behind and the old contents stand until then. Through a
  symbolic link the file it points at is replaced and the link stays. A
  replaced file keeps its mode and owner. A file with several hard links is
  replaced under the name given, and a line says before the run that its
  other names keep the old contents. A file that cannot be replaced whole
  (another user's, or one in a directory this user may not write) is refused
  with exit 2: give /dev/stdout redirected to it to rewrite it in place. A
  device or pipe (such as /dev/stdout) is written directly. A file without
  write permission, or that this user may not write, is refused; so are two
  outputs on one file, and any output on the --input script. One output that
  fails leaves the others as a run without it would write them. A complete
  output that cannot take its name at the end is kept beside it as
  NAME-kept.EXT (-kept-2, ... where taken), and its line says so.

)";
#else
// Names only --trace and --png, because the Windows build refuses --gif.
constexpr std::string_view kOutputFiles = R"(Output files:
  --trace and --png are written to a new, hidden file in the same folder and
  put in place of the old one only when complete, so a failed or killed run
  leaves no partial file behind and the old contents stand until then (the
  new file goes with the run that writes it; should the system itself stop,
  the next run writing that file removes it). A replaced file keeps its
  attributes and permissions; through a link, the file it leads to is
  replaced and the link stays. A device (NUL, CON, CONOUT$) or a pipe is
  written directly, and - is standard output. A read-only file is refused,
  and so is one another program has open (exit status 2; close it there);
  one that another program opens during the run is waited for a few seconds
  at the end, then the new contents are kept beside it as NAME-kept.EXT. Two
  outputs on one file are refused, however spelt or reached (case, trailing
  dots and spaces, short names, links, substituted drives), and so is any
  output on the --input script.

)";
#endif

// Ends with a line break, so that the 128+S entry, which differs by platform, starts on a line of
// its own in the same column.
constexpr std::string_view kExitStatus = R"(Exit status:
  The program's own exit code (0 a normal end, 1 a failed start-up), or:

  2      a usage error, an unreadable or bad mouse script, or an output
         file that cannot be replaced whole; the program does not start, or
         stops at the bad line. The message names the option or the
         script's line.
  3      --trace, --png or --gif could not be written, whatever ended the
         run; no partial file is left, and a line names each output not
         written. A failure while the program runs (a full disk, a
         file-size limit) ends it after the frame once no output is left.
         If the program ends before its frame loop shows a page, no output
         is written (a line says so) and the status is the program's.
  70     an internal failure (such as running out of memory).
)";
#ifndef _WIN32
// Ends without a line break: kExitStatusRest starts with a space and carries on in the same
// paragraph.
constexpr std::string_view kStopStatus =
    R"(  128+S  stop signal S (SIGINT, SIGTERM, SIGHUP) ended the run after its
         frame, or the script's end line recorded one.)";
#else
constexpr std::string_view kStopStatus =
    R"(  128+S  a stop request ended the run after its frame, or the script's
         end line recorded one: 130 Ctrl+C or Ctrl+Break in the console, 129
         its closing, 143 logging off or shutting down.)";
#endif
// Also left open at its end, so that kOtherSignals can add its sentences to the paragraph or, on
// Windows, add nothing.
constexpr std::string_view kExitStatusRest = R"( A wait (for Enter,
         for the script, for a pipe's other end) ends at once or, where it
         is not the runner's own, the process within a second, leaving no
         output behind. Once the outputs are being written they take the
         time they need. A second signal ends the process at once, each
         output left as its old file or its complete new one; one line says
         of each output not yet in place that it was not written, and the
         status is then 3.)";
#ifndef _WIN32
constexpr std::string_view kOtherSignals = R"( Those lines never wait long for a
         standard error that no one reads. Any other signal (SIGALRM, or
         SIGPIPE sent with kill) ends the process as it ends any program,
         the outputs old.)";
#else
// An empty view, defined so that HelpText can join the same list of pieces on both platforms
// without a condition.
constexpr std::string_view kOtherSignals;
#endif
// Starts with the line break that ends the open paragraph before it. The order it states is the
// order of the returns in RunCapture: usage and script errors leave before any output is put in
// place, a failed output is checked next, then the script's signal, and the program's code comes
// last.
constexpr std::string_view kExitStatusEnd = R"(

  Where more than one applies, 2 comes first, then 3, then 128 + S, then the
  program's own code.
)";

}  // namespace

// Returns a view into a string that lives until the program exits, so callers may keep it and need
// not free it.
std::string_view HelpText() {
  // Built on the first call and reused after that. The order of the pieces is part of the text,
  // since several end in mid-sentence or without a line break.
  static const std::string text =
      std::string(kAbout) + frontend::OptionsHelp<CaptureOptions>(kOptions, 20) +
      std::string(kValues) + std::string(kMouseScript) + std::string(kScriptPipe) +
      std::string(kScriptLines) + std::string(kScriptSignal) + std::string(kScriptLast) +
      std::string(kOutputFiles) + std::string(kExitStatus) + std::string(kStopStatus) +
      std::string(kExitStatusRest) + std::string(kOtherSignals) + std::string(kExitStatusEnd);
  return text;
}

}  // namespace headless
