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
