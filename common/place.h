// Where a finding's subject stands in the analysis text, and the records that
// carry it to a caller that asked for them. Lines are counted as the analyses
// count them: a CR ends a line and takes the character after it along (the LF
// of a CR LF pair), and the next line starts right after that character.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/finding.h"
#include "common/text.h"

namespace velmaro {

// The places of byte positions of a text, asked for in text order: each one
// is counted on from the one before, so that a run of them costs one pass
// over the text. A position before the line of the one before is counted
// again from the start of the text.
class PlaceCounter {
 public:
  explicit PlaceCounter(std::string_view text) : text_(text) {}

  // The place of the character that starts at byte `pos` (or of the end of
  // the text, at its size).
  Place at(std::size_t pos);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;        // counted up to here
  std::size_t lineStart_ = 0;  // where the line of pos_ starts
  Place place_{1, 1};          // the place of pos_
};

// Just past a subject that starts at `start` and holds no CR.
inline Place placeAfter(Place start, std::string_view subject) {
  return {start.line, start.column + charCount(subject)};
}

// The place `relative`, counted from 1:1 at a part of a text, in the whole
// text, where the part starts at `partStart`.
inline Place inWhole(Place partStart, Place relative) {
  if (relative.line == 1) return {partStart.line, partStart.column + relative.column - 1};
  return {partStart.line + relative.line - 1, relative.column};
}

// Hands the pane lines of one analysis run on as records, in their order.
class RecordWriter {
 public:
  RecordWriter(FindingSink& sink, AnalysisName analysis, std::string_view text)
      : places_(text), sink_(sink), analysis_(analysis), text_(text) {}

  // A pane line joined from its pieces, its CR LF included, for the pane; it
  // is the text of the next record, without the CR LF.
  std::string_view join(std::initializer_list<std::string_view> pieces);

  // The record of the line last joined, whose subject starts at `start`.
  void add(FindingKind kind, Place start, std::string_view subject, Place first = {});
  // The same for a subject that is a view into the text, which takes the
  // place where the view starts, even when it is empty.
  void add(FindingKind kind, std::string_view subject) { add(kind, placeOf(subject), subject); }

  // The place where a view into the text starts; views are asked for in text
  // order, as PlaceCounter counts them.
  Place placeOf(std::string_view inText) {
    return places_.at(static_cast<std::size_t>(inText.data() - text_.data()));
  }

 private:
  PlaceCounter places_;
  FindingSink& sink_;
  AnalysisName analysis_;
  std::string_view text_;
  std::string line_;
};

}  // namespace velmaro
