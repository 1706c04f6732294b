// The index of places held to the plain walk from the start of the text, on
// texts of every kind of line end and character, with marks every few bytes,
// for places asked for in text order, backwards and at random, including
// places past a line's end and lines the text lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/place_index.h"
#include "common/text.h"

namespace {

using velmaro::Place;
using velmaro::cli::offsetOfPlain;
using velmaro::cli::PlaceIndex;

// Every place of the text, and a few past each line's end and past the last line.
std::vector<Place> placesOf(std::string_view text) {
  std::vector<Place> places;
  std::uint64_t line = 1, column = 1;
  for (std::size_t pos = 0; pos <= text.size();) {
    places.push_back({line, column});
    if (pos == text.size()) break;
    if (text[pos] == '\r') {
      places.push_back({line, column + 1});
      places.push_back({line, column + 40});
      pos = velmaro::afterLineEnd(text, pos);
      ++line;
      column = 1;
    } else {
      pos += velmaro::charLength(text, pos);
      ++column;
    }
  }
  places.push_back({line, column + 9});
  places.push_back({line + 1, 1});
  places.push_back({line + 5, 3});
  places.push_back({0, 1});
  places.push_back({1, 0});
  return places;
}

void expectSameOffsets(std::string_view text, std::vector<Place> places, std::mt19937& random) {
  // In a buffer of its own size, so that a read past its end is caught by
  // the address sanitizer.
  const auto bytes = std::make_unique<char[]>(text.size() + 1);
  std::copy(text.begin(), text.end(), bytes.get());
  const std::string_view held(bytes.get(), text.size());
  for (std::size_t step : {1, 3, 16, 4096}) {
    for (int order = 0; order < 3; ++order) {
      if (order == 1) std::reverse(places.begin(), places.end());
      if (order == 2) std::shuffle(places.begin(), places.end(), random);
      PlaceIndex index(held, step);
      for (const Place& p : places)
        ASSERT_EQ(index.offsetOf(p), offsetOfPlain(held, p))
            << "at " << p.line << ":" << p.column << ", marks every " << step << " bytes, order "
            << order << ", text of " << text.size() << " bytes";
    }
  }
}

TEST(checker_place_index, sameOffsetsAsThePlainWalk) {
  std::mt19937 random(19);
  const std::vector<std::string_view> texts = {
      "",
      "\r",
      "\r\n",
      "int a = 5;\r\na = a + b;\r\n",
      "a lone CR\rtakes a character along, CR CR LF\r\r\n, LF\n alone is none, last CR\r",
      "añadió 中文 😀 e\xCC\x81 \t tab\r\nlínea dos\r\n\r\nfin",
      "cut short \xC3 overlong \xC0\x8A lone \x85 \xBF \xFF\xFE \xE2\x80\rend \xF0\x9F",
      "CR before a long character\r\xF0\x9F\x98\x80 and after\r\xE4\xB8\xAD.",
  };
  for (std::string_view text : texts) expectSameOffsets(text, placesOf(text), random);
}

TEST(checker_place_index, randomTexts) {
  std::mt19937 random(20);
  const std::string_view pieces[] = {"abcdefghijklmno ", "\r\n", "ó", "中", "\xF0\x9F\x98\x80",
                                     "\t",               "\r",   "\n", "\r\r", "x"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const std::size_t length = random() % 400;
    while (text.size() < length) {
      if (random() % 16 == 0)
        text += static_cast<char>(random() % 256);
      else if (random() % 8 == 0)
        text += std::string(random() % 100, 'w');  // lines longer than a few marks' steps
      else
        text += pieces[random() % std::size(pieces)];
    }
    expectSameOffsets(text, placesOf(text), random);
  }
}

}  // namespace
