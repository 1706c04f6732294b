#include "lexer/lexical_check.h"

#include "common/text.h"
#include "lexer/block_scan.h"

namespace velmaro::lexer {

namespace {

constexpr std::string_view kClean = "Análisis de Léxico Correcto";
constexpr std::string_view kNothingToCheck = "No se pudo efectuar el Analisis Léxico ";
constexpr std::string_view kNoExpressions = "No hay expresiones a evaluar";
constexpr std::string_view kInvalidCharacters = "Existen caracteres invalidos en las expresiones";
constexpr std::string_view kCleanUpQuestion = "¿Desea depurarlos?";

// One flag per byte: true for the ASCII members of the alphabet. Every byte of
// a multi-byte character is above 127, hence foreign, like the character.
struct AlphabetTable {
  bool member[256] = {};
  constexpr AlphabetTable() {
    for (char c : kAlphabet) member[static_cast<unsigned char>(c)] = true;
  }
};
constexpr AlphabetTable kMembers;

void reportForeign(PaneBatch& pane, std::size_t error, std::string_view character,
                   std::size_t line) {
  pane.add({" error ", Decimal(error).view(), ": ", character, "..........Linea ",
            Decimal(line).view(), kLineEnd});
}

}  // namespace

LexicalOutcome lexicalCheck(std::string_view text, Window& window) {
  window.disableEditor();
  window.clearPane();

  LexicalOutcome outcome;
  PaneBatch pane(window);
  std::size_t line = 1;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '\r') {
      // The character after a CR (the LF of a CR LF pair) is never examined.
      ++line;
      ++pos;
      if (pos < text.size()) pos += charLength(text, pos);
      continue;
    }
    if (kMembers.member[byte]) {
      // A run of members is scanned in blocks; the last partial block, byte
      // by byte. A foreign byte never starts a run, so it skips the blocks.
      const Run run = cleanPrefix(text.data() + pos, text.size() - pos);
      pos += run.length == 0 ? 1 : run.length;
      line += run.lines;
      continue;
    }
    const std::size_t length = charLength(text, pos);
    reportForeign(pane, ++outcome.errors, text.substr(pos, length), line);
    pos += length;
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
