#include "hosts/shared/options/message_text.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// What reaches a terminal or the page's panel is valid UTF-8 without control
// characters: every other byte is shown as \xHH.
TEST(Printable, KeepsPrintableUtf8AndEscapesEveryOtherByte) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"plain.mouse", "plain.mouse"},
      {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {std::string_view("a\0b", 3), "a\\x00b"},
      {"tab\tcr\r\x1B[31m\x7F", "tab\\x09cr\\x0D\\x1B[31m\\x7F"},
      {"\xFF\xFE", "\\xFF\\xFE"},                               // bytes of no character
      {"\xC3", "\\xC3"},                                        // a sequence cut short
      {"\xC3(", "\\xC3("},                                      // a lead without its continuation
      {"\x80", "\\x80"},                                        // a continuation alone
      {"\xC0\xAF \xE0\x80\xAF", "\\xC0\\xAF \\xE0\\x80\\xAF"},  // overlong forms
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                      // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},             // past U+10FFFF
      {"\xC2\x85\xC2\xA0", "\\xC2\\x85\xC2\xA0"},               // C1 NEL escaped, NBSP kept
  };
  for (const auto& c : cases) EXPECT_EQ(frontend::Printable(c.text), c.shown) << c.shown;
}

// What cannot be seen, or reorders the text around it, is named by its code
// point: a stray byte-order mark no longer makes '0' of '\uFEFF0'.
TEST(Printable, NamesInvisibleAndReorderingCharacters) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "0",
       "\\uFEFF0"},  // byte-order mark
      {"a\xE2\x80\xAE"
       "cba",
       "a\\u202Ecba"},  // right-to-left override
      {"1\xE2\x80\x8B"
       "2",
       "1\\u200B2"},                                     // zero-width space
      {"one\xE2\x80\xA8two", "one\\u2028two"},           // line separator
      {"\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},  // isolates
      {"\xEF\xBF\xBF", "\\uFFFF"},                       // a noncharacter
      {"\xF3\xA0\x80\x81", "\\U000E0001"},               // a language tag
      {"\xC2\xAD", "\\u00AD"},                           // soft hyphen
      // Visible characters stay as they are, the joiners' neighbours too.
      {"\xC3\xA9\xE2\x80\x8D\xC3\xA9", "\xC3\xA9\\u200D\xC3\xA9"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // the replacement character
  };
  for (const auto& c : cases) EXPECT_EQ(frontend::Printable(c.text), c.shown) << c.shown;
}

TEST(Printable, LongTextLosesItsMiddleBetweenCharactersAndKeepsItsEnd) {
  EXPECT_EQ(frontend::Printable(std::string(80, 'a')), std::string(80, 'a'));
  EXPECT_EQ(frontend::Printable(std::string(60, 'a') + std::string(40, 'b')),
            std::string(40, 'a') + "..." + std::string(40, 'b'));
  // A path keeps its file's name whole, from its last separator.
  const std::string folders = "C:\\" + std::string(200, 'd');
  EXPECT_EQ(frontend::Printable(folders + "\\session.mouse"),
            "C:\\" + std::string(63, 'd') + "...\\session.mouse");
  EXPECT_EQ(frontend::Printable("/" + std::string(200, 'd') + "/k.out"),
            "/" + std::string(73, 'd') + ".../k.out");
  // A name too long to keep whole keeps its last 40 bytes.
  EXPECT_EQ(frontend::Printable("/x/" + std::string(100, 'n')),
            "/x/" + std::string(37, 'n') + "..." + std::string(40, 'n'));
  // A character that starts within the shown head is shown whole; the end
  // starts at a character.
  const std::string text = std::string(39, 'a') + "\xE2\x82\xAC" + std::string(20, 'b') +
                           "\xE2\x82\xAC" + std::string(38, 'c');
  EXPECT_EQ(frontend::Printable(text),
            std::string(39, 'a') + "\xE2\x82\xAC..." + std::string(38, 'c'));
}

TEST(InternalFailureText, OutOfMemorySaysSoAndOtherFailuresKeepTheirWords) {
  EXPECT_EQ(frontend::InternalFailureText(std::bad_alloc()),
            "out of memory; the run was abandoned");
  EXPECT_EQ(frontend::InternalFailureText(std::bad_array_new_length()),
            "out of memory; the run was abandoned");
  EXPECT_EQ(frontend::InternalFailureText(std::runtime_error("the table is broken")),
            "the table is broken");
}

}  // namespace
