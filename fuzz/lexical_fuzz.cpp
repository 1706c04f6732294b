// The lexical check on arbitrary bytes, against its plain character-by-character
// form and the shape of its pane.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/analyses.h"
#include "analysis/recorder.h"
#include "checks.h"
#include "lexer/check_range.h"

namespace {

using namespace velmaro::fuzz;
using velmaro::RecordedDialog;
using velmaro::Recorder;

// Spelled out apart from the lexer's own table, so that a member missing there shows up as a
// finding that quotes it. CR belongs to the alphabet, LF does not.
constexpr std::string_view kAlphabetMembers =
    "*+,-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz=[]_{}()\r ;\"";

// A character of several bytes is foreign whatever its bytes are; the size test also keeps
// character[0] off an empty view.
bool inAlphabet(std::string_view character) {
  return character.size() == 1 && kAlphabetMembers.find(character[0]) != std::string_view::npos;
}

// The pane the check should leave: one line per foreign character that the
// plain check finds, numbered in order, with its line.
std::string expectedPane(std::string_view text, std::size_t& errors) {
  std::string pane;
  std::size_t line = 1;
  errors = 0;
  // `line` is the check's running count, while a finding's own line comes in as `at`. The text
  // "a#b" gives " error 1: #..........Linea 1" with CR LF, and errors ends at 1.
  velmaro::lexer::checkRangePlain(text, 0, text.size(), line,
                                  [&](std::string_view c, std::size_t at) {
                                    pane += " error " + decimal(++errors) + ": " + std::string(c) +
                                            "..........Linea " + decimal(at) + "\r\n";
                                    return true;
                                  });
  return pane;
}

// Reads one finding line " error N: C..........Linea L" off the front of the
// pane, C being one character; answers C.
std::string_view takeFinding(std::string_view& pane, std::size_t number) {
  // Each piece is tested and then cut off `pane`, so on return the caller's view stands at the
  // next finding. A skipped or repeated number fails here.
  const std::string head = " error " + decimal(number) + ": ";
  require(pane.substr(0, head.size()) == head, "a finding line starts with its number", pane);
  pane.remove_prefix(head.size());
  require(!pane.empty(), "a finding quotes a character", pane);
  // Measured by character, since the quoted one may have several bytes. The view points into the
  // pane's storage and outlives the cuts below.
  const std::string_view c = pane.substr(0, characterAt(pane, 0));
  pane.remove_prefix(c.size());
  constexpr std::string_view kLine = "..........Linea ";
  require(pane.substr(0, kLine.size()) == kLine, "the character is followed by its line", pane);
  pane.remove_prefix(kLine.size());
  std::size_t digits = 0;
  while (digits < pane.size() && pane[digits] >= '0' && pane[digits] <= '9') ++digits;
  require(digits > 0 && pane[0] != '0', "a plain decimal line number", pane);
  pane.remove_prefix(digits);
  require(pane.substr(0, 2) == "\r\n", "the line ends with CR LF", pane);
  pane.remove_prefix(2);
  return c;
}

}  // namespace

// libFuzzer calls this once per input. One recorded run of the check is compared with the plain
// form, then judged as one of three cases: empty text, clean text or findings, the first two
// returning early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Recorder window;
  // The parity of the size picks the answer to the correction prompt, so both answers get
  // exercised and an input repeats its own: 5 bytes say Yes, 4 say No.
  window.answers = {size % 2 == 1};
  velmaro::FindingList records;
  const velmaro::LexicalOutcome outcome = velmaro::lexicalCheck(text, window, &records);
  const std::string& pane = window.pane();
  const auto& dialogs = window.dialogs();

  // The block scan finds the characters and counts the lines of the plain form.
  {
    using Found = std::vector<std::pair<std::string_view, std::size_t>>;
    Found plain, fast;
    std::size_t plainLines = 1, fastLines = 1;
    velmaro::lexer::checkRangePlain(text, 0, size, plainLines, [&](std::string_view c, std::size_t at) {
      plain.emplace_back(c, at);
      return true;
    });
    velmaro::lexer::checkRange(text, 0, size, fastLines, [&](std::string_view c, std::size_t at) {
      fast.emplace_back(c, at);
      return true;
    });
    require(fast == plain && fastLines == plainLines, "the block scan finds what the plain check finds",
            text);
  }

  std::size_t errors = 0;
  const std::string expected = expectedPane(text, errors);
  require(outcome.errors == errors, "the error count");
  require(outcome.enablesSyntactic == (!text.empty() && errors == 0), "opens the syntactic check");
  require(outcome.showsModify == !text.empty(), "shows Modificar");

  require(records.list.size() == errors, "one record per finding line");
  // Has to come before the errors == 0 branch, which an empty text would also enter.
  if (text.empty()) {
    require(pane == "No se pudo efectuar el Analisis Léxico ", "the empty text's status", pane);
    require(dialogs.size() == 1 && dialogs[0].kind == RecordedDialog::Kind::Error &&
                dialogs[0].text == "No hay expresiones a evaluar",
            "the empty text's box");
    require(!window.paneVisible() && window.editorEnabled(), "the editor back after the box");
    return 0;
  }
  if (errors == 0) {
    require(pane == "Análisis de Léxico Correcto", "the clean status", pane);
    require(dialogs.empty() && window.paneVisible() && !window.editorEnabled(), "a clean check");
    return 0;
  }

  // Each line's record: its text, its character where the record places it.
  const auto places = characterPlaces(text);
  std::string_view rest = pane;
  std::size_t last = 0;
  for (std::size_t n = 1; !rest.empty(); ++n) {
    // Cut before takeFinding moves `rest` on, and without the CR LF, which the record's text
    // leaves out too.
    const std::string_view line = rest.substr(0, rest.find("\r\n", 1));
    const std::string_view c = takeFinding(rest, n);
    require(!inAlphabet(c), "a finding quotes a foreign character", pane);
    const velmaro::KeptFinding& r = records.list[n - 1];
    require(r.analysis == velmaro::AnalysisName::Lexical &&
                r.kind == velmaro::FindingKind::ForeignCharacter && r.text == line &&
                r.subject == c,
            "the record of a finding line", line);
    require(line.ends_with("..........Linea " + decimal(r.start.line)),
            "the record's line is the one its pane line prints", line);
    // Going back from line and column to a byte offset ties the record to the text itself. Offsets
    // must rise strictly, so no character is reported twice; the first is exempt because it may
    // stand at offset 0, where `last` starts.
    const auto at = offsetAt(places, r.start.line, r.start.column);
    require(at && text.substr(*at, c.size()) == c && (n == 1 || *at > last),
            "the record places its character, after the one before", line);
    last = *at;
    // Columns count characters, so the end is one column on even for a character of several bytes.
    require(r.end == velmaro::Place{r.start.line, r.start.column + 1},
            "a character's record ends right after it", line);
  }
  require(pane == expected, "the findings of a character-by-character check", pane);
  // In parts of a few bytes, the check shows the same and records the same.
  Recorder parts;
  parts.answers = window.answers;
  velmaro::FindingList partRecords;
  // The part size is never 0 and follows the input: 20 bytes give max(7, 2) = 7, 800 bytes give
  // max(3, 100) = 100, so a long text is cut into about eight parts and not hundreds.
  velmaro::lexicalCheck(text, parts, std::max<std::size_t>(1 + size % 7, size / 8), &partRecords);
  require(parts.pane() == pane && partRecords.list == records.list,
          "the check in parts gives the lines and records of one check", pane);
  require(dialogs.size() == 2 && dialogs[0].kind == RecordedDialog::Kind::Error &&
              dialogs[0].text == "Existen caracteres invalidos en las expresiones" &&
              dialogs[1].kind == RecordedDialog::Kind::Question &&
              dialogs[1].text == "¿Desea depurarlos?" && dialogs[0].paneLines == errors &&
              dialogs[1].paneLines == errors,
          "the lexical correction prompt after the findings");
  require(window.paneVisible() && window.editorEnabled() == (size % 2 == 1), "Yes hands back");
  return 0;
}
