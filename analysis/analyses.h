// The two analyses as the window's commands run them, after the menu wiring.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/finding.h"
#include "common/window.h"
#include "lexer/lexical_check.h"
#include "syntax/table.h"

namespace velmaro {

using lexer::lexicalCheck;
using lexer::LexicalOutcome;

struct SyntacticOutcome {
  // The position in the filtered tokens at which the statement checker took
  // the run over; empty when the declarations ran out and the closing phase ran.
  std::optional<std::size_t> handoff;
};

// One syntactic analysis run over the analysis text. When `tables` is given it
// receives the run's analysis tables as the run leaves them; when `findings`
// is given, the record of every finding line, in the pane's order.
SyntacticOutcome syntacticAnalysis(std::string_view text, Window& window,
                                   AnalysisTables* tables = nullptr,
                                   FindingSink* findings = nullptr);

}  // namespace velmaro
