// The statement checker, through whole syntactic runs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "expr/statements.h"
#include "run.h"

namespace velmaro {
namespace {

using testing::boxes;
using testing::prompts;
using testing::runSyntactic;

const std::string kBad = "Expresión Incorrecta:";
const std::string kBadEnd = "Expresión incorrecta...";
const std::string kUndeclared = "Asignación: Variable no declarada :";
const std::string kUndeclaredBefore = "Asignación: Variable no declarada ";

struct StatementCase {
  std::string text;
  std::size_t handoff;
  std::vector<std::string> lines;  // each without its CR LF
};

TEST(Otro, NeighbourTests) {
  const StatementCase cases[] = {
      {"int a = 1 ; a = a + 2 ;", 5, {}},
      {"x = 5 ;", 0, {kUndeclaredBefore + "x"}},
      {"int a = 1 ; b = a + ;",
       5,
       {kUndeclaredBefore + "b", kBad + ";", kUndeclared + ";", kBadEnd}},
      {"int a = 1 ; a = ( a + 2 ) * 3 ;", 5, {kUndeclaredBefore + ")"}},
      {"int a = 1 ; a = ( a + 2 ) ;", 5, {kBad + ";"}},
      {"int a = 1 ; a = 2 ( a ) ;", 5, {kBad + "a", kBad + ";"}},
      {"int a = 1 ; a = a * ( zz ) * 2 ;",
       5,
       {kUndeclared + "zz", kUndeclared + "zz", kUndeclaredBefore + ")"}},
      {"int a = 1 ; a = 2 ; int b = 3 ;", 5, {kUndeclaredBefore + "b"}},
      // The first and the last token.
      {"( a", 0, {kBad + "a", kUndeclared + "a"}},
      {"+ a", 1, {kUndeclaredBefore, kUndeclared + "a"}},
      {"int a ; a = a +", 3, {kBad, kUndeclared}},
      // Only an arithmetic operator before ";" ends a statement badly.
      {"int a ; a = ;", 3, {kBad + ";", kUndeclared + ";"}},
      // Names differ by case; a char value is no operand.
      {"int a = 1 ; A = 2 ;", 5, {kUndeclaredBefore + "A"}},
      {"char c = 'x' ; c = c + 1 ;", 5, {kUndeclared + "'x'"}},
      // Nested parentheses are reported.
      {"int a ; a = ( ( a + 1 ) ) ;",
       3,
       {kUndeclared + "(", kBad + "a", kBad + ")", kBad + ";", kUndeclared + ")"}},
      // Numbers in any form are operands; a comma is only a neighbour.
      {"float f ; f = 1.5e3 * .5 , f ;", 3, {}},
  };
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto run = runSyntactic(c.text);
    std::string pane;
    for (const std::string& line : c.lines) pane += line + "\r\n";
    EXPECT_EQ(run.outcome.handoff, c.handoff);
    EXPECT_EQ(run.window.pane(), pane);
    EXPECT_EQ(boxes(run.window), c.lines.empty() ? prompts({}) : prompts({c.lines.size()}));
  }
}

TEST(Otro, TheTypicalRequestEndToEnd) {
  for (bool yes : {true, false}) {
    const auto run = runSyntactic("int a = 5;\r\na = a + b;", {yes});
    EXPECT_EQ(run.tables.tokens.count(), 11u);
    EXPECT_EQ(run.outcome.handoff, 5u);
    EXPECT_EQ(run.window.pane(), "Asignación: Variable no declarada :b\r\n");
    EXPECT_TRUE(run.window.paneVisible());
    EXPECT_EQ(boxes(run.window), prompts({1}));
    EXPECT_EQ(run.window.editorEnabled(), yes);
  }
}

TEST(Otro, PromptsForFindingsOfTheDeclarationsEvenWhenTheWalkIsClean) {
  const auto run = runSyntactic("int a, ; a = 1 ;");
  EXPECT_EQ(run.window.pane(), "Error, Línea1Nombre de identificador invalido;\r\n");
  EXPECT_EQ(run.outcome.handoff, 4u);
  EXPECT_EQ(boxes(run.window), prompts({1}));
}

}  // namespace
}  // namespace velmaro

namespace velmaro {
namespace {

// A big text is walked in pieces by several threads: the findings must be
// those of the plain walk, in the same order, wherever the seams fall.
TEST(Otro, PiecesGiveTheFindingsOfOneWalk) {
  std::string text;
  const char* const shapes[] = {
      "a = ( a + 2 ) * 3 ;\r\n", "b = a + ;\r\n", "( ( a ) ) ;\r\n", "x = 5 ;",
      "a = a\r+ b\r\n",          "\r\r= a ;\r\n", "a=a*(zz)*2;",     " + a - ",
  };
  for (int i = 0; i < 400; ++i) text += shapes[(i * 7) % 8];
  DeclaredNames names(text);
  names.record(Type::Int, {std::string_view(text).substr(text.find('a'), 1), 1});
  names.index();

  Recorder whole;
  otro(text, names, whole, text.size() + 1);  // shorter than a piece: the plain walk
  ASSERT_FALSE(whole.pane().empty());
  for (std::size_t pieceSize : {1u, 2u, 5u, 64u, 1000u}) {
    SCOPED_TRACE(pieceSize);
    Recorder pieces;
    otro(text, names, pieces, pieceSize);
    EXPECT_EQ(pieces.pane(), whole.pane());
    EXPECT_EQ(testing::boxes(pieces), testing::boxes(whole));
  }
}

// A piece whose every token is a finding writes its first megabyte of
// findings as pane lines and keeps the others in eight bytes each; both come
// out whole and in order.
TEST(Otro, PiecesFullOfFindingsKeepThemAll) {
  constexpr int kLines = 100'000;  // about 1 MB of text, 13 MB of findings
  std::string text = "int a ;\r\n";
  std::string pane;
  for (int i = 0; i < kLines; ++i) {
    text += "b = a + ;\r\n";
    pane += kUndeclaredBefore + "b\r\n" + kBad + ";\r\n" + kUndeclared + ";\r\n" + kBadEnd +
            (i + 1 < kLines ? "b" : "") + "\r\n";
  }
  const auto run = runSyntactic(text);
  EXPECT_EQ(run.outcome.handoff, 3u);
  EXPECT_TRUE(run.window.pane() == pane)
      << run.window.pane().size() << " bytes, not " << pane.size();
  EXPECT_EQ(boxes(run.window), prompts({std::size_t(kLines) * 4}));
}

// A piece past the first megabyte of findings, with records: the lines and
// the records of the plain walk, on the mask scanner as in pieces.
TEST(Otro, PiecesFullOfFindingsGiveTheRecordsOfThePlainWalk) {
  std::string text = "int a ;\r\n";
  for (int i = 0; i < 40'000; ++i) text += i % 5 ? "b = a + ;\r\n" : "a\r\r= ñ (\r\n";
  DeclaredNames names(text);
  names.record(Type::Int, {std::string_view(text).substr(4, 1), 1});
  names.index();
  const auto walk = [&](auto&& how) {
    Recorder window;
    FindingList records;
    how(window, records);
    return std::pair(window.pane(), records.list);
  };
  const auto plain =
      walk([&](Window& w, FindingSink& r) { walkStatementsPlain(text, names, w, &r); });
  ASSERT_GT(plain.first.size(), std::size_t(3) << 20);
  EXPECT_TRUE(walk([&](Window& w, FindingSink& r) { walkStatements(text, names, w, &r); }) == plain);
  for (std::size_t pieceSize : {std::size_t(200'000), text.size()}) {
    SCOPED_TRACE(pieceSize);
    EXPECT_TRUE(walk([&](Window& w, FindingSink& r) { otro(text, names, w, pieceSize, &r); }) ==
                plain);
  }
}

// A window that fails while walkers wait: the failure ends the walk, and
// no walker is left waiting for the writer.
TEST(Otro, AWindowThatThrowsEndsTheWalk) {
  struct Failing : Recorder {
    bool inAppend = false;
    void appendToPane(std::initializer_list<std::string_view> pieces) override {
      if (inAppend) throw std::runtime_error("pane");
      Recorder::appendToPane(pieces);
    }
    void showError(std::string_view) override { throw std::runtime_error("box"); }
  };
  std::string text = "int a ;\r\n";
  while (text.size() < 200'000) text += "b = a + ;\r\n";
  DeclaredNames names(text);
  names.record(Type::Int, {std::string_view(text).substr(4, 1), 1});
  names.index();
  for (const bool inAppend : {true, false}) {
    SCOPED_TRACE(inAppend ? "appendToPane throws" : "showError throws");
    Failing window;
    window.inAppend = inAppend;
    EXPECT_THROW(otro(text, names, window, 64), std::runtime_error);
  }
}

}  // namespace
}  // namespace velmaro
