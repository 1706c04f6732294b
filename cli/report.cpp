/*
 * Turns format names into report objects and builds short texts for the command line:
 * explanations, the summary of a run, and names made fit to start an output line. One table serves
 * both the parsing and the listing of format names, so the two agree. The functions here keep no
 * state between calls.
 */
#include "cli/report.h"

#include <QStringList>

#include "cli/reports.h"
#include "cli/visible_lines.h"
#include "common/text.h"

namespace velmaro::cli {

namespace {

struct Named {
  std::string_view name;
  Format format;
};
// A new format needs an entry here to be accepted and listed, and a case in makeReport to be
// built.
constexpr Named kFormats[] = {
    {"text", Format::Text},   {"json", Format::Json},   {"gcc", Format::Gcc},
    {"sarif", Format::Sarif}, {"junit", Format::Junit}, {"github", Format::Github},
    {"csv", Format::Csv},
};

}  // namespace

std::optional<Format> formatNamed(const QString& name) {
  for (const Named& f : kFormats)
    if (name == QLatin1StringView(f.name.data(), qsizetype(f.name.size()))) return f.format;
  return std::nullopt;
}

QString formatNames() {
  QStringList names;
  for (const Named& f : kFormats) names << QString::fromLatin1(f.name.data(), f.name.size());
  return names.join('|');
}

std::unique_ptr<Report> makeReport(Format format, Output& out, const ReportOptions& options) {
  switch (format) {
    case Format::Text:
      return makeTextReport(out, options);
    case Format::Json:
      return makeJsonReport(out, options);
    case Format::Gcc:
      return makeGccReport(out);
    case Format::Sarif:
      return makeSarifReport(out);
    case Format::Junit:
      return makeJunitReport(out);
    case Format::Github:
      return makeGithubReport(out);
    case Format::Csv:
      return makeCsvReport(out);
  }
  return nullptr;
}

std::string visibleLine(std::string_view line) {
  std::string out;
  appendVisibleLines(out, line, {});
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

namespace {

// A kind of finding or of note as --explain prints it.
template <class Info>
std::string explained(const Info& kind) {
  std::string text;
  text.append(kind.id).append(" ").append(kind.name).append(": ").append(kind.title);
  text.append("\n\n").append(explanationFor(kind, Reader::Checker)).append("\n");
  return text;
}

}  // namespace

// The id lookup gets the argument upper-cased, while names are compared as typed. A name match
// replaces an id match, and notes are tried only when no finding kind answers, so a finding wins
// over a note of the same name.
std::optional<std::string> explanation(const QString& idOrName) {
  const KindInfo* kind = kindById(idOrName.toUpper().toStdString());
  for (const KindInfo& k : findingKinds())
    if (idOrName.toStdString() == k.name) kind = &k;
  if (kind) return explained(*kind);
  const NoteInfo* note = noteById(idOrName.toUpper().toStdString());
  for (const NoteInfo& n : noteKinds())
    if (idOrName.toStdString() == n.name) note = &n;
  if (note) return explained(*note);
  return std::nullopt;
}

// The file count is the sum of the three, and only a count of exactly 1 is singular: 0 unreadable
// files still take the "s".
QString summaryLine(qsizetype clean, qsizetype withFindings, qsizetype unreadable) {
  const auto words = [](std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
  };
  const qsizetype files = clean + withFindings + unreadable;
  return QString::number(files) + (files == 1 ? " archivo: " : " archivos: ") +
         QString::number(clean) + ' ' + words(kNoFindings) + ", " + QString::number(withFindings) +
         ' ' + words(kWithFindings) + ", " + QString::number(unreadable) + ' ' +
         words(kUnreadable) + (unreadable == 1 ? "" : "s");
}

// Skips leading white space, then looks for "::": a no-break space before "::error" answers true,
// "a::b" false. A length of 0 ends the scan, as it gives nothing to step over.
bool startsWorkflowCommand(std::string_view text) {
  // The runner's white space (.NET's Char.IsWhiteSpace) that a shown name or
  // a cell can hold raw: the controls among it are shown by stand-ins.
  const auto isSpace = [](char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000 || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
  };
  std::size_t pos = 0;
  for (char32_t c; pos < text.size();) {
    const std::size_t len = wellFormedLength(text, pos, c);
    if (len == 0 || !isSpace(c)) break;
    pos += len;
  }
  return text.substr(pos).starts_with("::");
}

// "::a.c" becomes "./::a.c", a relative path to the same file that no longer begins with white
// space or a colon.
std::string lineStartName(std::string_view shown) {
  return startsWorkflowCommand(shown) ? "./" + std::string(shown) : std::string(shown);
}

void dropPane(Recorder& window) {
  window.keepDialogs(false);
  // The sink ignores what it is given, so the lines spilled into it are discarded.
  window.spillLines([](std::string_view) {}, tuning::kDroppedPaneSpill);
}

}  // namespace velmaro::cli
