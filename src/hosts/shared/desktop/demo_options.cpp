/*
 * Turns the demo's arguments into a DemoOptions and builds its --help text, both from one table,
 * kOptions. ParseDemoOptions hands the table to ParseOptions; an entry's `apply` then writes its
 * field and returns an empty Result, or the error text if the value is bad. DemoHelpText has
 * OptionsHelp lay out the same table between hand-written passages, some of which differ between
 * Windows and other systems. No window or file is touched here: the result only tells DemoMain and
 * RunDemoWithOutputs what to do.
 */
#include "hosts/shared/desktop/demo_options.h"

#include <string>

namespace frontend {
namespace {

using Result = std::optional<std::string>;

// Nine digits at most, leading zeros counted.
std::optional<int> ParseSide(std::string_view text, int min, int max) {
  // Checked before the number is read, so "000000064" (nine characters) is 64 while "0000000064"
  // is refused although its value is the same. Nine digits are at most 999999999, which fits a
  // 32-bit int whatever `max` is.
  if (text.size() > 9) return std::nullopt;
  // The bounds become unsigned 64-bit here: a negative `min` would turn into a huge one and refuse
  // every number.
  const auto value = ParseDecimal(text, min, max);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// Splits at the first x of either case, so "1280X960" gives 1280 and 960. In "640x480x2" the
// height is left as "480x2", which fails on its letter. Signs and spaces fail in the same way, as
// ParseDecimal takes digits only.
std::optional<Size> ParseSize(std::string_view text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = ParseSide(text.substr(0, x), kMinWindowSide, kMaxWindowSide);
  // With "640x", x + 1 equals the text's length, which substr allows: the height is then empty and
  // is refused, without an exception.
  const auto h = ParseSide(text.substr(x + 1), kMinWindowSide, kMaxWindowSide);
  if (!w || !h) return std::nullopt;
  return Size{*w, *h};
}

// zentorix-demo's options: what each sets, its --help paragraph, and what it
// cannot be used with.
const Option<DemoOptions> kOptions[] = {
    {.name = "--fullscreen",
     .help = "Fill the desktop, the picture in the middle and black around it. "
             "Any key still ends the program.",
     .apply = [](std::string_view, std::string_view, DemoOptions& o) -> Result {
       o.fullscreen = true;
       return {};
     },
     .heading = "Options (they set up the window and the files written, never the program)"},
    {.name = "--size",
     .value = OptionValue::kRequired,
     .valueName = "WxH",
     .help = "The window's first size, such as 1280x960; it can be resized freely. "
             "Each side from 64 to 16384.",
     .apply = [](std::string_view name, std::string_view value, DemoOptions& o) -> Result {
       // The result is stored before it is tested, so a bad value leaves windowSize empty and the
       // message is what stops the run. An empty windowSize otherwise means that no size was asked
       // for.
       o.windowSize = ParseSize(value);
       if (o.windowSize) return {};
       return Expected(name,
                       "WIDTHxHEIGHT, each from " + std::to_string(kMinWindowSide) + " to " +
                           std::to_string(kMaxWindowSide),
                       value);
     },
     .notWith = {"--fullscreen"}},
    {.name = "--scale",
     .value = OptionValue::kRequired,
     .valueName = "N",
     .help = "The window's first size as N times 640x480 (1 to 16).",
     .apply = [](std::string_view name, std::string_view value, DemoOptions& o) -> Result {
       // ParseSide also refuses 0, which would make a window without area, and fractions such as
       // "1.5", whose point is no digit.
       const auto factor = ParseSide(value, 1, kMaxScale);
       if (!factor) {
         return Expected(name, "a whole number from 1 to " + std::to_string(kMaxScale), value);
       }
       // Writes the field that --size writes, hence the notWith below: together, one would
       // silently overwrite the other. From the 640x480 base, 2 gives 1280x960 and the largest
       // factor, 16, gives 10240x7680, still within kMaxWindowSide and far from overflowing an
       // int.
       o.windowSize = Size{kBaseWindow.w * *factor, kBaseWindow.h * *factor};
       return {};
     },
     .notWith = {"--size", "--fullscreen"}},
    {.name = "--square-pixels",
     .help = "Show the page's own 640x350 pixels square, at the largest whole multiple "
             "that fits, nearest neighbour, instead of stretched to 4:3 as a monitor "
             "showed them.",
     .apply = [](std::string_view, std::string_view, DemoOptions& o) -> Result {
       o.squarePixels = true;
       return {};
     }},
    {.name = "--view",
     .value = OptionValue::kRequired,
     .valueName = "NAME",
     .help = "How the window shows the stereo pair: anaglyph (red for the left eye, green "
             "for the right, for red/green glasses; the default), left or right (one eye's "
             "image alone), side-by-side (left | right, for parallel free viewing or a "
             "viewer), side-by-side-half (each squeezed to half the width, as 3D "
             "televisions take it), cross-eye (right | left, for crossed eyes) or wiggle "
             "(each eye in turn, seven changes a second: depth with no glasses at all). "
             "An eye's image is what that eye's calls drew, in white. "
             "Ctrl pressed and released alone in the window shows the next view (no key "
             "for the program). "
             "The program, --record and --screenshot (the page as it is) are the same in "
             "every view.",
     .apply = [](std::string_view name, std::string_view value, DemoOptions& o) -> Result {
       const auto view = ParseStereoView(value);
       // The names in the message come from StereoViewNames, but the help paragraph above spells
       // them out by hand, so a view added or renamed has to be changed there as well. On failure
       // `view` keeps its default.
       if (!view) return Expected(name, StereoViewNames(", "), value);
       o.view = *view;
       return {};
     }},
    {.name = "--record",
     .value = OptionValue::kRequired,
     .valueName = "FILE",
     .help = "Write the session as a mouse script: what the mouse driver answered at each "
             "read, and how and after which frame the program ended. "
             "zentorix-capture --input FILE replays it to the same end, the same last page.",
     .apply = [](std::string_view, std::string_view value, DemoOptions& o) -> Result {
       // Copies the text into a string of its own, so the path does not depend on the argument
       // list. Whether it can be written is found out later, when RunDemoWithOutputs opens the
       // outputs before the window. The path stays empty when the option is not given.
       o.recordPath = value;
       return {};
     }},
    {.name = "--screenshot",
     .value = OptionValue::kRequired,
     .valueName = "FILE",
     .help = "When the program ends, write the page on display as a 640x350 8-bit RGB PNG, "
             "the picture zentorix-capture --png writes.",
     .apply = [](std::string_view, std::string_view value, DemoOptions& o) -> Result {
       o.screenshotPath = value;
       return {};
     }},
    {.name = "--help",
     .help = "Show this text and exit.",
     .apply = [](std::string_view, std::string_view, DemoOptions& o) -> Result {
       // Only a flag: DemoMain prints the text, and only after the whole line has parsed without
       // error, so a bad option beside --help gives the error and exit status 2.
       o.help = true;
       return {};
     },
     .shortName = "-h"},
    {.name = "--version",
     .help = "Show the program's name and version and exit.",
     .apply = [](std::string_view, std::string_view, DemoOptions& o) -> Result {
       // DemoMain tests `help` first, so with both options on the line the help text is shown and
       // not the version.
       o.version = true;
       return {};
     }},
};

// The text starts right behind the opening parenthesis, so the help has no empty first line. It
// ends without a blank line because kStopControls continues the list of controls. Descriptions
// start at column 24, the column DemoHelpText gives to OptionsHelp.
constexpr std::string_view kAbout = R"(Usage: zentorix-demo [OPTION]...
Erste Zentorix-Demo: a wireframe pedestal, a three-link robot arm and a box,
drawn in perspective as a red/green stereo pair (red filter over the left
eye, green over the right) on an emulated PC with a 640x350 16-colour EGA
display, in a window. Without options it opens a window of the largest whole
multiple of 640x480 that fits the desktop.

Controls:
  mouse left/right      turns the first arm link
  mouse up/down         turns the second arm link
  right button alone    the third link takes the first link's direction
  left button held      turns the pedestal and the arm, +5 degrees a frame
  middle button held    turns them back, -5 degrees a frame
  all three buttons     end the program
  any key               ends the program (Shift, Ctrl, Alt, AltGr, Super and
                        the lock keys alone do not), as does closing the window
)";
// How a stop request comes, where the program runs.
#ifndef _WIN32
constexpr std::string_view kStopControls =
    R"(  SIGINT, SIGTERM,      end it after the frame, exit status 128 + the signal
  SIGHUP

)";
#else
// Has to keep the form of its counterpart above: rows that continue the controls at column 24,
// then a blank line before the options. The statuses are 128 plus a signal number: 130 for 2, 129
// for 1 and 143 for 15.
constexpr std::string_view kStopControls =
    R"(  Ctrl+C, Ctrl+Break    in the console it was started from end it after the
                        frame, exit status 130; closing that console, 129;
                        logging off or shutting down, 143

)";
#endif

// The line break after the opening parenthesis makes the blank line that parts this from the
// options. In the example, 1920 / 16384 of a height of 64 would be 7.5, so the shortest side of 64
// takes over. The limits are typed in here and do not follow the constants.
constexpr std::string_view kValues = R"(
The window is never larger than the usable desktop: with --size, --scale or
on a desktop smaller than the default it opens smaller, keeping its shape
as far as a side of 64 allows (--size 16384x64 opens 1920x64 on a desktop
1920 pixels wide, not 1920x7).
Values follow the option as the next argument or after '='. Each option may be
given once, and --help (or --version) with others shows this text (or the
version) if the line is good. "--" ends the options; no argument may follow.
)";

#ifndef _WIN32
// The last sentence describes WriteRecord and WriteScreenshot: without a session end or a closing
// picture they abandon the file and still count as successful, so this case alone does not lead to
// exit status 3.
constexpr std::string_view kOutputFiles = R"(
Output files:
  Written as zentorix-capture writes its outputs: to a new file that takes
  the old one's place only when complete, so a failed or killed run leaves
  no partial file behind and the old contents stand until then. Through a
  symbolic link the file it points at is replaced and the link stays; a
  replaced file keeps its mode and owner. A device or pipe is written
  directly. If the program ends before its frame loop shows a page, neither
  file is written.
)";

#else
// The Windows wording of the same section. Only one of the two is compiled, so a change to
// behaviour that both systems share has to be made in both texts.
constexpr std::string_view kOutputFiles = R"(
Output files:
  Written as zentorix-capture writes its outputs: to a new, hidden file beside
  the old one that takes its place only when complete, so a failed or killed
  run leaves no partial file behind and the old contents stand until then. A
  replaced file keeps its attributes and permissions. A device (NUL, CON) or a
  pipe is written directly. A file another program has open is refused
  before the window opens (exit status 2); one it opens meanwhile is waited
  for a few seconds at the end, then the new contents are kept beside it as
  NAME-kept.EXT and the message says where. If the program ends before its
  frame loop shows a page, neither file is written. Started with no console
  (from Explorer or a shortcut), the program shows its messages in a box.
)";
#endif
#ifndef _WIN32
// The numbers repeat kExitUsage, kExitOutputFailed, kExitWindowLost and the 70 in DemoMain by
// hand, so a changed constant needs a change here too. Status 3 comes before the others after a
// run because RunDemoWithOutputs looks at programStatus only when WriteAll has succeeded.
constexpr std::string_view kExitStatus = R"(
Exit status:
  0    a normal end (a key, closing the window, all three buttons)
  1    no mouse (no window system), or the graphics could not start. A
       window system that has not started within 10 s (a display that took
       the connection and does not answer), or whose connection is lost
       while it starts or while the window opens, ends the run so too, with
       a line that says why and one for each file not written.
  2    a bad option or value, or a file that cannot be replaced whole
       (another user's, or in a folder this user may not write); no window
       opens. The message names the option.
  3    --record or --screenshot could not be written, whatever ended the run;
       no partial file is left, and a line names each file not written. A
       complete file that cannot take its name is kept beside it as
       NAME-kept.EXT, and the line says where. A file with hard links is
       replaced under the name given; a line says that its other names
       keep the old contents.
  4    the window went away from outside (its X server ended, or the window was
       destroyed): the session ended as if the window had been closed, and
       --record and --screenshot were written. 3, and then a signal's status,
       come before it.
  70   an internal failure (such as running out of memory)
  128+N  ended by signal N (SIGHUP 1, SIGINT 2, SIGTERM 15); a second signal
         ends it at once, each file its old one or its complete new one, and
         one line says of each file not yet in place that it was not written:
         the status is then 3. Those lines never wait long for a standard
         error that no one reads. Any other signal (SIGALRM, SIGPIPE sent
         with kill) ends it as it ends any program, the files their old ones.
)";
#else
// Repeats the constants by hand as the text above does. The percent signs are plain text: DemoMain
// passes the help to WriteText as a string view, not as a format.
constexpr std::string_view kExitStatus = R"(
Exit status:
  0    a normal end (a key, closing the window, all three buttons)
  1    no mouse (no window system), or the graphics could not start
  2    a bad option or value; no window opens. The message names the option.
  3    --record or --screenshot could not be written, whatever ended the run;
       no partial file is left
  70   an internal failure (such as running out of memory)
  130  Ctrl+C or Ctrl+Break in the console; 129 the console closed; 143 logging
       off or shutting down. The run ends after the frame and the files are
       written; while they are, a second request ends it at once, each file
       its old one or its complete new one.
  A program for the desktop, it does not hold the command prompt: there
  'start /wait zentorix-demo.exe ...' and then 'echo %ERRORLEVEL%' show the
  status (in PowerShell, Start-Process -Wait -PassThru).
)";
#endif

}  // namespace

// Bad input comes back as a result whose `ok` is false, with the message in `error`; DemoMain
// reads `options` only when `ok` is true. For example, "--scale 17" ends in the message of that
// entry's `apply`, and "--scale 2 --fullscreen" meets its notWith list.
DemoOptionsResult ParseDemoOptions(std::span<const std::string_view> args) {
  // Two outputs on one file are refused as the runner refuses them, once the
  // names are looked at (RunDemoWithOutputs): a device such as /dev/null may
  // take both.
  return ParseOptions<DemoOptions>(args, kOptions);
}

// The text is put together on the first call and kept in a static, because the returned view needs
// characters that outlive the call. Later calls return the same text.
std::string_view DemoHelpText() {
  // The order matters, as the passages bring their own line breaks: kStopControls has to follow
  // kAbout directly, and the sections after the options each open with a blank line.
  static const std::string text = std::string(kAbout) + std::string(kStopControls) +
                                  OptionsHelp<DemoOptions>(kOptions, 24) + std::string(kValues) +
                                  std::string(kOutputFiles) + std::string(kExitStatus);
  return text;
}

}  // namespace frontend
