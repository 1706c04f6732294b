#include "cli/checker.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "common/visible.h"

namespace velmaro::cli {

bool check(std::string_view text, Mode mode, bool withTables, Recorder& window,
           FindingSink* findings, const std::function<void(const AnalysisRun&)>& report) {
  bool errorBox = false;
  bool runSyntactic = mode == Mode::SyntacticOnly;
  if (mode != Mode::SyntacticOnly) {
    const LexicalOutcome outcome = lexicalCheck(text, window, findings);
    errorBox |= window.shownErrorBox();
    report({AnalysisName::Lexical, window, outcome, std::nullopt, nullptr});
    runSyntactic = mode == Mode::All || (mode == Mode::Both && outcome.enablesSyntactic);
  }
  if (runSyntactic) {
    window.clearDialogs();
    AnalysisTables tables;
    const SyntacticOutcome outcome =
        syntacticAnalysis(text, window, withTables ? &tables : nullptr, findings);
    errorBox |= window.shownErrorBox();
    report(
        {AnalysisName::Syntactic, window, std::nullopt, outcome, withTables ? &tables : nullptr});
  }
  return errorBox;
}

namespace {

char32_t decodeAt(std::string_view s, std::size_t pos, std::size_t len) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  switch (len) {
    case 1:
      return b(0);
    case 2:
      return (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
             (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// How many of eight bytes, from the first, lie from space to "~": tested at
// once, and exact up to the first byte that does not.
unsigned plainAsciiPrefix(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  std::uint64_t w;
  std::memcpy(&w, bytes, 8);
  const std::uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;  // a byte under 0x20
  const std::uint64_t above = ((w + kOnes) | w) & kHighs;        // a byte of 0x7F or more
  const std::uint64_t unusual = below | above;
  if (unusual == 0) return 8;
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<unsigned>(std::countr_zero(unusual)) / 8;
  return 0;
}

}  // namespace

void appendVisibleLines(std::string& out, std::string_view pane, std::string_view prefix) {
  // The pane is scanned as one text, where a CR LF ends a line. What a byte
  // starts: a character shown as it is, or a lead byte of one whatever
  // follows it (no lead of a C1 or invisible control, nor one whose overlong
  // or cut-short forms could decode to such a control), or else a character
  // that must be looked at.
  enum Kind : unsigned char { Examine, Plain, PlainLead };
  static constexpr auto kKinds = [] {
    std::array<Kind, 256> kinds{};
    for (int c = 0x20; c < 0x7F; ++c) kinds[c] = Plain;
    kinds['\t'] = Plain;
    for (int c = 0xC3; c <= 0xDF; ++c) kinds[c] = c == 0xD8 ? Examine : PlainLead;
    kinds[0xE1] = PlainLead;
    for (int c = 0xE3; c <= 0xEE; ++c) kinds[c] = PlainLead;
    return kinds;
  }();
  bool lineStart = true;
  for (std::size_t pos = 0; pos < pane.size();) {
    if (lineStart) out += prefix;
    lineStart = false;
    std::size_t run = pos;
    while (run < pane.size()) {
      if (run + 8 <= pane.size()) {
        const unsigned plain = plainAsciiPrefix(pane.data() + run);
        run += plain;
        if (plain == 8) continue;
      }
      const Kind kind = kKinds[static_cast<unsigned char>(pane[run])];
      if (kind == Examine) break;
      run += kind == Plain ? 1 : charLength(pane, run);
    }
    out.append(pane.substr(pos, run - pos));
    if (run == pane.size()) break;
    if (pane[run] == '\r' && run + 1 < pane.size() && pane[run + 1] == '\n') {
      out += '\n';
      pos = run + 2;
      lineStart = true;
      continue;
    }
    const std::size_t len = charLength(pane, run);
    const char32_t c = decodeAt(pane, run, len);
    // An overlong form of a control is no control: it stays as it is.
    if ((len > 1 && c < 0x80) || !appendVisibleStandIn(out, c, true))
      out.append(pane.substr(run, len));
    pos = run + len;
  }
  if (!lineStart) out += '\n';
}

}  // namespace velmaro::cli
