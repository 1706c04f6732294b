// The two analyses as the window's commands run them, after the menu wiring.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "common/finding.h"
#include "common/window.h"
#include "lexer/lexical_check.h"
#include "syntax/names.h"
#include "syntax/table.h"

namespace velmaro {

using lexer::lexicalCheck;
using lexer::LexicalOutcome;

struct SyntacticOutcome {
  // The position in the filtered tokens at which the statement checker took
  // the run over; empty when the declarations ran out and the closing phase ran.
  std::optional<std::size_t> handoff;
};

// The analysis tables of a run as views into its text, for a caller that
// writes them out rather than keeps them: nothing is copied. The token tables
// (List2, List3, List10, List11) are the text's raw tokens, walked again with
// forEachRawToken; the name lists (List4 ... List8) are the recorded names in
// place; List9, when the closing phase merged them, is the five lists one
// after the other.
struct TableViews {
  std::string_view text;
  std::vector<std::string_view> names[kTypeCount];
  bool merged = false;
};

// One syntactic analysis run over the analysis text. When `tables` is given it
// receives the run's analysis tables as the run leaves them; when `findings`
// is given, the record of every finding line, in the pane's order.
SyntacticOutcome syntacticAnalysis(std::string_view text, Window& window,
                                   AnalysisTables* tables = nullptr,
                                   FindingSink* findings = nullptr);
// The same, the tables left as views.
SyntacticOutcome syntacticAnalysis(std::string_view text, Window& window, TableViews& tables,
                                   FindingSink* findings = nullptr);

}  // namespace velmaro
