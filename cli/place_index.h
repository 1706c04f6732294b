// Where a record's place stands in the analysed text, for the form that shows
// the line around a finding: the byte at which the character of a line and
// column starts. Places are counted as the analyses count them
// (common/place.h): a CR ends a line and takes the character after it along.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "common/finding.h"
#include "common/tuning.h"

namespace velmaro::cli {

// The byte where the character at `place` starts, walked from the start of
// the text: the plain form that PlaceIndex is held to. A column past the end
// of its line gives the end of the line (its CR, or the end of the text);
// nothing for line or column 0, or for a line that the text does not have.
std::optional<std::size_t> offsetOfPlain(std::string_view text, Place place);

// The same, for places asked for in any order, in time linear in the text
// for places asked for in text order: a walk starts from where the last one
// ended, or from the last of the marks that the walks leave every `step`
// bytes, whichever is nearer, so that a place behind costs a walk of `step`
// bytes at most. Memory: one mark per `step` bytes of the text walked over.
class PlaceIndex {
 public:
  explicit PlaceIndex(std::string_view text = {}, std::size_t step = tuning::kPlaceMarkStep);
  std::optional<std::size_t> offsetOf(Place place);

 private:
  struct Mark {
    Place place;
    std::size_t offset;
  };
  // Walks `at` on to `to`, or to the end of the line or text before it; answers
  // whether it got there.
  bool walk(Mark& at, Place to);
  void passed(const Mark& at);  // leaves a mark where the text is walked for the first time

  std::string_view text_;
  std::size_t step_;
  std::vector<Mark> marks_;  // in text order, the first at the start of the text
  Mark furthest_;            // the furthest any walk got
  Mark last_;                // where the last walk ended
};

}  // namespace velmaro::cli
