// --format=human, the default on a terminal: each finding as compilers show
// an error, "FILE:LINE:COLUMN: error[ID]: TEXT", then the line of the text
// with a caret under the subject and, the first time a kind appears in the
// run, the first sentence of its explanation and the command that reads the
// rest. One line at the end sums the run up.
//
// Columns on the screen are counted as the terminal counts them: utf8proc's
// widths (two for a CJK ideograph or an emoji, none for a combining accent),
// the same whatever the locale, unlike the C library's wcwidth.
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/place_index.h"
#include "cli/reports.h"
#include "common/text.h"
#include "common/visible.h"

namespace velmaro::cli {

namespace {

// The line shown: whole when it fits in kShownWidth columns (with the gutter
// and the ellipses, in 80), or when its subject starts within the first
// kLead of them; otherwise cut with an ellipsis kBefore columns before the
// subject. The subject and what follows it fill the width left, and are cut
// with an ellipsis where it ends.
constexpr std::size_t kShownWidth = 70;
constexpr std::size_t kLead = 50;
constexpr std::size_t kBefore = 25;
constexpr std::string_view kEllipsis = "…";

// The escape sequences of the colours, or none.
struct Palette {
  std::string_view error, note, place, subject, reset;
};
constexpr Palette kColours{"\x1b[1;31m", "\x1b[1;32m", "\x1b[36m", "\x1b[1m", "\x1b[0m"};
constexpr Palette kPlain{};

std::size_t widthOf(char32_t c) {
  return std::size_t(std::max<utf8proc_int32_t>(0, utf8proc_charwidth(utf8proc_int32_t(c))));
}

// Appends the character at `pos` of `text` as the terminal form shows it,
// moves `pos` past it and answers its width: a control character or an
// invisible mark by its visible stand-in, the tab too, which the language's
// alphabet leaves out and which no caret could be put under; a byte that is
// no character as U+FFFD.
std::size_t appendShown(std::string& out, std::string_view text, std::size_t& pos) {
  if (const char c = text[pos]; c >= ' ' && c <= '~') {  // most of a program's characters
    out += c;
    ++pos;
    return 1;
  }
  const Utf8Char ch = decodeUtf8(text, pos);
  const std::string_view bytes = text.substr(pos, ch.length);
  pos += ch.length;
  if (!ch.wellFormed) {
    out += "\uFFFD";
    return 1;
  }
  const std::size_t at = out.size();
  if (!appendVisibleStandIn(out, ch.code, false)) {
    out.append(bytes);
    return widthOf(ch.code);
  }
  std::size_t width = 0;  // of the stand-in
  for (std::size_t k = at; k < out.size(); k += charLength(out, k))
    width += widthOf(decodeUtf8(out, k).code);
  return width;
}

// A line of the text around a subject, made visible.
class ShownLine {
 public:
  // The part of line `start.line` around the `chars` characters from
  // `start`; false when the text has no such line.
  bool make(std::string_view text, PlaceIndex& places, Place start, std::size_t chars) {
    // Findings often come in pairs at one subject (VM403 and VM404, VM401
    // and VM403): the line made for the first serves the second.
    if (made_ && text.data() == text_.data() && start == start_ && chars == chars_) return true;
    made_ = false;
    text_ = text;
    start_ = start;
    chars_ = chars;
    before_.clear();
    subject_.clear();
    after_.clear();
    widths_.clear();
    const std::uint64_t from = start.column - 1 <= kShownWidth ? 1 : start.column - kBefore;
    const std::optional<std::size_t> offset = places.offsetOf({start.line, from});
    if (!offset) return false;
    std::size_t pos = *offset;
    const auto lineGoesOn = [&](std::size_t at) { return at < text.size() && text[at] != '\r'; };
    beforeWidth_ = 0;
    for (std::uint64_t column = from; column < start.column && lineGoesOn(pos); ++column) {
      beforeWidth_ += appendShown(before_, text, pos);
      widths_.push_back({beforeWidth_, before_.size()});
    }
    // The last columns before the subject, unless the line fits.
    cutStart_ = from > 1 || (beforeWidth_ > kLead && (beforeWidth_ >= kShownWidth ||
                                                      !fits(text, pos, kShownWidth - beforeWidth_)));
    if (cutStart_ && beforeWidth_ > kBefore) {
      std::size_t cut = 0;  // the last character left out
      while (beforeWidth_ - widths_[cut].width > kBefore) ++cut;
      before_.erase(0, widths_[cut].end);
      beforeWidth_ -= widths_[cut].width;
    }
    // The subject, and what follows it, as far as the width allows.
    std::size_t width = beforeWidth_;
    const auto append = [&](std::string& out) {
      const std::size_t size = out.size(), at = pos;
      const std::size_t w = appendShown(out, text, pos);
      if (width + w > kShownWidth && width > beforeWidth_) {
        out.resize(size);
        pos = at;
        return false;
      }
      width += w;
      return true;
    };
    cutEnd_ = false;
    for (std::size_t k = 0; k < chars && !cutEnd_ && lineGoesOn(pos); ++k)
      if (!append(subject_)) cutEnd_ = true;
    subjectWidth_ = width - beforeWidth_;
    while (!cutEnd_ && lineGoesOn(pos)) {
      // Printable ASCII a run at a time, a column each.
      std::size_t run = 0;
      for (const std::size_t most = width < kShownWidth ? kShownWidth - width : 0;
           run < most && pos + run < text.size() && text[pos + run] >= ' ' && text[pos + run] <= '~';)
        ++run;
      after_.append(text.substr(pos, run));
      pos += run;
      width += run;
      if (run == 0 && !append(after_)) cutEnd_ = true;
    }
    made_ = true;
    return true;
  }

  void forget() { made_ = false; }

  // The line, its subject in the palette's style.
  void appendLine(std::string& out, const Palette& p) const {
    if (cutStart_) out += kEllipsis;
    out += before_;
    if (!subject_.empty()) out.append(p.subject).append(subject_).append(p.reset);
    out += after_;
    if (cutEnd_) out += kEllipsis;
  }

  // Under it, "^" and "~" under the subject's columns, or "^" under the
  // place of an empty one.
  void appendCaret(std::string& out, std::string_view style, std::string_view reset) const {
    out.append(beforeWidth_ + (cutStart_ ? 1 : 0), ' ');
    out.append(style).append("^").append(std::max<std::size_t>(subjectWidth_, 1) - 1, '~');
    out.append(reset);
  }

 private:
  // Whether the line from `pos` on ends within `room` columns.
  bool fits(std::string_view text, std::size_t pos, std::size_t room) {
    std::string scratch;
    for (std::size_t width = 0; pos < text.size() && text[pos] != '\r';) {
      width += appendShown(scratch, text, pos);
      if (width > room) return false;
      scratch.clear();
    }
    return true;
  }

  struct Shown {  // the characters before the subject, up to one of them
    std::size_t width;
    std::size_t end;  // in before_
  };
  bool made_ = false;  // for text_, start_ and chars_
  std::string_view text_;
  Place start_;
  std::size_t chars_ = 0;
  std::string before_, subject_, after_;
  std::vector<Shown> widths_;  // of the characters before the subject
  std::size_t beforeWidth_ = 0, subjectWidth_ = 0;
  bool cutStart_ = false, cutEnd_ = false;
};

// The first sentence of an explanation, its lines joined: up to the first
// full stop that ends a word and is followed by a space or a line end.
std::string firstSentence(std::string_view text) {
  for (std::size_t k = 1; k < text.size(); ++k)
    if (text[k] == '.' && text[k - 1] != ' ' &&
        (k + 1 == text.size() || text[k + 1] == ' ' || text[k + 1] == '\n')) {
      text = text.substr(0, k + 1);
      break;
    }
  std::string sentence(text);
  std::replace(sentence.begin(), sentence.end(), '\n', ' ');
  return sentence;
}

// "1 error", "2 errores": the count and the word in its number.
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  std::string s;
  appendNumber(s, count);
  return s.append(" ").append(count == 1 ? one : many);
}

class HumanReport : public Report {
 public:
  HumanReport(Output& out, const ReportOptions& options)
      : out_(out),
        palette_(options.colour ? kColours : kPlain),
        syntacticFollows_(options.syntacticFollows) {}

  void startFile(const FileFacts& facts, Recorder& window) override {
    name_ = facts.name.shown;
    text_ = facts.text;
    places_ = PlaceIndex(text_);
    line_.forget();  // the next text may stand where this one stood
    dropPane(window);
  }

  void finding(AnalysisName, const FindingRecord& r) override {
    const KindInfo& kind = kindInfo(r.kind);
    const std::size_t chars = charCount(r.subject);
    std::string& s = out_.text;
    appendHeader(s, r.start, palette_.error, "error", kind.id);
    appendVisibleLine(s, r.text);
    s += '\n';
    appendSource(s, r.start, chars, palette_.error);
    if (!std::exchange(seen_[std::size_t(r.kind)], true))
      appendHints(s, r.start, explanationFor(kind, Reader::Checker), kind.id);
    if (r.kind == FindingKind::RepeatedNames && r.first.line != 0) {
      appendHeader(s, r.first, palette_.note, "nota", {});
      s += "«";
      appendVisibleLine(s, r.subject);
      s += "» se declaró aquí por primera vez\n";
      appendSource(s, r.first, chars, palette_.note);
    }
    out_.flushIfFull();
  }

  void endAnalysis(const AnalysisRun&) override {}

  // "FILE:LINE:COLUMN: nota[VM903]: TITLE", and the line as for a finding.
  void note(const NoteRecord& n) override {
    const NoteInfo& info = noteInfo(n.kind);
    std::string& s = out_.text;
    appendHeader(s, n.start, palette_.note, "nota", info.id);
    s.append(info.title).append("\n");
    if (n.kind != NoteKind::Binary)  // of the whole file: its first line would be no help
      appendSource(s, n.start, charCount(n.subject), palette_.note);
    if (!std::exchange(seenNotes_[std::size_t(n.kind)], true))
      appendHints(s, n.start, explanationFor(info, Reader::Checker), info.id);
    ++notes_;
    out_.flushIfFull();
  }

  void endFile(const FileTotals& totals) override {
    const std::size_t findings = totals.findings[0] + totals.findings[1];
    // A student who fixes the characters is surprised by the findings that
    // come next: the first file that stopped at the lexical check says why.
    constexpr auto lexical = std::size_t(AnalysisName::Lexical);
    constexpr auto syntactic = std::size_t(AnalysisName::Syntactic);
    if (syntacticFollows_ && totals.findings[lexical] > 0 && !totals.ran[syntactic] &&
        !std::exchange(saidNoSyntactic_, true)) {
      appendHeader(out_.text, {}, palette_.note, "nota", {});
      out_.text +=
          "el análisis sintáctico no se ejecutó: sigue a un análisis léxico sin hallazgos, "
          "como en la ventana (velmaro-check --all-analyses lo ejecuta igualmente)\n";
    }
    ++files_;
    if (findings > 0) ++filesWithErrors_;
    errors_ += findings;
    out_.flush();
  }

  void unreadable(const FileName&, const QString&) override { ++unreadable_; }

  void finish() override {
    std::string& s = out_.text;
    if (files_ > 0) {
      if (errors_ == 0) {
        s += "sin errores en " + counted(files_, "archivo", "archivos");
      } else {
        s += counted(errors_, "error", "errores") + " en ";
        if (filesWithErrors_ < files_) {
          appendNumber(s, filesWithErrors_);
          s += " de ";
        }
        s += counted(files_, "archivo", "archivos");
      }
    }
    if (notes_ > 0) s += "; " + counted(notes_, "nota", "notas");
    if (unreadable_ > 0) {
      if (files_ > 0) s += "; ";
      s += counted(unreadable_, "archivo ilegible", "archivos ilegibles");
    }
    if (!s.empty()) s += '\n';
    out_.flush();
  }

 private:
  // "FILE:LINE:COLUMN: error[VM403]: ", as much of the place as there is.
  void appendHeader(std::string& s, Place place, std::string_view style, std::string_view word,
                    std::string_view id) const {
    s.append(palette_.place).append(name_);
    if (place.line != 0) {
      s += ':';
      appendNumber(s, place.line);
      if (place.column != 0) {
        s += ':';
        appendNumber(s, place.column);
      }
    }
    s.append(":").append(palette_.reset).append(" ").append(style).append(word);
    if (!id.empty()) s.append("[").append(id).append("]");
    s.append(":").append(palette_.reset).append(" ");
  }

  // "   3 | a = a + c;" and the caret under it, for a place in the text.
  void appendSource(std::string& s, Place place, std::size_t chars, std::string_view style) {
    if (place.line == 0 || place.column == 0 || !line_.make(text_, places_, place, chars)) return;
    appendGutter(s, place, true);
    line_.appendLine(s, palette_);
    s += '\n';
    appendGutter(s, place, false);
    line_.appendCaret(s, style, palette_.reset);
    s += '\n';
  }

  // The first sentence of the explanation, and where to read the rest.
  static void appendHints(std::string& s, Place place, std::string_view explanation,
                          std::string_view id) {
    const std::size_t indent = gutterWidth(place);
    s.append(indent, ' ').append(" = ").append(firstSentence(explanation)).append("\n");
    s.append(indent, ' ').append(" = explicación completa: velmaro-check --explain ");
    s.append(id).append("\n");
  }

  // The line's number (or as many spaces), right-aligned in the gutter, and the bar.
  void appendGutter(std::string& s, Place place, bool number) const {
    std::string digits;
    appendNumber(digits, place.line);
    s.append(palette_.place).append(gutterWidth(place) - (number ? digits.size() : 0), ' ');
    if (number) s += digits;
    s.append(" | ").append(palette_.reset);
  }

  static std::size_t gutterWidth(Place place) {
    std::size_t digits = 1;
    for (std::uint64_t n = place.line; n >= 10; n /= 10) ++digits;
    return std::max<std::size_t>(digits, 4) + 1;
  }

  Buffered out_;
  const Palette& palette_;
  std::string name_;
  std::string_view text_;
  PlaceIndex places_;
  ShownLine line_;
  // Kinds already explained in the run.
  std::array<bool, kKindCount> seen_{};
  std::array<bool, kNoteKinds.size()> seenNotes_{};
  const bool syntacticFollows_;
  bool saidNoSyntactic_ = false;
  std::size_t files_ = 0, filesWithErrors_ = 0, errors_ = 0, notes_ = 0, unreadable_ = 0;
};

}  // namespace

std::unique_ptr<Report> makeHumanReport(Output& out, const ReportOptions& options) {
  return std::make_unique<HumanReport>(out, options);
}

}  // namespace velmaro::cli
