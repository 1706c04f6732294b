/*
 * Runs the declaration loop over a text, then either the statement checker or the closing phase,
 * and gives out the resulting tables in two forms. Both entry points go through the same run();
 * the owning form is filled from the views once that run has ended.
 */
#include "analysis/analyses.h"

#include "expr/statements.h"
#include "syntax/declarations.h"
#include "syntax/names.h"
#include "syntax/scanner.h"

namespace velmaro {

namespace {

SyntacticOutcome run(std::string_view text, Window& window, TableViews* tables,
                     FindingSink* findings) {
  window.clearPane();
  window.disableEditor();

  DeclaredNames names(text);
  SyntacticOutcome outcome;
  outcome.handoff = declarationLoop(text, names, window, findings);
  names.index();
  // Tests that a position is present, not its value, so a handoff at token 0 still counts as one.
  if (outcome.handoff)
    otro(text, names, window, findings);
  else
    closingPhase(names, window, findings);

  if (tables) {
    tables->text = text;
    for (std::size_t t = 0; t < kTypeCount; ++t) tables->names[t] = names.list(static_cast<Type>(t));
    tables->merged = !outcome.handoff;
  }
  return outcome;
}

}  // namespace

SyntacticOutcome syntacticAnalysis(std::string_view text, Window& window, TableViews& tables,
                                   FindingSink* findings) {
  return run(text, window, &tables, findings);
}

SyntacticOutcome syntacticAnalysis(std::string_view text, Window& window, AnalysisTables* tables,
                                   FindingSink* findings) {
  if (!tables) return run(text, window, nullptr, findings);
  TableViews views;
  const SyntacticOutcome outcome = run(text, window, &views, findings);
  *tables = AnalysisTables{};
  // Every token goes to the raw lists and the filtered ones also to the second pair, so each text
  // keeps its line at the same index.
  forEachRawToken(text, [&](const Token& token, bool filtered) {
    tables->rawTokens.append(token.text);
    tables->rawLines.push_back(token.line);
    if (!filtered) return;
    tables->tokens.append(token.text);
    tables->tokenLines.push_back(token.line);
  });
  for (std::size_t t = 0; t < kTypeCount; ++t)
    for (std::string_view name : views.names[t]) tables->names[t].append(name);
  // After a handoff the merged list stays empty.
  if (views.merged)
    for (const auto& list : views.names)
      for (std::string_view name : list) tables->allNames.append(name);
  return outcome;
}

}  // namespace velmaro
