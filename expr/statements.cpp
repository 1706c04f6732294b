#include "expr/statements.h"

#include <optional>

#include "common/number.h"
#include "common/parallel.h"
#include "common/place.h"
#include "expr/statement_pieces.h"
#include "expr/statement_rule.h"
#include "syntax/scanner.h"

namespace velmaro {

using namespace statement_rule;

namespace {

// The walk over the tokens that `Scanner` yields from the text.
template <class Scanner>
void walkTokens(std::string_view text, const DeclaredNames& names, Window& window,
                FindingSink* findings) {
  PaneBatch pane(window);
  FindingWriter out(pane, findings, AnalysisName::Syntactic, text);

  // The tested token t between p and n; past either end of the text a
  // neighbour is empty. A token keeps its place once counted, for the
  // records, and places are counted in text order: p, t, then n.
  struct Neighbour {
    std::string_view text;
    std::optional<Place> place;
  };
  // They take turns in three places, handed on by pointer: copying them
  // would read back, as a whole, a token just stored in two halves, and the
  // processor waits for that.
  Neighbour places[3];
  Neighbour *p = &places[0], *t = &places[1], *n = &places[2];
  const auto placeOf = [&](Neighbour* x) {
    if (!x->place && !x->text.empty()) x->place = out.placeOf(x->text);
    return x->place.value_or(Place{});
  };
  const auto isOperand = [&](Side side) {
    const std::string_view x = side == Side::Before ? p->text : n->text;
    return isNumber(x) || names.declarado(x);
  };
  const auto write = [&](const Finding& f) {
    out.writeAt(
        f.kind,
        [&] {
          const Place before = placeOf(p), at = placeOf(t), after = placeOf(n);
          // An empty quoted token stands at the tested one.
          return Subject{f.quoted,
                         f.quoted.empty() ? at : f.side == Side::Before ? before : after};
        },
        f.quoted);
  };

  Scanner scanner(text);
  Token token;
  bool more = scanner.next(token);
  if (more) n->text = token.text;
  while (more) {
    Neighbour* const gone = p;
    p = t;
    t = n;
    n = gone;
    more = scanner.next(token);
    n->text = more ? token.text : std::string_view();
    n->place.reset();
    check(p->text, t->text, n->text, isOperand, write);
  }
  pane.flush();
}

}  // namespace

void walkStatementsPlain(std::string_view text, const DeclaredNames& names, Window& window,
                         FindingSink* findings) {
  walkTokens<FilteredScannerPlain>(text, names, window, findings);
}

void walkStatements(std::string_view text, const DeclaredNames& names, Window& window,
                    FindingSink* findings) {
  walkTokens<FilteredScanner>(text, names, window, findings);
}

void otro(std::string_view text, const DeclaredNames& names, Window& window, std::size_t pieceSize,
          FindingSink* findings) {
  // The walk's form: plain below a block of 64 bytes, which the mask scanner
  // reads byte by byte anyway; on the mask scanner below `pieceSize` bytes,
  // or always in a single-threaded build; in pieces on several threads from
  // there.
  if (text.size() < 64) {
    walkStatementsPlain(text, names, window, findings);
  } else if constexpr (kThreaded) {
    if (text.size() < pieceSize)
      walkStatements(text, names, window, findings);
    else
      walkInPieces(text, names, window, pieceSize, findings);
  } else {
    walkStatements(text, names, window, findings);
  }
  if (!window.paneIsEmpty()) syntaxCorrectionPrompt(window);
}

}  // namespace velmaro
