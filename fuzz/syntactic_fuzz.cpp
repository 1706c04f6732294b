// A whole syntactic analysis run on arbitrary bytes: the pane's lines, the
// boxes, the tables against each other and against a plain model of the
// scanner, the streaming scanners against the raw one, and the statement
// checker's lines against its plain walk, also when walked in pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/analyses.h"
#include "analysis/notes.h"
#include "analysis/recorder.h"
#include "checks.h"
#include "common/number.h"
#include "common/place.h"
#include "expr/statements.h"
#include "syntax/declarations.h"
#include "syntax/names.h"
#include "syntax/scanner.h"

namespace {

using namespace velmaro::fuzz;
using velmaro::AnalysisTables;
using velmaro::RecordedDialog;
using velmaro::Recorder;
using velmaro::Table;
using Strings = std::vector<std::string>;
using Lines = std::vector<std::size_t>;

constexpr std::string_view kDelimiterTokens = ";+-*/()=, ";

// Raw tokens and their lines, character by character: every delimiter ends
// the token being built, all but CR are tokens of their own, the end of the
// text ends the last one, and a CR swallows the character after it.
// `starts` gets where each token starts in the text.
void rawModel(std::string_view text, Strings& tokens, Lines& lines, Lines& starts) {
  std::string token;
  std::size_t line = 1;
  std::size_t pos = 0;
  std::size_t start = 0;
  const auto end = [&](std::string_view t, std::size_t at) {
    tokens.emplace_back(t), lines.push_back(line), starts.push_back(at);
  };
  for (;;) {
    if (pos >= text.size()) {
      if (pos == text.size()) end(token, start);
      return;
    }
    const std::string_view c = text.substr(pos, characterAt(text, pos));
    pos += c.size();
    if (c == "\r") {
      end(token, start);
      token.clear();
      ++line;
      if (pos < text.size())
        pos += characterAt(text, pos);
      else
        ++pos;  // the skip takes the loop past the end: no token is ended by it
      start = pos;
    } else if (c.size() == 1 && kDelimiterTokens.find(c[0]) != std::string_view::npos) {
      end(token, start);
      token.clear();
      end(c, pos - 1);
      start = pos;
    } else {
      token += c;
    }
  }
}

Strings entries(const Table& t) {
  return t.entries();
}

// The statement checker's lines as the plain walk writes them, on the
// names of one declaration loop.
std::string plainWalk(std::string_view text) {
  velmaro::DeclaredNames names(text);
  Recorder loop, walk;
  velmaro::declarationLoop(text, names, loop, std::size_t(0));
  names.index();
  velmaro::walkStatementsPlain(text, names, walk);
  return walk.pane();
}

bool isDecimal(std::string_view s) {
  if (s.empty() || s[0] == '0') return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A declaration finding "Error, Línea" L message token; answers whether the
// line has that shape, with L and the token.
bool declarationFinding(std::string_view line, std::size_t& number, std::string_view& token) {
  static constexpr std::string_view kMessages[] = {"Nombre de identificador invalido",
                                                   "Tipo asignado incorrecto",
                                                   "Longitud incorrecta (solo un caracter)",
                                                   "Error de sintaxis",
                                                   "Debe de ir entre ' '  ",
                                                   "Debe de ir entre \" \"  "};
  constexpr std::string_view kHead = "Error, Línea";
  if (line.substr(0, kHead.size()) != kHead) return false;
  line.remove_prefix(kHead.size());
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (!isDecimal(line.substr(0, digits))) return false;
  number = std::stoul(std::string(line.substr(0, digits)));
  line.remove_prefix(digits);
  for (std::string_view message : kMessages)
    if (line.substr(0, message.size()) == message) {
      token = line.substr(message.size());
      return true;
    }
  return false;
}

velmaro::FindingKind kindOfDeclarationLine(std::string_view line) {
  using K = velmaro::FindingKind;
  static constexpr std::pair<std::string_view, K> kKinds[] = {
      {"Nombre de identificador invalido", K::BadName},
      {"Tipo asignado incorrecto", K::WrongType},
      {"Longitud incorrecta (solo un caracter)", K::WrongLength},
      {"Error de sintaxis", K::BadSyntax},
      {"Debe de ir entre ' '  ", K::MissingApostrophes},
      {"Debe de ir entre \" \"  ", K::MissingQuotes}};
  line.remove_prefix(line.find_first_not_of("0123456789", std::string_view("Error, Línea").size()));
  for (const auto& [message, kind] : kKinds)
    if (line.starts_with(message)) return kind;
  return K::RepeatedNames;  // not a declaration line
}

bool repeatedNames(std::string_view line) {
  constexpr std::string_view kHead = "Error......", kTail = " variables repetidas :";
  return line.size() > kHead.size() + kTail.size() && line.substr(0, kHead.size()) == kHead &&
         line.substr(line.size() - kTail.size()) == kTail &&
         isDecimal(line.substr(kHead.size(), line.size() - kHead.size() - kTail.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Recorder window;
  window.answers = {true};
  AnalysisTables tables;
  velmaro::FindingList records;
  const velmaro::SyntacticOutcome outcome =
      velmaro::syntacticAnalysis(text, window, &tables, &records);

  // The tables against each other and against the model of the scanner.
  Strings raw;
  Lines rawLines, rawStarts;
  rawModel(text, raw, rawLines, rawStarts);
  require(entries(tables.rawTokens) == raw && tables.rawLines == rawLines,
          "raw tokens and lines as the character loop makes them", text);
  Strings filtered;
  Lines filteredLines, filteredStarts;
  for (std::size_t k = 0; k < raw.size(); ++k)
    if (!raw[k].empty() && raw[k] != " ")
      filtered.push_back(raw[k]), filteredLines.push_back(rawLines[k]),
          filteredStarts.push_back(rawStarts[k]);
  require(entries(tables.tokens) == filtered && tables.tokenLines == filteredLines,
          "filtered tokens are the raw ones without the empty and single-space ones", text);

  // The streaming scanners, the mask one and the plain one, are separate
  // code: they must yield the same tokens.
  const auto yieldsFiltered = [&](auto scanner) {
    std::size_t k = 0;
    for (velmaro::Token token; scanner.next(token); ++k)
      require(k < filtered.size() && token.text == filtered[k] && token.line == filteredLines[k],
              "the streaming scanner yields the filtered tokens with their lines", text);
    require(k == filtered.size(), "the streaming scanner yields every filtered token", text);
  };
  yieldsFiltered(velmaro::FilteredScanner(text));
  yieldsFiltered(velmaro::FilteredScannerPlain(text));
  {
    velmaro::TokenCursor cursor(text);
    for (std::size_t i = 0; i <= filtered.size() + 1; ++i) {
      const velmaro::Token& token = cursor.at(i);
      if (i < filtered.size())
        require(token.text == filtered[i] && token.line == filteredLines[i], "the cursor's token");
      else
        require(token.text.empty() && token.line == (filtered.empty() ? 1 : filteredLines.back()),
                "past the end the cursor yields the empty text on the last line");
    }
  }

  // The declaration loop run in parts on guesses must show what one run shows;
  // checked on every third input, since each part after the first may cost a
  // thread.
  if (size % 3 == 0) {
    const auto loop = [&](std::size_t partSize, Recorder& w) {
      velmaro::DeclaredNames names(text);
      velmaro::FindingList found;
      const auto handoff = velmaro::declarationLoop(text, names, w, partSize, &found);
      names.index();
      return std::tuple(handoff, names.merged(), names.firstRepeatLine(), found.list);
    };
    Recorder whole, parts;
    whole.answers = parts.answers = {true};
    // Parts of a few bytes for a short input, four or so for a long one.
    const std::size_t partSize = std::max<std::size_t>(1 + size % 13, size / 4);
    const auto one = loop(0, whole);
    require(one == loop(partSize, parts) && whole.pane() == parts.pane() &&
                whole.dialogs().size() == parts.dialogs().size(),
            "the loop in parts shows what one loop shows", text);
    for (std::size_t k = 0; k < whole.dialogs().size(); ++k)
      require(whole.dialogs()[k].text == parts.dialogs()[k].text &&
                  whole.dialogs()[k].paneLines == parts.dialogs()[k].paneLines,
              "the loop in parts shows the boxes of one loop", text);
    require(std::get<0>(one) == outcome.handoff, "the loop hands off where the analysis does");

    // The name index built in a few parts on threads holds the names of the
    // plain index and finds its first repeat.
    {
      velmaro::DeclaredNames plain(text);
      Recorder w;
      velmaro::declarationLoop(text, plain, w, std::size_t(0));
      velmaro::DeclaredNames inParts = plain;
      plain.index(SIZE_MAX);
      inParts.index(0, 1 + size % 8);
      require(inParts.firstRepeatLine() == plain.firstRepeatLine(),
              "the index in parts finds the plain index's first repeat", text);
      if (plain.firstRepeat())
        require(inParts.firstRepeat()->name.data() == plain.firstRepeat()->name.data() &&
                    inParts.firstRepeat()->first.data() == plain.firstRepeat()->first.data(),
                "the index in parts gives the plain index's repeated tokens", text);
      for (const std::string& token : filtered)
        require(inParts.declarado(token) == plain.declarado(token),
                "the index in parts answers as the plain index", token);
    }
    const std::vector<velmaro::KeptFinding>& loopRecords = std::get<3>(one);
    require(loopRecords.size() <= records.list.size() &&
                std::equal(loopRecords.begin(), loopRecords.end(), records.list.begin()),
            "the loop's records are the analysis' first ones", text);

    // The walk in pieces of a few bytes: the lines and records of one walk.
    if (outcome.handoff) {
      velmaro::DeclaredNames names(text);
      Recorder w;
      velmaro::declarationLoop(text, names, w);
      names.index();
      const std::size_t declared = loopRecords.size();
      Recorder walked;
      velmaro::FindingList pieces;
      velmaro::otro(text, names, walked, partSize, &pieces);
      require(std::equal(pieces.list.begin(), pieces.list.end(),
                         records.list.begin() + std::ptrdiff_t(declared), records.list.end()),
              "the walk in pieces gives the records of one walk", text);
    }
  }

  Strings all;
  for (const Table& list : tables.names)
    for (const std::string& name : list.entries()) all.push_back(name);
  if (outcome.handoff) {
    require(*outcome.handoff < filtered.size(), "the hand-off is at a token");
    require(tables.allNames.count() == 0, "no merge after a hand-off");
  } else {
    require(entries(tables.allNames) == all, "the merge is the five lists in order");
  }

  // The pane: whole lines of the known kinds, declaration findings first.
  std::string_view rest;
  const std::vector<std::string_view> paneLines = lines(window.pane(), rest);
  require(rest.empty(), "the pane is made of whole lines", window.pane());

  // One record per pane line, in order, with the line as its text; its
  // subject stands in the text at its place: a token, or for an empty one,
  // the place of the first or the last token.
  require(records.list.size() == paneLines.size(), "one record per pane line", window.pane());
  const auto places = characterPlaces(text);
  const auto tokenAtPlace = [&](velmaro::Place place) -> std::ptrdiff_t {
    const auto at = offsetAt(places, place.line, place.column);
    if (!at) return -1;
    const auto k = std::lower_bound(filteredStarts.begin(), filteredStarts.end(), *at);
    if (k == filteredStarts.end() || *k != *at) return -1;
    return k - filteredStarts.begin();
  };
  for (std::size_t k = 0; k < paneLines.size(); ++k) {
    const velmaro::KeptFinding& r = records.list[k];
    require(r.analysis == velmaro::AnalysisName::Syntactic && r.text == paneLines[k],
            "a record's text is its pane line", paneLines[k]);
    require(r.kind == velmaro::FindingKind::RepeatedNames || paneLines[k].ends_with(r.subject),
            "a finding line ends with its subject", paneLines[k]);
    const std::ptrdiff_t token = tokenAtPlace(r.start);
    require(token >= 0, "a record stands at a token", paneLines[k]);
    if (r.subject.empty())
      require((token == 0 || std::size_t(token) + 1 == filtered.size()) && r.end == r.start,
              "an empty subject stands at the first or the last token", paneLines[k]);
    else
      require(filtered[std::size_t(token)] == r.subject &&
                  r.end == velmaro::Place{r.start.line, r.start.column + characterCount(r.subject)},
              "a subject stands at its token and ends after it", paneLines[k]);
    if (r.kind == velmaro::FindingKind::RepeatedNames) {
      const std::ptrdiff_t first = tokenAtPlace(r.first);
      require(repeatedNames(r.text) && first >= 0 && first < token &&
                  filtered[std::size_t(first)] == r.subject &&
                  r.text == "Error......" + decimal(r.start.line) + " variables repetidas :",
              "a repeat's record names its first equal name and its line", paneLines[k]);
    }
  }
  std::size_t declarationLines = 0;
  for (std::string_view line : paneLines) {
    std::size_t number;
    std::string_view token;
    if (!declarationFinding(line, number, token)) break;
    require(records.list[declarationLines].start.line == number &&
                records.list[declarationLines].kind == kindOfDeclarationLine(line),
            "a declaration record has the line's number and kind", line);
    bool known = false;
    for (std::size_t k = 0; k < filtered.size() && !known; ++k)
      known = filtered[k] == token && filteredLines[k] == number;
    if (token.empty()) known = number == (filtered.empty() ? 1 : filteredLines.back());
    require(known, "a finding quotes a token with its line", line);
    ++declarationLines;
  }
  const std::vector<std::string_view> after(paneLines.begin() + std::ptrdiff_t(declarationLines),
                                            paneLines.end());
  bool duplicate = false;
  for (std::size_t p = 0; p < all.size() && !duplicate; ++p)
    for (std::size_t q = p + 1; q < all.size() && !duplicate; ++q) duplicate = all[p] == all[q];
  if (outcome.handoff) {
    std::string walked;
    for (std::string_view line : after) walked.append(line).append("\r\n");
    using K = velmaro::FindingKind;
    static constexpr std::pair<std::string_view, K> kKinds[] = {
        {"Expresión Incorrecta:", K::BadExpression},
        {"Expresión incorrecta...", K::BadEnd},
        {"Asignación: Variable no declarada :", K::Undeclared},
        {"Asignación: Variable no declarada ", K::UndeclaredBefore}};
    for (std::size_t k = 0; k < after.size(); ++k) {
      const velmaro::KeptFinding& r = records.list[declarationLines + k];
      bool known = false;
      for (const auto& [message, kind] : kKinds)
        if (!known && after[k].starts_with(message))
          known = r.kind == kind && r.subject == after[k].substr(message.size());
      require(known, "a statement record has its line's kind and quoted token", after[k]);
    }
    require(walked == plainWalk(text), "the statement checker's lines are the plain walk's", walked);
    // Cut into a few small pieces that walkers take at once, the walk writes
    // the same lines; on every third input, for the threads it costs.
    if (size % 3 == 1) {
      velmaro::DeclaredNames names(text);
      Recorder loop, pieces;
      velmaro::declarationLoop(text, names, loop, std::size_t(0));
      names.index();
      velmaro::otro(text, names, pieces, std::max<std::size_t>(1 + size % 7, size / 8));
      require(pieces.pane() == walked, "the walk in pieces writes the lines of one walk", text);
    }
  } else if (duplicate) {
    require(after.size() == 1 && repeatedNames(after[0]), "one repeated-names line, last",
            window.pane());
    require(records.list.back().kind == velmaro::FindingKind::RepeatedNames,
            "the repeated-names record");
  } else {
    require(after.empty(), "only declaration findings without a statement", window.pane());
  }

  // The boxes: the correction prompt in whole pairs, only with text in the pane.
  const auto& dialogs = window.dialogs();
  require(dialogs.size() % 2 == 0, "the prompt comes in pairs");
  std::size_t lastLines = 0;
  for (std::size_t d = 0; d < dialogs.size(); d += 2) {
    const RecordedDialog &error = dialogs[d], &question = dialogs[d + 1];
    require(error.kind == RecordedDialog::Kind::Error &&
                error.text == "Existen expresiones invalidas" &&
                question.kind == RecordedDialog::Kind::Question &&
                question.text == "¿Desea Corregirlos?",
            "every box belongs to the correction prompt");
    require(error.paneLines == question.paneLines && error.paneLines > 0 &&
                error.paneLines >= lastLines,
            "the prompt is shown with findings in the pane");
    lastLines = error.paneLines;
  }
  if (!paneLines.empty() && (outcome.handoff || duplicate))
    require(!dialogs.empty() && dialogs.back().paneLines == paneLines.size(),
            "the run ends with the prompt over all its findings");
  require(window.editorEnabled() == !dialogs.empty(), "Yes hands the editor back");
  // The notes: in text order, each at its subject, a view into the text; a
  // text with no program has no statement and so no comment either.
  {
    velmaro::PlaceCounter places(text);
    std::size_t last = 0;
    bool noProgram = false, statement = false;
    velmaro::findNotes(text, [&](const velmaro::NoteRecord& n) {
      const auto at = static_cast<std::size_t>(n.subject.data() - text.data());
      require(at >= last && at + n.subject.size() <= text.size(),
              "the notes stand in text order, within the text", text);
      last = at;
      require(places.at(at) == n.start, "a note stands at its subject", text);
      noProgram |= n.kind == velmaro::NoteKind::NoProgram;
      statement |= n.kind == velmaro::NoteKind::NoOperator || n.kind == velmaro::NoteKind::Comment;
    });
    require(!(noProgram && statement), "a text with no program has no statement", text);
  }
  return 0;
}
