// A finding as data: what an analysis writes to the results pane, with its
// kind and the place of its subject in the analysed text. The pane line stays
// the analysis' own output; a record is made beside it only for a caller that
// asks (see FindingSink and FindingWriter), so the pane-only paths pay nothing
// for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/finding_kinds.h"

namespace velmaro {

// 1-based; columns count code points from the start of the line, a line
// starting right after a CR and the character that the CR takes with it.
struct Place {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

struct FindingRecord {
  FindingKind kind;
  Place start;
  Place end;                 // just past the subject; equal to start when it is empty
  std::string_view subject;  // the quoted token or character; for repeated names, the name
  std::string_view text;     // the pane line, without its CR LF
  Place first;               // repeated names: the first recorded name equal to `subject`
};

// A note: what a text that passes the analyses may still lack to be a
// program, at a place of the text as a finding's record gives it.
struct NoteRecord {
  NoteKind kind;
  Place start;
  Place end;                 // just past the subject; equal to start when it is empty
  std::string_view subject;  // a view into the text: the word, the "//", the statement
};

// Receives the records of a run in the order of the pane lines; the views are
// valid only during the call.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  virtual void finding(AnalysisName analysis, const FindingRecord& record) = 0;
};

}  // namespace velmaro
