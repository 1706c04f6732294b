// The number test, the identifier rule, the table operations and the UTF-8
// decoder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/number.h"
#include "common/text.h"
#include "syntax/iden.h"
#include "syntax/table.h"

namespace velmaro {
namespace {

struct Case {
  std::string token;
  bool expected;
};

TEST(NumberTest, WholeTokenMustReadAsANumber) {
  const Case cases[] = {
      {"5", true},      {"10", true},   {"1.5", true},    {".5", true},     {"5.", true},
      {"1e5", true},    {"2E3", true},  {"1e+5", true},   {"1.5E-3", true}, {"007", true},
      {"1.2.3", false}, {"1e", false},  {"e5", false},    {"", false},      {".", false},
      {"+5", false},    {"-5", false},  {" 5", false},    {"5 ", false},    {"0x1F", false},
      {"1,5", false},   {"5\t", false}, {"1e5.0", false}, {".e5", false},   {"a", false},
      {"(", false},     {")", false},   {"=", false},     {"+", false},     {"-", false},
      {"*", false},     {"/", false},   {";", false},     {",", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isNumber(c.token), c.expected) << '"' << c.token << '"';
}

TEST(Iden, LetterThenLettersDigitsAndUnderscores) {
  const Case cases[] = {
      {"", false},     {"x", true},     {"Z", true},     {"9", false},     {"_", false},
      {"x9", true},    {"x_9", true},   {"a_b", true},   {"A1b2", true},   {"9x", false},
      {"_x", false},   {"Suma", true},  {"SUMA", true},  {"suma", true},   {"a-b", false},
      {"año", false},  {"x[1]", false}, {"x.y", false},  {"a=b", false},   {"a b", false},
      {"a\tb", false}, {"[x", false},   {"\\x", false},  {"]x", false},    {"^x", false},
      {"`x", false},   {"int", true},   {"float", true}, {"String", true}, {"x@", false},
      {"ñ", false},    {"x'", false},
  };
  for (const Case& c : cases) EXPECT_EQ(iden(c.token), c.expected) << '"' << c.token << '"';
  for (char digit = '0'; digit <= '9'; ++digit) EXPECT_TRUE(iden(std::string("a") + digit));
}

TEST(Table, KeepsEveryEntryInTheOrderAppendedAndEmptiesOnClear) {
  Table table;
  EXPECT_EQ(table.count(), 0u);
  for (const char* entry : {"a", " ", "", "a"}) table.append(entry);
  EXPECT_EQ(table.count(), 4u);
  EXPECT_EQ(table.entries(), (std::vector<std::string>{"a", " ", "", "a"}));
  table.clear();
  EXPECT_EQ(table.count(), 0u);
  table.append("b");
  EXPECT_EQ(table.entries(), (std::vector<std::string>{"b"}));
}

// Each sequence as the first character of its text: the bytes it takes,
// the bits they read as, and whether they are well-formed UTF-8. Whatever
// the bytes, the length taken is that of the lenient rule the analyses
// count characters by.
TEST(Utf8, EachSequenceTakesItsBytesAndReadsAsItsCode) {
  struct Sequence {
    std::string_view bytes;
    std::size_t length;
    char32_t code;
    bool wellFormed;
  };
  const Sequence sequences[] = {
      {"A", 1, 'A', true},
      {std::string_view("\0", 1), 1, 0, true},
      {"\x7F", 1, 0x7F, true},
      {"\xC2\x80", 2, 0x80, true},
      {"\xC3\xB1x", 2, 0xF1, true},
      {"\xDF\xBF", 2, 0x7FF, true},
      {"\xE0\xA0\x80", 3, 0x800, true},
      {"\xE2\x80\xAE", 3, 0x202E, true},
      {"\xED\x9F\xBF", 3, 0xD7FF, true},
      {"\xEE\x80\x80", 3, 0xE000, true},
      {"\xEF\xBF\xBF", 3, 0xFFFF, true},
      {"\xF0\x90\x80\x80", 4, 0x10000, true},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF, true},
      // Overlong forms.
      {"\xC0\x80", 2, 0, false},
      {"\xC1\xBF", 2, 0x7F, false},
      {"\xE0\x9F\xBF", 3, 0x7FF, false},
      {"\xF0\x8F\xBF\xBF", 4, 0xFFFF, false},
      // Surrogates.
      {"\xED\xA0\x80", 3, 0xD800, false},
      {"\xED\xBF\xBF", 3, 0xDFFF, false},
      // Past U+10FFFF, and leads that only announce such code points.
      {"\xF4\x90\x80\x80", 4, 0x110000, false},
      {"\xF7\xBF\xBF\xBF", 4, 0x1FFFFF, false},
      // Cut short by the end or by a byte that continues nothing: read as a
      // shorter sequence, a lead alone as the byte itself.
      {"\xC3", 1, 0xC3, false},
      {"\xE2\x80", 2, 0x80, false},
      {"\xE2\x80x", 2, 0x80, false},
      {"\xF0\x90\x80", 3, 0x10000 >> 6, false},
      {"\xF2\x80", 2, 0x480, false},
      {"\xC3\xC3\xB1", 1, 0xC3, false},
      // Bytes that start nothing: alone, whatever follows.
      {"\x80", 1, 0x80, false},
      {"\xBF\xBF", 1, 0xBF, false},
      {"\xF8\x88\x80\x80\x80", 1, 0xF8, false},
      {"\xFF", 1, 0xFF, false},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(testing::PrintToString(std::string(s.bytes)));
    const Utf8Char ch = decodeUtf8(s.bytes, 0);
    EXPECT_EQ(ch.length, s.length);
    EXPECT_EQ(ch.code, s.code);
    EXPECT_EQ(ch.wellFormed, s.wellFormed);
    EXPECT_EQ(charLength(s.bytes, 0), s.length);
    char32_t c = 0;
    EXPECT_EQ(wellFormedLength(s.bytes, 0, c), s.wellFormed ? s.length : 0);
    if (s.wellFormed) {
      EXPECT_EQ(c, s.code);
    }
    // Within a longer text, where nothing may be read past its end.
    const std::string inside = "ab" + std::string(s.bytes);
    EXPECT_EQ(decodeUtf8(inside, 2).length, s.length);
  }
}

}  // namespace
}  // namespace velmaro
