/*
 * Looks up finding and note kinds by id in the header's constant tables, and turns a stored
 * explanation into the wording for one reader. Both tables share the same two templates and
 * helpers.
 */
#include "common/finding_kinds.h"

#include <algorithm>

namespace velmaro {

namespace {

// The entry of `kinds` with that id, or nullptr.
template <typename Info, std::size_t N>
const Info* byId(const std::array<Info, N>& kinds, std::string_view id) {
  const auto it =
      std::find_if(kinds.begin(), kinds.end(), [&](const Info& info) { return info.id == id; });
  // Points into the constant table itself, so the result stays valid for the whole run.
  return it == kinds.end() ? nullptr : &*it;
}

// An explanation with each "[[checker|window]]" passage read for `reader`.
std::string readFor(std::string_view rest, Reader reader) {
  std::string text;
  for (std::size_t open; (open = rest.find("[[")) != std::string_view::npos;) {
    // No check for npos is needed: the header's static_assert refuses tables with unpaired
    // passages. In "a[[b|c]]d", open is 1, bar 4 and close 6: the checker reads "abd", the window
    // "acd".
    const std::size_t bar = rest.find('|', open), close = rest.find("]]", bar);
    text.append(rest.substr(0, open));
    text.append(reader == Reader::Checker ? rest.substr(open + 2, bar - open - 2)
                                          : rest.substr(bar + 1, close - bar - 1));
    rest.remove_prefix(close + 2);
  }
  return text.append(rest);
}

}  // namespace

std::string explanationFor(const KindInfo& kind, Reader reader) {
  return readFor(kind.explanation, reader);
}

const KindInfo* kindById(std::string_view id) {
  return byId(kFindingKinds, id);
}

const NoteInfo* noteById(std::string_view id) {
  return byId(kNoteKinds, id);
}

std::string explanationFor(const NoteInfo& note, Reader reader) {
  return readFor(note.explanation, reader);
}

std::string_view analysisName(AnalysisName analysis) {
  return analysis == AnalysisName::Lexical ? "lexical" : "syntactic";
}

}  // namespace velmaro
