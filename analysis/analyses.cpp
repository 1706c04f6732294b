#include "analysis/analyses.h"

#include "expr/statements.h"
#include "syntax/declarations.h"
#include "syntax/names.h"
#include "syntax/scanner.h"

namespace velmaro {

namespace {

void fillTables(std::string_view text, const DeclaredNames& names, bool merged,
                AnalysisTables& tables) {
  tables = AnalysisTables{};
  RawScanner scanner(text);
  for (Token token; scanner.next(token);) {
    tables.rawTokens.append(token.text);
    tables.rawLines.push_back(token.line);
    if (token.text.empty() || token.text == " ") continue;
    tables.tokens.append(token.text);
    tables.tokenLines.push_back(token.line);
  }
  for (std::size_t t = 0; t < kTypeCount; ++t)
    for (std::string_view name : names.list(static_cast<Type>(t))) tables.names[t].append(name);
  if (merged)
    for (std::string_view name : names.merged()) tables.allNames.append(name);
}

}  // namespace

SyntacticOutcome syntacticAnalysis(std::string_view text, Window& window, AnalysisTables* tables,
                                   FindingSink* findings) {
  window.clearPane();
  window.disableEditor();

  DeclaredNames names(text);
  SyntacticOutcome outcome;
  outcome.handoff = declarationLoop(text, names, window, findings);
  names.index();
  if (outcome.handoff)
    otro(text, names, window, findings);
  else
    closingPhase(names, window, findings);

  if (tables) fillTables(text, names, !outcome.handoff, *tables);
  return outcome;
}

}  // namespace velmaro
