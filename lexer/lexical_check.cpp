#include "lexer/lexical_check.h"

#include <algorithm>
#include <vector>

#include "common/guessed_parts.h"
#include "common/place.h"
#include "common/text.h"
#include "lexer/block_scan.h"

namespace velmaro::lexer {

namespace {

constexpr std::string_view kClean = "Análisis de Léxico Correcto";
constexpr std::string_view kNothingToCheck = "No se pudo efectuar el Analisis Léxico ";
constexpr std::string_view kNoExpressions = "No hay expresiones a evaluar";
constexpr std::string_view kInvalidCharacters = "Existen caracteres invalidos en las expresiones";
constexpr std::string_view kCleanUpQuestion = "¿Desea depurarlos?";

// The pieces of the finding line of a foreign character, handed to `add`.
using Pieces = std::initializer_list<std::string_view>;
template <class Add>
void foreignLine(Add&& add, std::size_t error, std::string_view character, std::size_t line) {
  add(Pieces{" error ", Decimal(error).view(), ": ", character, "..........Linea ",
             Decimal(line).view(), kLineEnd});
}

// Checks the characters from `pos` up to `end` (where a character starts and
// no CR ends), counting lines into `line`. Each foreign character goes to
// `foreign`, with its line, which answers whether the check goes on.
template <class Foreign>
void checkRange(std::string_view text, std::size_t pos, std::size_t end, std::size_t& line,
                Foreign&& foreign) {
  while (pos < end) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '\r') {
      // The character a CR takes along (the LF of a CR LF pair) is never examined.
      ++line;
      pos = afterLineEnd(text, pos);
      continue;
    }
    if (isMember(byte)) {
      // A run of members is scanned in blocks; the last partial block, byte
      // by byte. A foreign byte never starts a run, so it skips the blocks.
      const Run run = cleanPrefix(text.data() + pos, end - pos);
      pos += run.length == 0 ? 1 : run.length;
      line += run.lines;
      continue;
    }
    const std::size_t length = charLength(text, pos);
    if (!foreign(text.substr(pos, length), line)) return;
    pos += length;
  }
}

// Where a big text may be cut for checking its parts at once.
std::size_t cutAtOrAfter(std::string_view text, std::size_t pos) {
  while (!mayCutAt(text, pos)) ++pos;
  return pos;
}

}  // namespace

LexicalOutcome lexicalCheck(std::string_view text, Window& window, std::size_t partSize,
                            FindingSink* findings) {
  window.disableEditor();
  window.clearPane();

  LexicalOutcome outcome;
  std::size_t line = 1;
  std::size_t pos = 0;

  // A big text is first checked in parts on several threads, for the clean
  // parts at its start: only their lines are counted. From the first part
  // with a foreign character on, the check goes on in order, writing.
  if (partSize > 0 && text.size() >= 2 * partSize) {
    std::vector<std::size_t> cuts{0};
    while (cuts.back() < text.size())
      cuts.push_back(cutAtOrAfter(text, std::min(text.size(), cuts.back() + partSize)));
    struct Part {
      std::size_t lines = 0;
      bool clean = true;
    };
    std::vector<Part> parts(cuts.size() - 1);
    takeAgreeingParts(
        parts.size(),
        [&](std::size_t k) {
          checkRange(text, cuts[k], cuts[k + 1], parts[k].lines,
                     [&](std::string_view, std::size_t) { return parts[k].clean = false; });
          return parts[k].clean;
        },
        [&](std::size_t k) {
          if (!parts[k].clean) return false;
          line += parts[k].lines;
          pos = cuts[k + 1];
          return true;
        });
  }

  PaneBatch pane(window);
  if (findings) {
    RecordWriter records(*findings, AnalysisName::Lexical, text);
    checkRange(text, pos, text.size(), line, [&](std::string_view character, std::size_t at) {
      const auto add = [&](Pieces pieces) {
        pane.add({records.join(pieces)});
        records.add(FindingKind::ForeignCharacter, character);
      };
      foreignLine(add, ++outcome.errors, character, at);
      return true;
    });
  } else {
    checkRange(text, pos, text.size(), line, [&](std::string_view character, std::size_t at) {
      foreignLine([&](Pieces pieces) { pane.add(pieces); }, ++outcome.errors, character, at);
      return true;
    });
  }
  pane.flush();

  if (outcome.errors == 0) {
    window.revealPane();
    setPaneText(window, kClean);
  }
  if (text.empty()) {
    setPaneText(window, kNothingToCheck);
    window.showError(kNoExpressions);
    window.hidePane();
    window.enableEditorWithFocus();
  }
  outcome.enablesSyntactic = !text.empty() && outcome.errors == 0;
  if (outcome.errors > 0) correctionPrompt(window, kInvalidCharacters, kCleanUpQuestion);
  outcome.showsModify = !text.empty();
  return outcome;
}

}  // namespace velmaro::lexer
