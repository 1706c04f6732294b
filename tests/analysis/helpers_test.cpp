// The number test, the identifier rule and the table operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/number.h"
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

}  // namespace
}  // namespace velmaro
