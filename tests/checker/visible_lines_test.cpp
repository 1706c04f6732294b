// The fast visible form of pane lines held to the plain one, character by
// character, on the bytes where they could part: every kind of byte at every
// place of a block of 64 bytes, and output blocks cut anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/visible_lines.h"

namespace {

using velmaro::cli::appendVisibleLines;
using velmaro::cli::appendVisibleLinesPlain;
using velmaro::cli::VisibleLinesWriter;

std::string plain(std::string_view pane, std::string_view prefix) {
  std::string out = "kept ";  // what the output held before is kept
  appendVisibleLinesPlain(out, pane, prefix);
  return out;
}

void expectSameForms(std::string_view text, std::string_view prefix) {
  // In a buffer of its own size, so that a read past its end is caught by
  // the address sanitizer.
  const auto bytes = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), bytes.get());
  const std::string_view pane(bytes.get(), text.size());
  const std::string expected = plain(pane, prefix);
  std::string fast = "kept ";
  appendVisibleLines(fast, pane, prefix);
  EXPECT_EQ(fast, expected) << "pane of " << pane.size() << " bytes";
  for (std::size_t block : {1, 5, 100, 1 << 16}) {
    VisibleLinesWriter writer(block);
    std::string written = "kept ";
    writer.write(pane, prefix, [&](std::string_view bytes) {
      EXPECT_FALSE(bytes.empty());
      written += bytes;
    });
    EXPECT_EQ(written, expected) << "blocks of " << block;
  }
}

TEST(checker_visible_lines, fastFormIsThePlainOne) {
  const std::vector<std::string_view> panes = {
      "",
      "\r\n",
      "Asignación: Variable no declarada )\r\nAsignación: Variable no declarada x\r\n",
      "no line end at the end",
      "a lone CR\r and LF\n and CR CR LF\r\r\n and a last CR\r",
      "tab\tand escape \x1B[31m and DEL \x7F and NUL \0 there"
      "\r\n",
      "C1 \xC2\x85 direction \xE2\x80\xAE mark \xD8\x9C BOM \xEF\xBB\xBF ñ € 👨\r\n",
      "cut short \xC3 overlong \xC0\x8A \xE0\x80\x8D lone \x85 \xBF \xFF\xFE end \xE2\x80",
      "three-byte leads \xE1\x80\x80 \xE3\x81\x82 \xEE\x80\x80 four \xF0\x9F\x98\x80\r\n",
  };
  for (std::string_view pane : panes)
    for (std::string_view prefix : {"", "file.txt: "}) expectSameForms(pane, prefix);
}

// Each unusual byte, alone or as a lead, at each place of a block, across
// its end and at the pane's end.
TEST(checker_visible_lines, everyByteAtEveryPlace) {
  const std::string_view continuations[] = {"", "\x80", "\x9C", "\x80\xAE", "\x9F\x98\x80"};
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x20 && b < 0x7F) continue;
    for (std::string_view after : continuations)
      for (std::size_t at = 0; at < 70; ++at) {
        std::string pane(at, 'x');
        pane += static_cast<char>(b);
        pane += after;
        expectSameForms(pane, "");
        for (std::string_view prefix : {"", "p: "})
          expectSameForms(pane + "\r\n" + pane + std::string(100, 'y'), prefix);
      }
  }
}

TEST(checker_visible_lines, randomPanes) {
  std::mt19937 random(12);
  // Mostly plain text with line ends, accents and now and then any byte.
  const std::string_view pieces[] = {"abc ", "\r\n",     "ó",    "\xE2\x80\xAE",    "\t", "\r",
                                     "\n",   "\xC2\x85", "\x1B", "\xF0\x9F\x98\x80"};
  for (int round = 0; round < 2000; ++round) {
    std::string pane;
    const std::size_t length = random() % 600;
    while (pane.size() < length) {
      if (random() % 8 == 0)
        pane += static_cast<char>(random() % 256);
      else
        pane += pieces[random() % std::size(pieces)];
    }
    expectSameForms(pane, round % 2 ? "f: " : "");
  }
}

}  // namespace
