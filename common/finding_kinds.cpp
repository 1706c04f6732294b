#include "common/finding_kinds.h"

#include <algorithm>

namespace velmaro {

const KindInfo* kindById(std::string_view id) {
  const auto it = std::find_if(kFindingKinds.begin(), kFindingKinds.end(),
                               [&](const KindInfo& info) { return info.id == id; });
  return it == kFindingKinds.end() ? nullptr : &*it;
}

namespace {

// An explanation with each "[[checker|window]]" passage read for `reader`.
std::string readFor(std::string_view rest, Reader reader) {
  std::string text;
  for (std::size_t open; (open = rest.find("[[")) != std::string_view::npos;) {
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

const NoteInfo* noteById(std::string_view id) {
  const auto it = std::find_if(kNoteKinds.begin(), kNoteKinds.end(),
                               [&](const NoteInfo& info) { return info.id == id; });
  return it == kNoteKinds.end() ? nullptr : &*it;
}

std::string explanationFor(const NoteInfo& note, Reader reader) {
  return readFor(note.explanation, reader);
}

std::string_view analysisName(AnalysisName analysis) {
  return analysis == AnalysisName::Lexical ? "lexical" : "syntactic";
}

}  // namespace velmaro
