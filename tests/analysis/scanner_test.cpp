// The token scanner, through the tables that a syntactic run leaves.
#include <gtest/gtest.h>

#include "run.h"
#include "syntax/scanner.h"

namespace velmaro {
namespace {

using testing::entries;
using testing::runSyntactic;
using testing::Strings;
using Lines = std::vector<std::size_t>;

// One row of the scanner table. The rows are filled by position, so the order of the fields
// matters.
struct ScanCase {
  std::string name;
  std::string text;
  // A delimiter ends the token before it and is a token itself, so two delimiters in a row leave
  // an empty token between them: "a = b" gives "a", " ", "", "=", "", " ", "b".
  Strings raw;
  // Runs parallel to `raw`, one line number per token, counted from 1. The empty token that a CR
  // ends still belongs to the line before the CR.
  Lines rawLines;
  // The raw tokens less the spaces and the empty ones, in the same order.
  Strings filtered;
};

// Each row is checked twice: through the raw and filtered tables of a full syntactic run, then
// through `FilteredScanner` on the same text. Both ways must agree on texts and lines.
TEST(Scanner, RawAndFilteredTokensWithTheirLines) {
  const ScanCase cases[] = {
      {"two declarations on two lines",
       "int a = 5;\r\nfloat b;",
       {"int", " ", "a", " ", "", "=", "", " ", "5", ";", "", "float", " ", "b", ";", ""},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2},
       {"int", "a", "=", "5", ";", "float", "b", ";"}},
      {"empty text", "", {""}, {1}, {}},
      {"spaces around =",
       "a = b",
       {"a", " ", "", "=", "", " ", "b"},
       {1, 1, 1, 1, 1, 1, 1},
       {"a", "=", "b"}},
      {"no spaces", "a=b", {"a", "=", "b"}, {1, 1, 1}, {"a", "=", "b"}},
      {"quotes and apostrophes are token text",
       "'x' \"hola mundo\"",
       {"'x'", " ", "\"hola", " ", "mundo\""},
       {1, 1, 1, 1, 1},
       {"'x'", "\"hola", "mundo\""}},
      {"tab and LF stand inside tokens",
       "a\tb c\nd",
       {"a\tb", " ", "c\nd"},
       {1, 1, 1},
       {"a\tb", "c\nd"}},
      {"a lone CR swallows the next character", "a\rb", {"a", ""}, {1, 2}, {"a"}},
      {"a CR swallows a delimiter too", "a\r;b", {"a", "b"}, {1, 2}, {"a", "b"}},
      {"a text ending with CR LF", "a;\r\n", {"a", ";", "", ""}, {1, 1, 1, 2}, {"a", ";"}},
      {"a lone CR at the end ends no further token", "a\r", {"a"}, {1}, {"a"}},
      {"a CR swallows a whole multi-byte character",
       "a\r\xc3\xb1"
       "b",
       {"a", "b"},
       {1, 2},
       {"a", "b"}},
      // With line ends kept, a CR alone swallows the "ñ" after it, both of its
      // bytes: the next declaration starts right after.
      {"a CR swallows a multi-byte character before a keyword",
       "int a;\r\xc3\xb1int b;",
       {"int", " ", "a", ";", "", "int", " ", "b", ";", ""},
       {1, 1, 1, 1, 1, 2, 2, 2, 2, 2},
       {"int", "a", ";", "int", "b", ";"}},
      {"every delimiter",
       "a;b+c-d*e/f(g)h=i,j k",
       {"a", ";", "b", "+", "c", "-", "d", "*", "e", "/", "f",
        "(", "g", ")", "h", "=", "i", ",", "j", " ", "k"},
       Lines(21, 1),
       {"a", ";", "b", "+", "c", "-", "d", "*", "e", "/",
        "f", "(", "g", ")", "h", "=", "i", ",", "j", "k"}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = runSyntactic(c.text);
    EXPECT_EQ(entries(run.tables.rawTokens), c.raw);
    EXPECT_EQ(run.tables.rawLines, c.rawLines);
    EXPECT_EQ(entries(run.tables.tokens), c.filtered);
    // The loop and the walk read the filtered tokens straight from the text.
    Strings streamed;
    Lines streamedLines;
    FilteredScanner scanner(c.text);
    // `next` fills `token` and returns false once the text has no more, so the loop needs no step
    // of its own.
    for (Token token; scanner.next(token);) {
      streamed.emplace_back(token.text);
      streamedLines.push_back(token.line);
    }
    EXPECT_EQ(streamed, c.filtered);
    // The rows hold no lines for the filtered tokens, so this checks that the two ways agree. The
    // numbers themselves are pinned in FilteredTokensCarryTheLineOfTheirRawToken.
    EXPECT_EQ(streamedLines, run.tables.tokenLines);
  }
}

// The streaming scanner reads the text 64 bytes at a time: each text is
// placed at every offset across the first two block seams, after a lead of
// tokens, and must yield what the raw scanner's tables hold.
TEST(Scanner, StreamedTokensAtEveryOffsetOfABlock) {
  // Longer than two blocks of 64 bytes, so wherever it starts, this one token covers at least one
  // block that has no delimiter in it.
  const std::string run(150, 'x');
  const std::string texts[] = {
      "a = ( b + c ) * 3 - d / 2.5;\r\n",
      "a\r\xc3\xb1"
      "b\r;c\r\rd\r",
      run + ";" + run,
      "a" + std::string(140, ' ') + "b",
      "int a;\r",
      run,
  };
  for (const std::string& text : texts) {
    // Leads of 0 to 139 bytes move the start of the text past the seams at 64 and 128.
    for (std::size_t lead = 0; lead < 140; ++lead) {
      std::string whole;
      // Repeats "k; ". When the lead ends in 'k', that letter joins the first token of the text: a
      // lead of 1 turns "int a;\r" into "kint a;\r". The expected tokens come from the same joined
      // string, so they follow.
      for (std::size_t i = 0; i < lead; ++i) whole += i % 3 == 2 ? ' ' : i % 3 ? ';' : 'k';
      whole += text;
      SCOPED_TRACE(whole);
      const auto tables = runSyntactic(whole).tables;
      Strings streamed;
      Lines streamedLines;
      FilteredScanner scanner(whole);
      for (Token token; scanner.next(token);) {
        streamed.emplace_back(token.text);
        streamedLines.push_back(token.line);
      }
      // An ASSERT stops at the first mismatch; the six texts at 140 leads each could otherwise
      // repeat one failure hundreds of times.
      ASSERT_EQ(streamed, entries(tables.tokens));
      ASSERT_EQ(streamedLines, tables.tokenLines);
    }
  }
}

TEST(Scanner, FilteredTokensCarryTheLineOfTheirRawToken) {
  const auto run = runSyntactic("int a;\r\n\r\nfloat  b;\r\nb = 1;");
  EXPECT_EQ(entries(run.tables.tokens),
            (Strings{"int", "a", ";", "float", "b", ";", "b", "=", "1", ";"}));
  EXPECT_EQ(run.tables.tokenLines, (Lines{1, 1, 1, 3, 3, 3, 4, 4, 4, 4}));
}

// Two runs share one window and one set of tables. The first declares four names and the second
// just "x", so anything kept from the first would show as extra entries.
TEST(Scanner, RunStartsWithEmptyTablesPaneAndADisabledEditor) {
  Recorder window;
  AnalysisTables tables;
  // Text is put in the pane beforehand so that the empty pane at the end proves it was cleared.
  window.appendToPane({"earlier\r\n"});
  syntacticAnalysis("int a; int b; int c; float d;", window, &tables);
  syntacticAnalysis("int x;", window, &tables);
  EXPECT_EQ(entries(tables.rawTokens), (Strings{"int", " ", "x", ";", ""}));
  EXPECT_EQ(entries(tables.names[0]), (Strings{"x"}));
  EXPECT_TRUE(entries(tables.names[1]).empty());
  EXPECT_EQ(entries(tables.allNames), (Strings{"x"}));
  EXPECT_EQ(window.pane(), "");
  EXPECT_FALSE(window.editorEnabled());
}

TEST(Scanner, TheCursorReadsForwardLooksBackAndPastTheEndStandsOnTheLastToken) {
  // Each case reads the positions in turn; past the last token the cursor
  // yields the empty text at the last token's place, on its line.
  struct Read {
    // Counts filtered tokens from the start of the whole text, also when the cursor starts further
    // in.
    std::size_t position;
    std::string_view text;
    std::size_t line;
    std::size_t place;  // where the token's view starts in the text
  };
  struct CursorCase {
    std::string name;
    std::string text;
    std::size_t from = 0, line = 1, first = 0;  // where the cursor starts
    std::vector<Read> reads;
  };
  // One-letter tokens with one space between them put token i at byte 2i, so "u", token 20, is at
  // 40. The row that looks back expects "n", token 13, which ties it to a `kLookBack` of 7;
  // another value needs another expected row.
  const std::string many = "a b c d e f g h i j k l m n o p q r s t u v w x y z";
  const CursorCase cases[] = {
      {"in order, then past the end",
       "int a;\r\nb = 1;",
       0,
       1,
       0,
       {{0, "int", 1, 0},
        {1, "a", 1, 4},
        {2, ";", 1, 5},
        {3, "b", 2, 8},
        {6, ";", 2, 13},
        {7, "", 2, 13},
        {40, "", 2, 13},
        {4, "=", 2, 10}}},
      {"a jump far ahead, then back as far as the cursor keeps",
       many,
       0,
       1,
       0,
       {{20, "u", 1, 40},
        {20 - TokenCursor::kLookBack, "n", 1, 26},
        {25, "z", 1, 50},
        {26, "", 1, 50}}},
      {"started at a token inside the text",
       "int a;\r\nb = 1;",
       8,
       2,
       3,
       {{3, "b", 2, 8}, {6, ";", 2, 13}, {7, "", 2, 13}, {5, "1", 2, 12}}},
      {"no token at all", "  \r\n ", 0, 1, 0, {{0, "", 1, 0}, {3, "", 1, 0}}},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One cursor serves all the reads of a case, in order, so each read also tests the state that
    // the earlier ones left, such as going back to token 4 after asking for 40.
    TokenCursor cursor(c.text, c.from, c.line, c.first);
    for (const Read& r : c.reads) {
      SCOPED_TRACE(r.position);
      const Token& token = cursor.at(r.position);
      EXPECT_EQ(token.text, r.text);
      EXPECT_EQ(token.line, r.line);
      // In a text without tokens there is no last token to stand on, and the view may have no data
      // to measure a place from.
      if (token.text.data()) {
        EXPECT_EQ(std::size_t(token.text.data() - c.text.data()), r.place);
      }
      // Filtered tokens are never empty, so an empty expected text marks a position past the end.
      EXPECT_EQ(cursor.exists(r.position), !r.text.empty());
    }
  }
}

TEST(Scanner, NoLimitOnTheNumberOfTokens) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "x ";
  const auto run = runSyntactic(text);
  // Each "x " gives two raw tokens, 3000 in all, and the end of the text after the last space adds
  // an empty one. The filter keeps the 1500 "x".
  EXPECT_EQ(run.tables.rawTokens.count(), 3001u);
  EXPECT_EQ(run.tables.tokens.count(), 1500u);
}

}  // namespace
}  // namespace velmaro
