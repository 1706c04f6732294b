// The alphabet and the lexical check, on whole panes, boxes and outcomes.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lexer/block_scan.h"
#include "lexer/check_range.h"
#include "lexer/lexical_check.h"
#include "run.h"

namespace velmaro {
namespace {

using testing::Box;
using testing::boxes;

const std::vector<Box> kLexicalPrompt(std::size_t paneLines) {
  return {{"Error", "Existen caracteres invalidos en las expresiones", paneLines},
          {"Correccion", "¿Desea depurarlos?", paneLines}};
}

std::string finding(int error, std::string_view character, int line) {
  return " error " + std::to_string(error) + ": " + std::string(character) + "..........Linea " +
         std::to_string(line) + "\r\n";
}

TEST(Alphabet, EightyDistinctSymbolsInTheirOrder) {
  const lexer::Alphabet& a = lexer::kAlphabet;
  EXPECT_EQ(std::set<char>(a.begin(), a.end()).size(), 80u);
  EXPECT_EQ(std::string(a.begin(), a.begin() + 16), "*+,-./0123456789");
  EXPECT_EQ(std::string(a.begin() + 16, a.begin() + 42), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(std::string(a.begin() + 42, a.begin() + 68), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(std::string(a.begin() + 68, a.end()), "=[]_{}()\r ;\"");
}

struct FindingCase {
  std::string name;
  std::string text;
  std::string pane;
};

TEST(LexicalCheck, ReportsEveryForeignCharacterWithItsLine) {
  const FindingCase cases[] = {
      {"one foreign character", "a#b", finding(1, "#", 1)},
      {"third line of an editor text", "a;\r\nb;\r\nc$d", finding(1, "$", 3)},
      {"LF alone is foreign and counts no line", "a\nb\n",
       finding(1, "\n", 1) + finding(2, "\n", 1)},
      {"two in a row, numbered in order", "x##", finding(1, "#", 1) + finding(2, "#", 1)},
      {"tab, apostrophe, accented letters", "\t'ñé",
       finding(1, "\t", 1) + finding(2, "'", 1) + finding(3, "ñ", 1) + finding(4, "é", 1)},
      {"more of the foreign ASCII", "!#$%&:<>?@\\^`|~\x7f",
       [] {
         std::string pane;
         int n = 0;
         for (char c : std::string("!#$%&:<>?@\\^`|~\x7f")) pane += finding(++n, {&c, 1}, 1);
         return pane;
       }()},
      {"a character beyond the BMP is one finding", "a😀b", finding(1, "😀", 1)},
      {"control characters quoted as they are", std::string("a\0b\x1b", 4),
       finding(1, std::string_view("\0", 1), 1) + finding(2, "\x1b", 1)},
  };
  for (const FindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder window;
    const LexicalOutcome outcome = lexicalCheck(c.text, window);
    EXPECT_EQ(window.pane(), c.pane);
    EXPECT_TRUE(window.paneVisible());
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = c.pane.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(outcome.errors, lines);
    EXPECT_EQ(boxes(window), kLexicalPrompt(lines));
    EXPECT_FALSE(outcome.enablesSyntactic);
    EXPECT_TRUE(outcome.showsModify);
    EXPECT_FALSE(window.editorEnabled());
  }
}

TEST(LexicalCheck, CleanTexts) {
  const std::string texts[] = {
      "int a;",
      " \";_[]{}/*+,-.()=0189AZaz",
      "a;\r\nb;\r\n",
      // A lone CR swallows the character after it, whatever it is.
      "a\r#b\r\xc3\xb1",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Recorder window;
    const LexicalOutcome outcome = lexicalCheck(text, window);
    EXPECT_EQ(window.pane(), "Análisis de Léxico Correcto");
    EXPECT_TRUE(window.paneVisible());
    EXPECT_TRUE(boxes(window).empty());
    EXPECT_TRUE(outcome.enablesSyntactic);
    EXPECT_TRUE(outcome.showsModify);
    EXPECT_FALSE(window.editorEnabled());
  }
}

TEST(LexicalCheck, EmptyTextIsRefused) {
  Recorder window;
  window.revealPane();
  const LexicalOutcome outcome = lexicalCheck("", window);
  EXPECT_EQ(window.pane(), "No se pudo efectuar el Analisis Léxico ");
  EXPECT_EQ(boxes(window), (std::vector<Box>{{"Error", "No hay expresiones a evaluar", 0}}));
  EXPECT_FALSE(window.paneVisible());
  EXPECT_TRUE(window.editorEnabled());
  EXPECT_TRUE(window.editorFocused());
  EXPECT_FALSE(outcome.enablesSyntactic);
  EXPECT_FALSE(outcome.showsModify);
}

TEST(LexicalCheck, YesHandsTheEditorBackAndNoLeavesItDisabled) {
  for (bool yes : {true, false}) {
    Recorder window;
    window.answers = {yes};
    lexicalCheck("a#", window);
    EXPECT_EQ(window.editorEnabled(), yes);
    EXPECT_EQ(window.editorFocused(), yes);
  }
}

TEST(LexicalCheck, EveryCheckStartsAfresh) {
  Recorder window;
  lexicalCheck("##", window);
  window.clearDialogs();
  lexicalCheck("##", window);
  EXPECT_EQ(window.pane(), finding(1, "#", 1) + finding(2, "#", 1));
  EXPECT_EQ(boxes(window), kLexicalPrompt(2));
}

TEST(LexicalCheck, LineNumbersHaveNoLimit) {
  std::string text;
  for (int i = 0; i < 70000; ++i) text += "a;\r\n";
  text += "~";
  Recorder window;
  lexicalCheck(text, window);
  EXPECT_EQ(window.pane(), finding(1, "~", 70001));
}

// A big text is checked in parts of a few megabytes at once: the lines of the
// clean parts must add up exactly, whatever stands at the cuts (a CR that
// swallows the character after it, a character of several bytes), and the
// findings must come once each, in order.
TEST(LexicalCheck, BigTextsCheckedInPartsKeepTheirLines) {
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  std::string text;
  std::size_t lines = 1;
  const auto fillTo = [&](std::size_t size) {
    while (text.size() + 12 <= size) {
      text += "int a = 1;\r\n";
      ++lines;
    }
    text.append(size - text.size(), ' ');
  };
  const auto at = [&](std::string_view piece) {
    for (char c : piece) lines += c == '\r';
    text += piece;
  };
  // Swallowed by a CR right before a cut: a foreign byte, a letter of two
  // bytes, and a CR, which counts no line.
  fillTo(4 * kMiB - 1);
  at("\r#");
  fillTo(8 * kMiB - 1);
  at("\r\xC3\xB1");
  fillTo(12 * kMiB - 1);
  at("\r\r");
  --lines;
  fillTo(13 * kMiB);
  std::string expected = finding(1, "\xC3\xB1", int(lines));
  at("\xC3\xB1\r\n");
  expected += finding(2, "~", int(lines));
  at("~");

  Recorder window;
  const LexicalOutcome outcome = lexicalCheck(text, window);
  EXPECT_EQ(outcome.errors, 2u);
  EXPECT_EQ(window.pane(), expected);
}

}  // namespace
}  // namespace velmaro

namespace velmaro::lexer {
namespace {

// The block scan finds the characters and counts the lines of the plain
// check, with the awkward bytes at every place around a block's edges.
TEST(CheckRange, TheBlockScanFindsWhatThePlainCheckFinds) {
  using Found = std::vector<std::pair<std::string, std::size_t>>;
  const auto run = [](auto check, std::string_view text) {
    Found found;
    std::size_t line = 1;
    check(text, 0, text.size(), line, [&](std::string_view c, std::size_t at) {
      found.emplace_back(std::string(c), at);
      return true;
    });
    found.emplace_back("lines", line);
    return found;
  };
  const auto plain = [](auto&&... a) { checkRangePlain(a...); };
  const auto fast = [](auto&&... a) { checkRange(a...); };
  for (std::string_view awkward :
       {"\r\n", "\r#", "\r\r", "\r\xC3\xB1", "\xC3\xB1", "\xE2\x82", "\n", "#\r", "\r"})
    for (std::size_t at = 56; at <= 72; ++at) {
      const std::string text = std::string(at, 'a') + std::string(awkward) + std::string(70, 'b');
      SCOPED_TRACE(::testing::PrintToString(text.substr(at)) + " at " + std::to_string(at));
      EXPECT_EQ(run(fast, text), run(plain, text));
      EXPECT_EQ(run(fast, text.substr(0, at + awkward.size())),
                run(plain, text.substr(0, at + awkward.size())));
    }
}

// The wide scans must see each block exactly as the byte-by-byte one does.
TEST(BlockScan, EveryWayOfScanningSeesTheSameMasks) {
  std::mt19937 random(7);
  const std::string likely = "a;=( )\r\n\r\n\"x'\t#\xc3\xb1\x80\xff\x00Z9_[]{}";
  for (int round = 0; round < 20000; ++round) {
    char block[kBlock];
    for (char& c : block)
      c = round % 2 ? static_cast<char>(random()) : likely[random() % likely.size()];
    const Masks expected = masksPortable(block);
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_EQ(masksSse2(block), expected) << round;
    if (hasAvx2()) {
      ASSERT_EQ(masksAvx2(block), expected) << round;
    }
#endif
  }
}

TEST(BlockScan, CleanRunStopsBeforeTheFirstByteToLookAt) {
  struct Case {
    std::string block;
    lexer::Run run;
  };
  const std::string fine(62, 'a');
  const Case cases[] = {
      {fine + "\r\n", {64, 1}},
      {fine + "a\r", {63, 0}},  // the CR swallows the next block's first byte
      {"ab#" + fine.substr(0, 61), {2, 0}},
      {"a\r\n\rb" + fine.substr(0, 59), {3, 1}},  // a lone CR is looked at closely
      {"a\r\n\n" + fine.substr(0, 60), {3, 1}},   // so is an LF with no CR
      {"\xc3\xb1" + fine, {0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.block.size(), kBlock);
    const lexer::Run run = cleanRun(masksPortable(c.block.data()));
    EXPECT_EQ(run.length, c.run.length) << c.block;
    EXPECT_EQ(run.lines, c.run.lines) << c.block;
  }
}

}  // namespace
}  // namespace velmaro::lexer
