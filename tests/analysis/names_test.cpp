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

TEST(Declarado, ExactAndCaseSensitiveOverAllFiveLists) {
  DeclaredNames names;
  names.index();
  EXPECT_FALSE(names.declarado("c"));
  EXPECT_FALSE(names.declarado(""));
  names.record(Type::Char, {"c", 1});
  names.record(Type::Int, {"count", 2});
  names.index();
  EXPECT_TRUE(names.declarado("c"));
  EXPECT_TRUE(names.declarado("count"));
  EXPECT_FALSE(names.declarado("C"));
  EXPECT_FALSE(names.declarado("c "));
  EXPECT_FALSE(names.declarado("coun"));
  EXPECT_FALSE(names.firstRepeatLine());
}

TEST(Declarado, ManyNamesStayFindable) {
  DeclaredNames names;
  std::vector<std::string> storage;
  for (int i = 0; i < 5000; ++i) storage.push_back("n" + std::to_string(i));
  for (std::size_t i = 0; i < storage.size(); ++i)
    names.record(static_cast<Type>(i % 5), {storage[i], i + 1});
  names.index();
  for (const std::string& name : storage) EXPECT_TRUE(names.declarado(name)) << name;
  EXPECT_FALSE(names.declarado("n5000"));
  EXPECT_FALSE(names.firstRepeatLine());
  names.record(Type::String, {storage[1234], 9999});
  names.record(Type::Int, {storage[10], 10000});
  names.index();
  EXPECT_EQ(names.firstRepeatLine(), 9999u);
  EXPECT_EQ(names.merged().size(), 5002u);
}

}  // namespace
}  // namespace velmaro
