// Repeated names, the merge into the all-names list, and declarado.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/flood.h"
#include "run.h"
#include "syntax/name_hash.h"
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

// How the index is built: plainly, or in a number of parts (0: as many as
// the processors allow) from any number of names on.
struct Build {
  std::size_t inPartsFrom;
  std::size_t parts;
};
constexpr Build kPlain{SIZE_MAX, 0};
constexpr Build kBuilds[] = {kPlain, {0, 1}, {0, 2}, {0, 8}, {0, 0}};

// Names recorded from the tokens of a text, each with its type.
DeclaredNames recordAll(std::string_view text, const std::vector<Type>& types,
                        Build build = {DeclaredNames::kInPartsFrom, 0},
                        const NameHashKey& key = processNameHashKey()) {
  DeclaredNames names(text, key);
  FilteredScanner scanner(text);
  Token token;
  for (Type type : types) {
    EXPECT_TRUE(scanner.next(token));
    names.record(type, token);
  }
  names.index(build.inPartsFrom, build.parts);
  return names;
}

TEST(Declarado, ExactAndCaseSensitiveOverAllFiveLists) {
  for (const Build build : kBuilds) {
    SCOPED_TRACE(build.parts);
    EXPECT_FALSE(recordAll("", {}, build).declarado("c"));
    const DeclaredNames names = recordAll("c count", {Type::Char, Type::Int}, build);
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
    const DeclaredNames lengths =
        recordAll(text, {Type::Int, Type::Int, Type::Int, Type::Int}, build);
    for (std::string_view name : {"abcdefg", "abcdefgh", "abcdefghi"})
      EXPECT_TRUE(lengths.declarado(name)) << name;
    EXPECT_TRUE(lengths.declarado(std::string_view("x\0", 2)));
    for (std::string_view name : {"abcdef", "abcdefG", "abcdefgH", "abcdefghj", "x"})
      EXPECT_FALSE(lengths.declarado(name)) << name;
    EXPECT_FALSE(lengths.declarado(std::string_view("abcdefg\0", 8)));
  }
}

// The index built in parts, on threads, holds the names of the plain index
// and finds its first repeat, with the first name equal to it; whichever part
// each repeat falls in, short and long names alike.
TEST(Declarado, ThePartsAgreeWithThePlainIndex) {
  const std::string_view texts[] = {
      "a b c",
      "a b a b",
      "b a a b",
      "abcdefgh x abcdefgh",
      "abcdefg abcdefgh abcdefg",
      "u v w x y z t s r q p o n m l k j i h g f e d c b a z",
      "primero\r\nsegundo_largo\r\ntercero\r\nsegundo_largo\r\nprimero",
      "n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14 n15 n16 n9 n3 n14 n1",
  };
  for (const std::string_view text : texts) {
    SCOPED_TRACE(text);
    std::vector<Type> types;
    std::vector<std::string_view> tokens;
    FilteredScanner scanner(text);
    for (Token token; scanner.next(token);) {
      types.push_back(static_cast<Type>(types.size() % kTypeCount));
      tokens.push_back(token.text);
    }
    const DeclaredNames plain = recordAll(text, types, kPlain);
    for (const Build build : kBuilds) {
      SCOPED_TRACE(build.parts);
      const DeclaredNames parts = recordAll(text, types, build);
      EXPECT_EQ(parts.firstRepeatLine(), plain.firstRepeatLine());
      ASSERT_EQ(parts.firstRepeat().has_value(), plain.firstRepeat().has_value());
      if (plain.firstRepeat()) {
        // The same tokens of the text, not only equal names.
        EXPECT_EQ(parts.firstRepeat()->name.data(), plain.firstRepeat()->name.data());
        EXPECT_EQ(parts.firstRepeat()->first.data(), plain.firstRepeat()->first.data());
      }
      for (const std::string_view token : tokens) {
        EXPECT_TRUE(parts.declarado(token)) << token;
        EXPECT_FALSE(parts.declarado(std::string(token) + "_")) << token;
      }
    }
  }
}

// Many names, indexed plainly and in parts: every name must stay findable
// and the first repeat in recording order must win whatever part it falls
// in.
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
    for (const Build build : kBuilds) {
      const DeclaredNames names = recordAll(text, types, build);
      for (int i = 0; i < count; ++i)
        ASSERT_TRUE(names.declarado("n" + std::to_string(i))) << i << " " << build.parts;
      EXPECT_FALSE(names.declarado("n" + std::to_string(count)));
      EXPECT_EQ(names.firstRepeatLine(), lines + 1) << count << " " << build.parts;
      EXPECT_EQ(names.merged().size(), std::size_t(count) + 42);
      EXPECT_EQ(names.list(Type::String).back(), "n1234");
    }
  }
}

// Names chosen so that one hash puts them all in the first slots of the
// index: under the unkeyed hash the index once had, whatever the key; under
// the fast hash with a key the text knows, short and long, so that the index
// must move to the keyed hash. Either way it gives the answers of a plain set
// of strings, and its searches stay within a few slots a name on average
// (what the unkeyed hash made some thousand times more).
TEST(Declarado, NamesChosenToCollideKeepTheIndexLinearAndItsAnswers) {
  const NameHashKey known{0x0123456789ABCDEFull, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  const auto fastWord = [&](std::string_view name) {
    return fastWordHash(nameWord(name), known.seed);
  };
  const auto fastLong = [&](std::string_view name) { return fastNameHash(name, known.seed); };
  struct FloodCase {
    const char* what;
    NameHashKey key;
    std::vector<std::string> names;  // the last 100 are only looked up
    bool keyed;
  };
  const FloodCase cases[] = {
      {"unkeyed", processNameHashKey(), bench::floodNames(2100, 12), false},
      {"fast, short", known, bench::namesHashedAlike(2100, 7, 12, fastWord), true},
      {"fast, long", known, bench::namesHashedAlike(2100, 9, 12, fastLong), true},
  };
  for (const FloodCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> recorded(c.names.begin(), c.names.end() - 100);
    // One name a line, then repeats of the 500th, the 10th and the first.
    std::string text;
    for (const std::string& name : recorded) text += name + "\r\n";
    text += recorded[499] + "\r\n" + recorded[9] + "\r\n" + recorded[0];
    const std::vector<Type> types(recorded.size() + 3, Type::Int);
    for (const Build build : {kPlain, Build{0, 1}, Build{0, 4}}) {
      SCOPED_TRACE(build.parts);
      const DeclaredNames names = recordAll(text, types, build, c.key);
      EXPECT_EQ(names.keyed(), c.keyed);
      EXPECT_LE(names.probes(), 16 * types.size() + 4096);
      EXPECT_EQ(names.firstRepeatLine(), recorded.size() + 1);
      ASSERT_TRUE(names.firstRepeat());
      EXPECT_EQ(names.firstRepeat()->name, recorded[499]);
      EXPECT_EQ(names.firstRepeat()->first.data(), text.data() + 499 * (recorded[0].size() + 2));
      const std::unordered_set<std::string> model(recorded.begin(), recorded.end());
      for (const std::string& name : c.names)
        ASSERT_EQ(names.declarado(name), model.contains(name)) << name;
    }
  }
}

// The hashes follow their key: two keys place the same names apart.
TEST(NameHash, TwoKeysHashTheSameNamesApart) {
  const NameHashKey one{1, {1}}, other{2, {2}};
  for (const std::string_view name : {"a", "abcdefg", "abcdefgh", "un_nombre_largo_de_variable"}) {
    SCOPED_TRACE(name);
    if (name.size() <= 7) {
      EXPECT_NE(fastWordHash(nameWord(name), one.seed), fastWordHash(nameWord(name), other.seed));
      EXPECT_NE(keyedWordHash(nameWord(name), one), keyedWordHash(nameWord(name), other));
    }
    EXPECT_NE(fastNameHash(name, one.seed), fastNameHash(name, other.seed));
    EXPECT_NE(keyedNameHash(name, one), keyedNameHash(name, other));
  }
}

}  // namespace
}  // namespace velmaro
