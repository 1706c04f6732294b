// Repeated names, the merge into the all-names list, and declarado.
#include <gtest/gtest.h>

#include "run.h"
#include "syntax/names.h"

namespace velmaro {
namespace {

using testing::boxes;
using testing::entries;
using testing::prompts;
using testing::runSyntactic;
using testing::Strings;

struct RepeatCase {
  std::string text;
  std::string pane;
};

TEST(ClosingPhase, OneRepeatedNamesLineWithTheLineOfTheFirstRepeat) {
  const RepeatCase cases[] = {
      {"int a; int a;", "Error......1 variables repetidas :\r\n"},
      {"int a;\r\nfloat a;", "Error......2 variables repetidas :\r\n"},
      {"int a; int A;", ""},
      {"int a; int a;\r\nint a;", "Error......1 variables repetidas :\r\n"},
      {"int a, b;\r\nint c;\r\nint b;\r\nint a;", "Error......3 variables repetidas :\r\n"},
      {"int a;\r\nchar b = 'x';\r\n\r\nString b = \"y\";",
       "Error......4 variables repetidas :\r\n"},
  };
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto run = runSyntactic(c.text);
    EXPECT_EQ(run.window.pane(), c.pane);
    EXPECT_EQ(boxes(run.window), c.pane.empty() ? prompts({}) : prompts({1}));
    EXPECT_FALSE(run.outcome.handoff);
  }
}

TEST(ClosingPhase, MergeTakesEachTypeInTurn) {
  const auto run = runSyntactic("int b; char c; float a; int d; String s = \"x\"; double e;");
  EXPECT_EQ(entries(run.tables.allNames), (Strings{"b", "d", "a", "e", "c", "s"}));
}

TEST(ClosingPhase, NoDuplicateSearchAfterAHandoff) {
  const auto run = runSyntactic("int a; int a;\r\na = 1;");
  EXPECT_EQ(run.outcome.handoff, 6u);
  EXPECT_EQ(run.window.pane(), "");
  EXPECT_TRUE(boxes(run.window).empty());
  EXPECT_EQ(entries(run.tables.names[0]), (Strings{"a", "a"}));
  EXPECT_TRUE(entries(run.tables.allNames).empty());
}

TEST(ClosingPhase, FindingsOfTheLoopAndRepeatsTogether) {
  const auto run = runSyntactic("int a; int 1b; int a;");
  EXPECT_EQ(run.window.pane(),
            "Error, Línea1Nombre de identificador invalido1b\r\n"
            "Error......1 variables repetidas :\r\n");
  // At the ";" after 1b, at the ";" of the second a, then after the repeats.
  EXPECT_EQ(boxes(run.window), prompts({1, 1, 2}));
}

// Names recorded from the tokens of a text, each with its type.
DeclaredNames recordAll(std::string_view text, const std::vector<Type>& types) {
  DeclaredNames names(text);
  FilteredScanner scanner(text);
  Token token;
  for (Type type : types) {
    EXPECT_TRUE(scanner.next(token));
    names.record(type, token);
  }
  names.index();
  return names;
}

TEST(Declarado, ExactAndCaseSensitiveOverAllFiveLists) {
  EXPECT_FALSE(recordAll("", {}).declarado("c"));
  const DeclaredNames names = recordAll("c count", {Type::Char, Type::Int});
  EXPECT_TRUE(names.declarado("c"));
  EXPECT_TRUE(names.declarado("count"));
  EXPECT_FALSE(names.declarado("C"));
  EXPECT_FALSE(names.declarado("c "));
  EXPECT_FALSE(names.declarado("coun"));
  EXPECT_FALSE(names.declarado(""));
  EXPECT_FALSE(names.firstRepeatLine());
  // Names of up to seven bytes are compared in the index, longer ones in the
  // text: either side of that length, and a byte 0 that a short form must not
  // take for the end of the name.
  const std::string text("abcdefg abcdefgh abcdefghi x\0", 29);
  const DeclaredNames lengths = recordAll(text, {Type::Int, Type::Int, Type::Int, Type::Int});
  for (std::string_view name : {"abcdefg", "abcdefgh", "abcdefghi"})
    EXPECT_TRUE(lengths.declarado(name)) << name;
  EXPECT_TRUE(lengths.declarado(std::string_view("x\0", 2)));
  for (std::string_view name : {"abcdef", "abcdefG", "abcdefgH", "abcdefghj", "x"})
    EXPECT_FALSE(lengths.declarado(name)) << name;
  EXPECT_FALSE(lengths.declarado(std::string_view("abcdefg\0", 8)));
}

// Many names are indexed on several threads, in parts: every name must stay
// findable and the first repeat in recording order must win whatever part it
// falls in.
TEST(Declarado, ManyNamesStayFindableAndTheFirstRepeatKeepsItsLine) {
  for (const int count : {5000, 100000}) {
    std::string text;
    std::vector<Type> types;
    for (int i = 0; i < count; ++i) {
      text += "n" + std::to_string(i) + (i % 100 == 99 ? "\r\n" : " ");
      types.push_back(static_cast<Type>(i % 5));
    }
    const std::size_t lines = count / 100;
    // Repeats on the lines after the names: the first, then others that fall
    // in other parts, then the first again.
    text += "n1234";
    types.push_back(Type::String);
    for (int i = 0; i < 40; ++i) {
      text += "\r\nn" + std::to_string(i);
      types.push_back(Type::Int);
    }
    text += "\r\nn1234";
    types.push_back(Type::Char);
    const DeclaredNames names = recordAll(text, types);
    for (int i = 0; i < count; ++i) ASSERT_TRUE(names.declarado("n" + std::to_string(i))) << i;
    EXPECT_FALSE(names.declarado("n" + std::to_string(count)));
    EXPECT_EQ(names.firstRepeatLine(), lines + 1) << count;
    EXPECT_EQ(names.merged().size(), std::size_t(count) + 42);
    EXPECT_EQ(names.list(Type::String).back(), "n1234");
  }
}

}  // namespace
}  // namespace velmaro
