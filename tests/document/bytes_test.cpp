// The page's byte rules against the Qt code that the window and the checker
// read and write document files with: the same text, encoding and bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/bytes.h"
#include "document/document.h"
#include "tests/support/utf16.h"

namespace velmaro {
namespace {

using namespace Qt::StringLiterals;

// UTF-16 code units in one slice of the Qt decoding.
constexpr std::size_t kSliceUnits = tuning::kDecodingSlice / 2;

QByteArray qt(const std::string& s) {
  return QByteArray(s.data(), qsizetype(s.size()));
}

std::string std_(const QByteArray& b) {
  return std::string(b.constData(), std::size_t(b.size()));
}

void expectSameRules(const std::string& input) {
  SCOPED_TRACE(testing::PrintToString(input));
  const document::Decoded q = document::decode(qt(input));
  const bytes::Decoded s = bytes::decode(input);
  EXPECT_EQ(std_(q.text), s.text);
  EXPECT_EQ(q.encoding, s.encoding);
  EXPECT_EQ(q.binary, s.binary);
  EXPECT_EQ(document::lineEndsOf(q.text), bytes::lineEndsOf(s.text));
  EXPECT_EQ(std_(document::withCrLfLineEnds(q.text)), bytes::withCrLfLineEnds(s.text));
  // The same tested in parts of a few bytes, each cut crossed by some case.
  for (qsizetype partSize : {1, 2, 3, 5}) {
    SCOPED_TRACE(partSize);
    const document::Decoded inParts = document::decode(qt(input), partSize);
    EXPECT_EQ(inParts.text, q.text);
    EXPECT_EQ(int(inParts.encoding), int(q.encoding));
    EXPECT_EQ(int(document::lineEndsOf(q.text, partSize)), int(document::lineEndsOf(q.text)));
    EXPECT_EQ(document::withCrLfLineEnds(qt(input), partSize),
              document::withCrLfLineEnds(qt(input)));
  }
  // What a save writes, of the decoded text and of the bytes as they came.
  for (const std::string& text : {s.text, input}) {
    const document::Encoded qe = document::encode(qt(text));
    const bytes::Encoded se = bytes::encode(text);
    EXPECT_EQ(std_(qe.bytes), se.bytes);
    EXPECT_EQ(qe.encoding, se.encoding);
  }
}

TEST(ByteRules, CasesAsTheQtCode) {
  const std::vector<std::string> cases = {
      "",
      "int a = 5;\r\na = a + b;",
      "a\nb\rc\r\nd\n\re\r",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF"
      "int \xC3\xB1 = 1;",
      "\xEF\xBB\xBF\xEF\xBB\xBF"
      "a",
      "\xEF\xBB\xBF\xC3\x28 \xE2\x82",
      "caf\xE9 \x80\x81\x8D\x8F\x90\x9D\x9F\xFF",
      "\xC3",
      "\xC3\x28",
      "\xE2\x82",
      "\xE2\x82x",
      "\xF0\x9F\x98",
      "\xF0\x9F\x98\x80 emoji",
      "\xC0\x80",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "\xF8\x88\x80\x80\x80",
      "\xE0\x80\xAF",
      "\xC3\xA9\xE2\x82\xAC\xC2\x81\xC2\x80",  // é € U+0081 U+0080
      "\xC3\x83\xC2\xA9",                      // "Ã©", whose bytes would read back as "é"
      "\xEF\xBC\x81 \xE3\x80\x80",
      std::string("a\0b\r\n", 5),
      std::string("\xFF\xFEi\0n\0t\0 \0a\0;\0\r\0\n\0", 18),
      std::string("\xFE\xFF\0i\0n\0t\0 \0a\0;\0\r\0\n", 18),
      "\xFF\xFE",
      "\xFE\xFF",
      "\xFF\xFE\xF1",                      // an odd last byte
      "\xFF\xFE\x34\xD8\x1E\xDD\x00\xD8",  // a pair, then a high surrogate at the end
      "\xFE\xFF\xDC\x00\x00"
      "a\xD8\x00\x00"
      "b",                 // a low surrogate alone, a high one alone
      "\xFF\xFE\xFF\xFE",  // a second mark is a character
      "\xFF\xFF\xFE",
      "\xC3\xBF\xC3\xBE",  // "ÿþ", whose Windows-1252 bytes are a UTF-16 mark
      "\xC3\xBE\xC3\xBF"
      "a",  // "þÿa"
  };
  for (const std::string& input : cases) expectSameRules(input);
}

TEST(ByteRules, RandomBytesAsTheQtCode) {
  // Bytes drawn from those that make the rules differ: ASCII, line ends,
  // leads and continuations of each length, and bytes never in UTF-8.
  const std::string pool = std::string("aZ;\r\n\x00", 6) +
                           "\x80\x81\x8D\x9D\xA0\xBF\xC0\xC2\xC3\xDF\xE0\xE2\xED\xEF\xBB\xF0"
                           "\xF4\xF5\xFF\xA9\x82\xAC\x9F\x98\xD8\xDB\xDC\xDF\xFE";
  std::mt19937 random(13);
  for (int round = 0; round < 20000; ++round) {
    const char* const marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "", "", ""};
    std::string input = marks[round % 6];
    const int length = int(random() % 12);
    for (int i = 0; i < length; ++i) input += pool[random() % pool.size()];
    expectSameRules(input);
    if (HasFailure()) return;
  }
}

// Long texts, read many bytes at a time: a lone CR or LF, a CR LF pair, or a
// byte that is not ASCII, at each place of a block and across the blocks'
// ends.
TEST(ByteRules, LongTextsAsTheQtCode) {
  std::string lines;
  while (lines.size() < 200) lines += "a = b;\r\n";
  for (const std::string odd : {"\r", "\n", "\n\r", "\r\n", "\xC3\xB1", "\xC3", "\xFF"}) {
    for (std::size_t at = 0; at < 150; ++at) {
      for (const std::string& text :
           {std::string(at, 'x') + odd + std::string(100, 'y'), lines.substr(0, at) + odd + lines,
            lines.substr(0, at) + odd}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const document::Decoded q = document::decode(qt(text));
        const bytes::Decoded s = bytes::decode(text);
        EXPECT_EQ(std_(q.text), s.text);
        EXPECT_EQ(q.encoding, s.encoding);
        EXPECT_EQ(document::lineEndsOf(qt(text)), bytes::lineEndsOf(text));
        EXPECT_EQ(std_(document::withCrLfLineEnds(qt(text))), bytes::withCrLfLineEnds(text));
      }
    }
  }
}

// A UTF-16 file is its text: a program saved by an editor as "Unicode" reads
// as the same program saved as UTF-8, a surrogate pair is one character even
// where it crosses a slice of the decoding, and what cannot be UTF-16 (a
// surrogate alone, an odd last byte) is one U+FFFD each, never dropped.
TEST(ByteRules, Utf16IsDecodedBehindItsMark) {
  const QString program = u"int a = 5;\r\nString s = \"\U0001D11E\";\r\na = a + 1;\r\n"_s;
  const auto utf16 = [](const QString& text, bool bigEndian) {
    return std_(test::utf16(text, bigEndian));
  };
  const std::string expected = "int a = 5;\r\nString s = \"\xF0\x9D\x84\x9E\";\r\na = a + 1;\r\n";
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    const document::Decoded decoded = document::decode(qt(utf16(program, bigEndian)));
    EXPECT_EQ(std_(decoded.text), expected);
    EXPECT_EQ(decoded.encoding, bigEndian ? bytes::Encoding::Utf16Be : bytes::Encoding::Utf16Le);
    EXPECT_FALSE(decoded.binary);
    EXPECT_EQ(bytes::nameOf(decoded.encoding), bigEndian ? "utf-16be" : "utf-16le");

    const std::string odd = utf16(
                                u"a\xD800"
                                u"b\xDC00"_s,
                                bigEndian) +
                            "c";
    EXPECT_EQ(std_(document::decode(qt(odd)).text),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");

    // A pair across the end of each slice, and one that a slice's end would split.
    for (const std::size_t before : {kSliceUnits - 1, kSliceUnits - 2, kSliceUnits}) {
      const QString big = QString(qsizetype(before), u'x') + u"\U0001D11E;"_s;
      const document::Decoded d = document::decode(qt(utf16(big, bigEndian)));
      EXPECT_EQ(std_(d.text), std::string(before, 'x') + "\xF0\x9D\x84\x9E;");
      EXPECT_EQ(std_(d.text), bytes::decode(utf16(big, bigEndian)).text);
    }
  }
}

// NUL bytes early in a file that is not UTF-16 mark it as binary, whatever
// it decodes as; later ones, and UTF-16's own, do not.
TEST(ByteRules, NulBytesEarlyOnMarkABinaryFile) {
  const struct {
    std::string bytes;
    bool binary;
  } cases[] = {
      {std::string("int a;\0", 7), true},
      {std::string("\xD0\xCF\x11\xE0\0\0", 6), true},  // a word processor's .doc
      {std::string("\xEF\xBB\xBF\0", 4), true},
      {std::string(bytes::kBinaryProbe - 1, 'a') + '\0', true},
      {std::string(bytes::kBinaryProbe, 'a') + '\0', false},
      {std::string("\xFF\xFE"
                   "a\0",
                   4),
       false},
      {std::string("\xFE\xFF\0a", 4), false},
      {"int a;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 16)));
    EXPECT_EQ(document::decode(qt(c.bytes)).binary, c.binary);
    EXPECT_EQ(bytes::decode(c.bytes).binary, c.binary);
  }
}

}  // namespace
}  // namespace velmaro
