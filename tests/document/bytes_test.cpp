// The page's byte rules against the Qt code that the window and the checker
// read and write document files with: the same text, encoding and bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/bytes.h"
#include "document/document.h"

namespace velmaro {
namespace {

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
  };
  for (const std::string& input : cases) expectSameRules(input);
}

TEST(ByteRules, RandomBytesAsTheQtCode) {
  // Bytes drawn from those that make the rules differ: ASCII, line ends,
  // leads and continuations of each length, and bytes never in UTF-8.
  const std::string pool = std::string("aZ;\r\n\x00", 6) +
                           "\x80\x81\x8D\x9D\xA0\xBF\xC0\xC2\xC3\xDF\xE0\xE2\xED\xEF\xBB\xF0"
                           "\xF4\xF5\xFF\xA9\x82\xAC\x9F\x98";
  std::mt19937 random(13);
  for (int round = 0; round < 20000; ++round) {
    std::string input = round % 4 == 0 ? "\xEF\xBB\xBF" : "";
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

}  // namespace
}  // namespace velmaro
