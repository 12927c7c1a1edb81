/*
 * Checks mouse scripts from their text to the samples a program reads. ParseMouseScript takes a
 * whole text and gives either its events and optional end line, or one error and no events.
 * ScriptReader gives the same content item by item, from a text or a descriptor: events, then the
 * end line if there is one, then kFinished. ScriptedMouse plays events by read number, from a list
 * or from a reader, and throws ScriptError when it meets a bad line. Error texts are compared in
 * full, so a change of wording or line counting shows up here.
 */
#include "hosts/shared/session/mouse_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hosts/shared/session/scripted_mouse.h"

namespace headless {
namespace {

using frontend::ScriptedMouse;

using frontend::kScriptMaxLine;
using frontend::ParseMouseScript;
using frontend::ScriptError;
using frontend::ScriptItem;
using frontend::ScriptReader;
using frontend::ScriptResult;

// Runs of spaces and tabs separate fields, and they may also stand before the first field and
// after the last. The CR of a CR LF is not part of the last field.
TEST(HeadlessScript, SkipsBlankAndCommentLinesAndToleratesSpacingAndCrlf) {
  const ScriptResult r = ParseMouseScript(
      "# read buttons x y\n"
      "\n"
      "0 0 320 175\n"
      "   \t\n"
      "  # indented comment\n"
      "\t3\t1  10\t 20  \r\n"
      "18446744073709551615 7 639 349",  // no line end at the end of the text
      "s.txt");
  ASSERT_TRUE(r.ok) << r.error;
  // The members stand in the order of the fields on a line: read, buttons, x, y. The last read
  // number is 2^64 - 1, the largest that 64 unsigned bits hold, so it must be parsed without
  // passing through a signed type.
  const std::vector<frontend::ScriptEvent> expected = {
      {0, 0, 320, 175}, {3, 1, 10, 20}, {18446744073709551615u, 7, 639, 349}};
  EXPECT_EQ(r.events, expected);
}

// A script without events is a success, which callers can tell from a failure by ok, not by the
// empty list.
TEST(HeadlessScript, EmptyTextIsAScriptWithoutEvents) {
  for (const char* text : {"", "\n\n", "# nothing\n"}) {
    const ScriptResult r = ParseMouseScript(text, "s.txt");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.events.empty());
  }
}

// A text that must be refused and the exact error for it. The tests that use it pass "s.txt" as
// the source name, which is why the errors begin with it.
struct BadScript {
  const char* text;
  const char* error;
};

// Line numbers count blank and comment lines too: after "# c\n\n" the bad line is number 3. A #
// starts a comment only as the first thing on a line, so "1 0 0 0 # held" has 6 fields.
TEST(HeadlessScript, EveryBadLineIsRejectedWithItsLineNumberAndNoEvents) {
  // Signs, hexadecimal and fractions are refused as not whole numbers, while digits too large for
  // 64 bits are reported as out of range with the digits as written. Read numbers must rise
  // strictly, so a repeated 5 is refused, and the message names the line of the last event,
  // skipping comments. Unprintable bytes are shown escaped: of "\r\r\n" just one CR belongs to the
  // line end, and the other appears as \x0D in y.
  const BadScript cases[] = {
      {"1 0 0\n", "s.txt:1: expected 4 fields <read> <buttons> <x> <y>, found 3"},
      {"# c\n\n1 0 0 0 0\n", "s.txt:3: expected 4 fields <read> <buttons> <x> <y>, found 5"},
      {"1 0 0 0 # held\n", "s.txt:1: expected 4 fields <read> <buttons> <x> <y>, found 6"},
      {"a 0 0 0\n", "s.txt:1: read: not a whole number: 'a'"},
      {"1 x 0 0\n", "s.txt:1: buttons: not a whole number: 'x'"},
      {"1 0 -1 0\n", "s.txt:1: x: not a whole number: '-1'"},
      {"1 0 0 +5\n", "s.txt:1: y: not a whole number: '+5'"},
      {"0x10 0 0 0\n", "s.txt:1: read: not a whole number: '0x10'"},
      {"1 0 1.5 0\n", "s.txt:1: x: not a whole number: '1.5'"},
      {"1 0 0 0\n2 8 0 0\n", "s.txt:2: buttons 8 out of range 0..7"},
      {"1 0 640 0\n", "s.txt:1: x 640 out of range 0..639"},
      {"1 0 0 350\n", "s.txt:1: y 350 out of range 0..349"},
      {"1 0 99999999999999999999999 0\n", "s.txt:1: x 99999999999999999999999 out of range 0..639"},
      {"18446744073709551616 0 0 0\n",
       "s.txt:1: read 18446744073709551616 out of range 0..18446744073709551615"},
      {"5 0 0 0\n\n5 1 0 0\n", "s.txt:3: read 5 does not come after read 5 of line 1"},
      {"5 0 0 0\n# c\n6 0 0 0\n4 1 0 0\n", "s.txt:4: read 4 does not come after read 6 of line 3"},
      {"1 0 0\x01 0\n", "s.txt:1: x: not a whole number: '0\\x01'"},
      {"1 0 0 0\r\r\n", "s.txt:1: y: not a whole number: '0\\x0D'"},
  };
  for (const BadScript& c : cases) {
    const ScriptResult r = ParseMouseScript(c.text, "s.txt");
    EXPECT_FALSE(r.ok) << c.error;
    EXPECT_EQ(r.error, c.error);
    // Good lines before the bad one are dropped as well: "1 0 0 0\n2 8 0 0\n" gives no event, not
    // one.
    EXPECT_TRUE(r.events.empty()) << c.error;
  }
}

// Ties the functions that write lines to the parser: whatever they write must come back equal.
TEST(HeadlessScript, LinesAreReadBackAsTheyAreWritten) {
  using frontend::ScriptEnd;
  using frontend::ScriptEndKind;
  const std::vector<frontend::ScriptEvent> events = {{0, 0, 1, 2}, {1, 7, 3, 4}};
  const std::string eventLines =
      frontend::ScriptEventLine(events[0]) + frontend::ScriptEventLine(events[1]);
  EXPECT_EQ(eventLines, "0 0 1 2\n1 7 3 4\n");
  // The members are kind, frame and signal, with signal 0 where there is none; in the text "end
  // signal S F" the signal comes before the frame. The first end, at frame 1, equals the last
  // event's read, the lowest frame allowed after it. 9223372036854775807 is 2^63 - 1, the highest
  // frame accepted.
  const ScriptEnd ends[] = {
      {ScriptEndKind::kKey, 1, 0},
      {ScriptEndKind::kButtons, 4, 0},
      {ScriptEndKind::kSignal, 9223372036854775807u, 15},
      {ScriptEndKind::kSignal, 3, 1},
      {ScriptEndKind::kSignal, 5, 2},
  };
  for (const ScriptEnd& end : ends) {
    const std::string line = frontend::ScriptEndLine(end);
    // An event at the end's own frame is the last read the run makes.
    const ScriptResult r = ParseMouseScript(eventLines + line + "# done\n\n", "s");
    ASSERT_TRUE(r.ok) << line << r.error;
    ASSERT_TRUE(r.end.has_value()) << line;
    EXPECT_EQ(*r.end, end) << line;
    EXPECT_EQ(r.events, events) << line;
  }
  // The end line is optional, and it tolerates the same spacing and CR LF as event lines do.
  EXPECT_FALSE(ParseMouseScript("0 0 1 2\n", "s").end.has_value());
  EXPECT_EQ(ParseMouseScript("\t end   key\t7 \r\n", "s").end,
            (ScriptEnd{ScriptEndKind::kKey, 7, 0}));
}

// End frames start at 1, though reads start at 0, and stop at 2^63 - 1, so 9223372036854775808 is
// refused here although it would do as a read number. The signal 18446744073709551617 is 2^64 + 1:
// cut to 64 bits it would become 1, a valid SIGHUP, so the overflow has to be noticed before the
// value is compared. After an end line, even an identical second one is refused, and the message
// gives the line of the first.
TEST(HeadlessScript, BadOrMisplacedEndLineIsRejectedWithItsLineNumber) {
  const BadScript cases[] = {
      {"end\n", "s.txt:1: expected an end line 'end key F', 'end buttons F' or 'end signal S F'"},
      {"end mouse 3\n",
       "s.txt:1: expected an end line 'end key F', 'end buttons F' or 'end signal S F'"},
      {"end key\n", "s.txt:1: expected end key F, found 2 fields"},
      {"end key 3 4\n", "s.txt:1: expected end key F, found 4 fields"},
      {"end signal 15\n", "s.txt:1: expected end signal S F, found 3 fields"},
      {"end key 0\n", "s.txt:1: end frame 0 out of range 1..9223372036854775807"},
      {"end buttons x\n", "s.txt:1: end frame: not a whole number: 'x'"},
      {"end key 9223372036854775808\n",
       "s.txt:1: end frame 9223372036854775808 out of range 1..9223372036854775807"},
      {"end signal 0 3\n",
       "s.txt:1: end signal 0: not a stop signal that a run records "
       "(1 SIGHUP, 2 SIGINT, 15 SIGTERM)"},
      {"end signal 9 3\n",
       "s.txt:1: end signal 9: not a stop signal that a run records "
       "(1 SIGHUP, 2 SIGINT, 15 SIGTERM)"},
      {"end signal 127 3\n",
       "s.txt:1: end signal 127: not a stop signal that a run records "
       "(1 SIGHUP, 2 SIGINT, 15 SIGTERM)"},
      {"end signal 18446744073709551617 3\n",
       "s.txt:1: end signal 18446744073709551617: not a stop signal that a run records "
       "(1 SIGHUP, 2 SIGINT, 15 SIGTERM)"},
      {"end signal SIGINT 3\n", "s.txt:1: end signal: not a whole number: 'SIGINT'"},
      {"# c\n5 0 0 0\nend key 4\n", "s.txt:3: end frame 4 comes before read 5 of line 2"},
      {"end key 4\n\n1 0 0 0\n", "s.txt:3: nothing but comments may follow the end line (line 1)"},
      {"end key 4\nend key 4\n", "s.txt:2: nothing but comments may follow the end line (line 1)"},
  };
  for (const BadScript& c : cases) {
    const ScriptResult r = ParseMouseScript(c.text, "s.txt");
    EXPECT_FALSE(r.ok) << c.error;
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(r.events.empty()) << c.error;
    EXPECT_FALSE(r.end.has_value()) << c.error;
  }
}

TEST(HeadlessScript, ByteOrderMarkIsTakenOnlyAtTheStartOfTheFile) {
  const ScriptResult marked = ParseMouseScript(
      "\xEF\xBB\xBF"
      "1 0 2 3\n",
      "s");
  ASSERT_TRUE(marked.ok) << marked.error;
  EXPECT_EQ(marked.events, (std::vector<frontend::ScriptEvent>{{1, 0, 2, 3}}));
  EXPECT_TRUE(ParseMouseScript("\xEF\xBB\xBF# read buttons x y\n", "s").ok);
  EXPECT_EQ(ParseMouseScript("0 0 0 0\n\xEF\xBB\xBF"
                             "1 0 2 3\n",
                             "s")
                .error,
            "s:2: read: not a whole number: '\\uFEFF1'");
}

// The limit counts the bytes before the line end and holds for comments too. Here "# " and 4094
// letters make exactly 4096 bytes and pass; one more c is refused. The CR of a CR LF is not
// counted, but in "\r\r\n" the first CR is, which makes 4097.
TEST(HeadlessScript, LineLongerThanAnyValidLineIsRefusedWithItsNumber) {
  const std::string longest = "# " + std::string(kScriptMaxLine - 2, 'c');
  EXPECT_TRUE(ParseMouseScript(longest + "\n0 0 0 0\n", "s").ok);
  EXPECT_TRUE(ParseMouseScript("0 0 0 0\n" + longest, "s").ok) << "the last line, without LF";
  EXPECT_EQ(ParseMouseScript("0 0 0 0\n" + longest + "c\n", "s").error,
            "s:2: line longer than 4096 bytes");
  // There is no line end at all here, so the limit must act without waiting for one.
  EXPECT_EQ(ParseMouseScript(std::string(100000, '\0'), "s").error,
            "s:1: line longer than 4096 bytes");
  // A CR LF file's longest line is as long as an LF file's.
  EXPECT_TRUE(ParseMouseScript(longest + "\r\n0 0 0 0\r\n", "s").ok);
  EXPECT_TRUE(ParseMouseScript("0 0 0 0\r\n" + longest + "\r", "s").ok) << "the last line";
  EXPECT_EQ(ParseMouseScript("0 0 0 0\r\n" + longest + "c\r\n", "s").error,
            "s:2: line longer than 4096 bytes");
  EXPECT_EQ(ParseMouseScript(longest + "\r\r\n", "s").error, "s:1: line longer than 4096 bytes");
}

// UTF-16 text with its byte-order mark, as a Windows editor saves
// "Unicode", in either byte order.
std::string Utf16(const std::u16string& text, bool little) {
  // U+FEFF in the byte order of the units that follow, which is how the reader tells the two
  // orders apart.
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    // Splitting by shift and mask keeps the result independent of the byte order of the machine
    // that runs the test.
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

// A UTF-16 script is read as the same characters in UTF-8: its events, its
// end line, its bad lines with their numbers and words.
TEST(HeadlessScript, Utf16ScriptWithItsByteOrderMarkIsRead) {
  for (const bool little : {true, false}) {
    const ScriptResult r =
        ParseMouseScript(Utf16(u"# r\u00E9cord\r\n0 1 10 20\r\nend key 5\r\n", little), "u");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.events, (std::vector<frontend::ScriptEvent>{{0, 1, 10, 20}}));
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(r.end->frame, 5u);
    EXPECT_EQ(ParseMouseScript(Utf16(u"0 0 0 0\n1 0 x\u00E9 3\n", little), "u").error,
              "u:2: x: not a whole number: 'x\xC3\xA9'");
    // Half a surrogate pair, or an odd byte at the end, is U+FFFD.
    EXPECT_EQ(ParseMouseScript(Utf16(u"0 0 0 \xD800\n", little), "u").error,
              "u:1: y: not a whole number: '\xEF\xBF\xBD'");
    EXPECT_EQ(ParseMouseScript(Utf16(u"0 0 0 0\n", little) + "7", "u").error,
              "u:2: expected 4 fields <read> <buttons> <x> <y>, found 1");
  }
  // Read from a file in chunks, a character's halves (here a surrogate
  // pair's) can come in two reads.
  std::u16string text;
  while (text.size() < 32766 - 3 - 100) text += u"# " + std::u16string(97, u'c') + u"\n";
  // Pads with comments so that the surrogate pair begins at unit 32766. With the 2-byte mark its
  // first half fills bytes 65534 and 65535, and its second half starts at 65536, where a read of
  // 64 KiB would end. The loop stops at 32700 units, so this last comment gets 64 letters; the
  // short lines stay well below the line limit.
  text += u"# " + std::u16string(32766 - 2 - text.size(), u'c') + u"\U0001F600\n0 2 30 40\n";
  for (const bool little : {true, false}) {
    const std::string bytes = Utf16(text, little);
    ASSERT_EQ(bytes.substr(65536 - 2, 2), little ? "\x3D\xD8" : "\xD8\x3D") << "the pair's start";
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    // The duplicate made for the reader shares the file offset, so the data must be written out
    // and the offset set back to 0 first.
    std::fflush(file);
    std::rewind(file);
    // The reader gets a duplicate because fclose closes the original descriptor.
    ScriptReader reader(dup(fileno(file)), "file");
    std::fclose(file);
    EXPECT_EQ(reader.Next().event, (frontend::ScriptEvent{0, 2, 30, 40})) << little;
    EXPECT_EQ(reader.Next().kind, ScriptItem::Kind::kFinished);
  }
}

// The script is read no further than the next event: a bad line stops the
// run when the program reaches it, and the reads before it are played.
TEST(HeadlessScript, BadLineIsMetWhenTheReadsReachIt) {
  ScriptedMouse mouse(std::make_unique<ScriptReader>("0 1 10 20\n3 2 30 40\n# c\n9 0 0 x\n", "s"));
  mouse.Prime();
  for (int read = 0; read < 3; ++read) EXPECT_EQ(mouse.Next().buttons, 1) << read;
  EXPECT_THROW(mouse.Next(), ScriptError) << "read 3 looks ahead to line 4";
  try {
    // This mouse is not primed and must meet the error within the same four reads. Without the
    // comment line the bad line is number 3.
    ScriptedMouse again(std::make_unique<ScriptReader>("0 1 10 20\n3 2 30 40\n9 0 0 x\n", "s"));
    for (int read = 0; read < 4; ++read) again.Next();
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "s:3: y: not a whole number: 'x'");
  }
}

// A text is read through to its end line, then again from the start as the
// program goes (as the page plays a file): the same items, line numbers and
// order checks as the first time.
TEST(HeadlessScript, TextIsReadAgainFromTheStartAfterRewind) {
  ScriptReader reader(
      "\xEF\xBB\xBF"
      "0 1 10 20\n3 2 30 40\nend key 5\n",
      "s");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(reader.Next().event, (frontend::ScriptEvent{0, 1, 10, 20})) << pass;
    EXPECT_EQ(reader.Next().event, (frontend::ScriptEvent{3, 2, 30, 40})) << pass;
    EXPECT_EQ(reader.Next().kind, ScriptItem::Kind::kEnd) << pass;
    EXPECT_EQ(reader.Next().kind, ScriptItem::Kind::kFinished) << pass;
    EXPECT_TRUE(reader.Rewind());
  }
  ScriptReader bad("0 0 0 0\n1 9 0 0\n", "b");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(bad.Next().kind, ScriptItem::Kind::kEvent) << pass;
    EXPECT_EQ(bad.Next().error, "b:2: buttons 9 out of range 0..7") << pass;
    EXPECT_TRUE(bad.Rewind());
  }
}

// A script from a pipe, as a FIFO gives it: one line at a time, the last one
// split across two writes.
TEST(HeadlessScript, ScriptFromADescriptorIsReadAsItArrives) {
  // One thread writes and reads, so a reader that waited for a full buffer or for the unfinished
  // third line before giving the first two events would block here for good.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = "0 0 5 6\n2 4 7 8\nend ke";
  ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ScriptReader reader(fds[0], "fifo");
  ScriptItem item = reader.Next();
  EXPECT_EQ(item.kind, ScriptItem::Kind::kEvent);
  EXPECT_EQ(item.event, (frontend::ScriptEvent{0, 0, 5, 6}));
  EXPECT_EQ(reader.Next().event, (frontend::ScriptEvent{2, 4, 7, 8}));
  // Completes "end ke" to "end key 2". Frame 2 equals the last event's read, so the order check
  // accepts it.
  ASSERT_EQ(write(fds[1], "y 2\n", 4), 4);
  // Closing the write end gives the reader its end of input; without it, looking for lines after
  // the end line would wait forever.
  close(fds[1]);
  item = reader.Next();
  EXPECT_EQ(item.kind, ScriptItem::Kind::kEnd);
  EXPECT_EQ(item.end.frame, 2u);
  EXPECT_EQ(reader.Next().kind, ScriptItem::Kind::kFinished);
  EXPECT_FALSE(reader.Rewind()) << "a pipe cannot be read again";
}

TEST(HeadlessScript, FirstBadLineIsTheOneReported) {
  const ScriptResult r = ParseMouseScript("0 0 0 0\n1 9 0 0\n2 0 999 0\n", "dir/m.txt");
  EXPECT_EQ(r.error, "dir/m.txt:2: buttons 9 out of range 0..7");
}

// An event takes effect at the read with its number and holds until the next event's read; the
// last one holds from then on.
TEST(HeadlessScript, MouseRestsWithoutPositionUntilTheFirstEventThenEachHolds) {
  ScriptedMouse mouse({{2, 1, 10, 20}, {3, 2, 30, 40}, {6, 0, 50, 60}});
  struct Expected {
    bool hasPosition;
    uint16_t buttons;
    int x;
    int y;
  };
  // Reads 0 and 1 come before the first event and have no position. Read 2 gets the first event,
  // reads 3 to 5 the second, and reads 6 and 7 the third.
  const Expected reads[] = {
      {false, 0, 0, 0},  {false, 0, 0, 0},  {true, 1, 10, 20}, {true, 2, 30, 40},
      {true, 2, 30, 40}, {true, 2, 30, 40}, {true, 0, 50, 60}, {true, 0, 50, 60},
  };
  for (size_t i = 0; i < std::size(reads); ++i) {
    const pc::MouseSample s = mouse.Next();
    EXPECT_EQ(s.hasPosition, reads[i].hasPosition) << "read " << i;
    EXPECT_EQ(s.buttons, reads[i].buttons) << "read " << i;
    // Without a position, x and y carry no meaning and are not compared.
    if (reads[i].hasPosition) {
      EXPECT_EQ(s.x, reads[i].x) << "read " << i;
      EXPECT_EQ(s.y, reads[i].y) << "read " << i;
    }
  }
  // Reads counts the calls of Next, including those before the first event: 8 here.
  EXPECT_EQ(mouse.Reads(), std::size(reads));
}

// Reads are numbered from 0, so an event at 0 leaves no read without a position.
TEST(HeadlessScript, EventAtReadZeroAppliesToTheFirstRead) {
  ScriptedMouse mouse({{0, 4, 1, 2}});
  const pc::MouseSample s = mouse.Next();
  EXPECT_TRUE(s.hasPosition);
  EXPECT_EQ(s.buttons, 4);
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 2);
}

}  // namespace
}  // namespace headless
