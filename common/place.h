// Where a finding's subject stands in the analysis text, and the one way the
// analyses write a finding: its pane line and, for a caller that asked for
// them, its record. Lines are counted as the analyses count them: a CR ends a
// line and takes the character after it along (the LF of a CR LF pair), and
// the next line starts right after that character.
#pragma once

#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/finding.h"
#include "common/text.h"
#include "common/window.h"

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

// Hands `add` the pieces of a pane line of `kind`, as its arguments: the
// kind's texts with `values` between them (as many as its line holds), the
// last one with the line's CR LF. Each piece is an argument of its own rather
// than an element of a list, so that a hot loop that copies them copies a
// known kind's texts as constants.
template <class Add, class... Values>
void paneLine(FindingKind kind, Add&& add, const Values&... values) {
  assert(lineTexts(kind).values == sizeof...(Values));
  const LineTexts& t = lineTexts(kind);
  // The values are read where they stand: a copy of a view, read back as a
  // whole just after its two halves were stored, makes the processor wait.
  const std::tuple<const Values&...> given(values...);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    const auto piece = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
      if constexpr (J % 2)
        return std::string_view(std::get<J / 2>(given));
      else
        return t.texts[J / 2];
    };
    add(piece(std::integral_constant<std::size_t, I>())..., t.end());
  }(std::make_index_sequence<2 * sizeof...(Values)>());
}

// A finding's subject as its record gives it: the quoted token or character
// (for repeated names, the name), where it starts, and for repeated names
// where the first name equal to it starts.
struct Subject {
  std::string_view text;
  Place start;
  Place first{};
};

// Writes the findings of one analysis run, each at one call: its pane line to
// `pane` (a PaneBatch, or the window itself) and, when a sink is given, its
// record, in the order of the lines. Without a sink it writes the line alone
// and counts no place.
template <class Pane>
class FindingWriter {
 public:
  FindingWriter(Pane& pane, FindingSink* sink, AnalysisName analysis, std::string_view text)
      : pane_(pane), sink_(sink), analysis_(analysis), text_(text), places_(text) {}

  // A finding whose subject is a view into the text, which stands where the
  // view starts, even when it is empty; `values` are the pieces of its line.
  template <class... Values>
  void write(FindingKind kind, std::string_view inText, const Values&... values) {
    writeAt(kind, [&] { return Subject{inText, placeOf(inText)}; }, values...);
  }

  // The same for a subject given whole: a Subject, or a function that answers
  // it, called only when the record is made.
  template <class Located, class... Values>
  void writeAt(FindingKind kind, Located&& subject, const Values&... values) {
    if (!sink_) [[likely]] {
      paneLine(kind, [&](auto... pieces) { addToPane(pane_, {pieces...}); }, values...);
      return;
    }
    line_.clear();
    paneLine(kind, [&](auto... pieces) { (line_.append(pieces), ...); }, values...);
    addToPane(pane_, {line_});
    const Subject s = made(subject);
    const std::string_view text(line_.data(), line_.size() - kLineEnd.size());
    sink_->finding(analysis_, {kind, s.start, placeAfter(s.start, s.text), s.text, text, s.first});
  }

  // The place where a view into the text starts; views are asked for in text
  // order, as PlaceCounter counts them.
  Place placeOf(std::string_view inText) {
    return places_.at(static_cast<std::size_t>(inText.data() - text_.data()));
  }

 private:
  template <class Located>
  static Subject made(Located& subject) {
    if constexpr (std::is_invocable_v<Located&>)
      return subject();
    else
      return subject;
  }

  Pane& pane_;
  FindingSink* sink_;
  AnalysisName analysis_;
  std::string_view text_;
  PlaceCounter places_;
  std::string line_;  // the line of the last record, CR LF included
};

}  // namespace velmaro
