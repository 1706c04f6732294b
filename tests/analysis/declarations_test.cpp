// The declaration loop: findings, recorded names, prompts and the hand-off.
#include <gtest/gtest.h>

#include "run.h"
#include "syntax/declarations.h"

namespace velmaro {
namespace {

using testing::Box;
using testing::boxes;
using testing::entries;
using testing::prompts;
using testing::runSyntactic;
using testing::Strings;

struct DeclarationCase {
  std::string text;
  std::array<Strings, 5> names;  // int, float, double, char, String
  std::string pane;
  std::vector<Box> boxes;
  std::optional<std::size_t> handoff;
};

void expectRun(const DeclarationCase& c) {
  SCOPED_TRACE(c.text);
  const auto run = runSyntactic(c.text);
  for (std::size_t t = 0; t < 5; ++t) EXPECT_EQ(entries(run.tables.names[t]), c.names[t]) << t;
  EXPECT_EQ(run.window.pane(), c.pane);
  EXPECT_EQ(run.window.paneVisible(), !c.pane.empty());
  EXPECT_EQ(boxes(run.window), c.boxes);
  EXPECT_EQ(run.outcome.handoff, c.handoff);
}

const std::string kQuoteDouble = "Debe de ir entre \" \"  ";

TEST(DeclarationLoop, WorkedExamples) {
  const DeclarationCase cases[] = {
      {"int a = 5;\r\nfloat b;", {{{"a"}, {"b"}, {}, {}, {}}}, "", {}, std::nullopt},
      {"int a, b = 2, c;", {{{"a", "b", "c"}, {}, {}, {}, {}}}, "", {}, std::nullopt},
      {"char c = 'x', d;", {{{}, {}, {}, {"c", "d"}, {}}}, "", {}, std::nullopt},
      {"int 2x;",
       {},
       "Error, Línea1Nombre de identificador invalido2x\r\n",
       prompts({1}),
       std::nullopt},
      {"int a = x;",
       {},
       "Error, Línea1Tipo asignado incorrectox\r\nError, Línea1Error de sintaxisx\r\n",
       prompts({2, 2}),
       std::nullopt},
      {"char c = 'xy';",
       {{{}, {}, {}, {"c"}, {}}},
       "Error, Línea1Longitud incorrecta (solo un caracter)'xy'\r\n",
       prompts({1}),
       std::nullopt},
      {"int a b;", {}, "Error, Línea1Error de sintaxisb\r\n", prompts({1, 1}), std::nullopt},
      {"int a;\r\nint b;\r\nint 3c;",
       {{{"a", "b"}, {}, {}, {}, {}}},
       "Error, Línea3Nombre de identificador invalido3c\r\n",
       prompts({1}),
       std::nullopt},
      {"int a;\r\na = a + 1;", {{{"a"}, {}, {}, {}, {}}}, "", {}, 3},
      // The "=" is passed over; the 5 is handed off, and the walk finds 1a.
      {"int 1a = 5;",
       {},
       "Error, Línea1Nombre de identificador invalido1a\r\n"
       "Asignación: Variable no declarada 1a\r\n",
       prompts({1, 2}),
       3},
      {"String s = hola;",
       {{{}, {}, {}, {}, {"s"}}},
       "Error, Línea1" + kQuoteDouble + "hola\r\n",
       prompts({1}),
       std::nullopt},
  };
  for (const DeclarationCase& c : cases) expectRun(c);
}

TEST(DeclarationLoop, EdgeCases) {
  const DeclarationCase cases[] = {
      // Keywords are case-sensitive: the run is handed off at once.
      {"INT a;", {}, "", {}, 0},
      {"string s;", {}, "", {}, 0},
      {"int float;", {{{"float"}, {}, {}, {}, {}}}, "", {}, std::nullopt},
      // Cut short by the end: the empty token is reported on the last token's line.
      {"\r\nint a", {}, "Error, Línea2Error de sintaxis\r\n", prompts({1}), std::nullopt},
      {"int a,",
       {{{"a"}, {}, {}, {}, {}}},
       "Error, Línea1Nombre de identificador invalido\r\n",
       prompts({1}),
       std::nullopt},
      {"String s = \";", {{{}, {}, {}, {}, {"s"}}}, "", {}, std::nullopt},
      // The comma test takes the "," itself: the "=" before it is recorded.
      {"int a = , b;",
       {{{"=", "b"}, {}, {}, {}, {}}},
       "Error, Línea1Tipo asignado incorrecto,\r\n",
       prompts({1}),
       std::nullopt},
      {"a = 1; int b;", {}, "Asignación: Variable no declarada a\r\n", prompts({1}), 0},
      {"; ;", {}, "", {}, std::nullopt},
      {"= + ;", {}, "", {}, std::nullopt},
      {"' \" ;", {}, "", {}, std::nullopt},
      {"float f = 1.5e3; double d = .5;", {{{}, {"f"}, {"d"}, {}, {}}}, "", {}, std::nullopt},
      // A numeric value in a char or String declaration: two findings, nothing recorded.
      {"char c = 5;",
       {},
       "Error, Línea1Tipo asignado incorrecto5\r\nError, Línea1Error de sintaxis5\r\n",
       prompts({2, 2}),
       std::nullopt},
      {"String s = 5;",
       {},
       "Error, Línea1Tipo asignado incorrecto5\r\nError, Línea1Error de sintaxis5\r\n",
       prompts({2, 2}),
       std::nullopt},
      // Characters are code points: 'ñ' is three, 'é alone two.
      {"char c = 'ñ';", {{{}, {}, {}, {"c"}, {}}}, "", {}, std::nullopt},
      {"char c = 'é;",
       {{{}, {}, {}, {"c"}, {}}},
       "Error, Línea1Longitud incorrecta (solo un caracter)'é\r\n",
       prompts({1}),
       std::nullopt},
      // Both quotes are needed, the first and the last.
      {"char c = 'xy;",
       {{{}, {}, {}, {"c"}, {}}},
       "Error, Línea1Debe de ir entre ' '  'xy\r\n",
       prompts({1}),
       std::nullopt},
      {"char d = xy';",
       {{{}, {}, {}, {"d"}, {}}},
       "Error, Línea1Debe de ir entre ' '  xy'\r\n",
       prompts({1}),
       std::nullopt},
      {"String s = \"hola;",
       {{{}, {}, {}, {}, {"s"}}},
       "Error, Línea1" + kQuoteDouble + "\"hola\r\n",
       prompts({1}),
       std::nullopt},
      {"char c = axb;",
       {{{}, {}, {}, {"c"}, {}}},
       "Error, Línea1Debe de ir entre ' '  axb\r\n",
       prompts({1}),
       std::nullopt},
      // An empty value: the text ends right after "=".
      {"String s =",
       {},
       "Error, Línea1" + kQuoteDouble + "\r\nError, Línea1Error de sintaxis\r\n",
       prompts({2}),
       std::nullopt},
      {"char c =",
       {},
       "Error, Línea1Longitud incorrecta (solo un caracter)\r\nError, Línea1Error de sintaxis\r\n",
       prompts({2}),
       std::nullopt},
      // After a finding the loop resumes at the next token, not at the next ";".
      {"int a = 5 6;", {}, "Error, Línea1Error de sintaxis6\r\n", prompts({1, 1}), std::nullopt},
      {"int 9 x = 1;",
       {},
       "Error, Línea1Nombre de identificador invalido9\r\nAsignación: Variable no declarada x\r\n",
       prompts({2}),
       2},
      // False is a token like any other.
      {"False;", {}, "", {}, 0},
  };
  for (const DeclarationCase& c : cases) expectRun(c);
}

TEST(DeclarationLoop, PromptRepeatsAtEveryLaterCheckAndYesDoesNotStopTheRun) {
  const auto run = runSyntactic("int a b; int c; int d;", {true});
  EXPECT_EQ(run.window.pane(), "Error, Línea1Error de sintaxisb\r\n");
  EXPECT_EQ(boxes(run.window), prompts({1, 1, 1, 1}));
  EXPECT_EQ(entries(run.tables.names[0]), (Strings{"c", "d"}));
  EXPECT_TRUE(run.window.editorEnabled());
}

TEST(DeclarationLoop, NoLimitOnNamesOfOneType) {
  std::string text;
  Strings expected;
  for (int i = 0; i < 150; ++i) {
    text += "int v" + std::to_string(i) + ";\r\n";
    expected.push_back("v" + std::to_string(i));
  }
  const auto run = runSyntactic(text);
  EXPECT_EQ(entries(run.tables.names[0]), expected);
  EXPECT_EQ(entries(run.tables.allNames), expected);
  EXPECT_EQ(run.window.pane(), "");
}

// A big text is run in parts, each on the guess that a pass starts after a
// ";" with no finding before it. Wherever the parts are cut, the run must
// show exactly what one run shows: findings, boxes, names, repeats and the
// hand-off, also when the pane already holds a line, where every pass ends
// with the correction prompt. The shapes hold findings, ";" inside values,
// CR LF and lone CRs, and a hand-off that comes late or never.
TEST(DeclarationLoop, PartsGiveTheRunOfOneLoop) {
  const char* const shapes[] = {
      "int a = 5;\r\n",
      "float b, c = 2.5, d;\r\n",
      "char e = 'x';\r\n",
      "String f = \"gh\";\r\n",
      "  double g ;\r\n",
      "int\r\nh;",
      "int a;",
      "char k = ';' ;\r\n",
      "int 9 ;\r\n",
      "String s = \"a;b\";\r\n",
      "; ; =\r;",
  };
  // The picked shapes, 60 times, each time in another order.
  const auto program = [&](std::vector<int> picks, std::string_view end) {
    std::string text;
    for (std::size_t i = 0; i < 60; ++i)
      for (std::size_t k = 0; k < picks.size(); ++k) text += shapes[picks[(k + i) % picks.size()]];
    return text + std::string(end);
  };
  const std::string clean = program({0, 1, 2, 3, 4, 5}, "");
  struct Text {
    std::string text;
    bool clean;  // no finding in the loop: every guess holds
  };
  const Text texts[] = {
      {"int c;\r\nchar c = 'it x'8", false},  // out of tokens right after the last part's findings
      {clean, true},                          // out of tokens
      {clean + "x = a;\r\n", true},           // then a hand-off
      {program({0, 1, 6, 7, 8, 9, 10}, "x = a;"), false},  // findings and repeats
  };
  for (const Text& t : texts) {
    const std::string& text = t.text;
    for (const bool earlierLine : {false, true}) {
      const auto run = [&](std::size_t partSize) {
        struct Run {
          Recorder window;
          std::optional<std::size_t> handoff;
          std::vector<std::string_view> names;
          std::optional<std::size_t> repeat;
        } r;
        if (earlierLine) r.window.appendToPane({"earlier\r\n"});
        DeclaredNames names(text);
        r.handoff = declarationLoop(text, names, r.window, partSize);
        names.index();
        r.names = names.merged();
        r.repeat = names.firstRepeatLine();
        return r;
      };
      const auto whole = run(0);
      if (t.clean && !earlierLine) {
        EXPECT_EQ(whole.window.pane(), "");
        EXPECT_GT(whole.names.size(), 300u);
      }
      for (std::size_t partSize : {1u, 2u, 3u, 7u, 16u, 64u, 100u, 1000u}) {
        SCOPED_TRACE(::testing::Message() << text.size() << " bytes in parts of " << partSize
                                          << (earlierLine ? ", a line in the pane" : ""));
        const auto parts = run(partSize);
        EXPECT_EQ(parts.handoff, whole.handoff);
        EXPECT_EQ(parts.window.pane(), whole.window.pane());
        EXPECT_EQ(boxes(parts.window), boxes(whole.window));
        EXPECT_EQ(parts.names, whole.names);
        EXPECT_EQ(parts.repeat, whole.repeat);
      }
    }
  }
}

}  // namespace
}  // namespace velmaro
