#include "cli/report.h"

#include <QStringList>

#include <span>

#include "cli/reports.h"
#include "cli/visible_lines.h"
#include "common/text.h"

namespace velmaro::cli {

namespace {

struct Named {
  std::string_view name;
  Format format;
};
constexpr Named kFormats[] = {
    {"text", Format::Text},   {"json", Format::Json},   {"gcc", Format::Gcc},
    {"sarif", Format::Sarif}, {"junit", Format::Junit}, {"github", Format::Github},
    {"csv", Format::Csv},     {"human", Format::Human},
};

}  // namespace

std::optional<Format> formatNamed(const QString& name) {
  for (const Named& f : kFormats)
    if (name.compare(QLatin1StringView(f.name.data(), qsizetype(f.name.size())),
                     Qt::CaseInsensitive) == 0)
      return f.format;
  return std::nullopt;
}

QStringList formatNames() {
  QStringList names;
  for (const Named& f : kFormats) names << QString::fromLatin1(f.name.data(), f.name.size());
  return names;
}

QString spanishList(const QStringList& words) {
  if (words.size() < 2) return words.join(QString());
  return words.first(words.size() - 1).join(", ") + " y " + words.constLast();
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
      return makeCsvReport(out, options);
    case Format::Human:
      return makeHumanReport(out, options);
  }
  return nullptr;
}

void appendVisibleLine(std::string& out, std::string_view line) {
  const std::size_t before = out.size();
  appendVisibleLines(out, line, {});
  if (out.size() > before && out.back() == '\n') out.pop_back();
}

std::string visibleLine(std::string_view line) {
  std::string out;
  appendVisibleLine(out, line);
  return out;
}

namespace {

// "VM403 undeclared: Operando no declarado", the first line of an
// explanation, for a finding's kind (KindInfo) or a note's (NoteInfo).
template <typename Info>
std::string headingOf(const Info& kind) {
  return std::string(kind.id).append(" ").append(kind.name).append(": ").append(kind.title);
}

// The explanation of the kind among `kinds` whose id or name is asked for.
template <typename Info>
std::optional<std::string> explanationAmong(std::span<const Info> kinds, const QString& asked) {
  for (const Info& kind : kinds)
    if (asked.compare(QString::fromUtf8(kind.id.data(), qsizetype(kind.id.size())),
                      Qt::CaseInsensitive) == 0 ||
        asked.compare(QString::fromUtf8(kind.name.data(), qsizetype(kind.name.size())),
                      Qt::CaseInsensitive) == 0)
      return headingOf(kind) + "\n\n" + explanationFor(kind, Reader::Checker) + "\n";
  return std::nullopt;
}

template <typename Info>
void appendHeadings(std::string& list, std::span<const Info> kinds) {
  for (const Info& kind : kinds) list.append("  ").append(headingOf(kind)).append("\n");
}

}  // namespace

std::optional<std::string> explanation(const QString& idOrName) {
  if (std::optional<std::string> text = explanationAmong(findingKinds(), idOrName)) return text;
  return explanationAmong(noteKinds(), idOrName);
}

std::string kindsList() {
  std::string list = "Tipos de hallazgo:\n";
  appendHeadings(list, findingKinds());
  list += "Tipos de nota:\n";
  appendHeadings(list, noteKinds());
  list += "Cada uno se explica con: velmaro-check --explain ID\n";
  return list;
}

QString summaryLine(qsizetype clean, qsizetype withFindings, qsizetype unreadable,
                    qsizetype nothingHandedIn) {
  const auto words = [](std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
  };
  const qsizetype files = clean + withFindings + unreadable;
  QString line = QString::number(files) + (files == 1 ? " archivo: " : " archivos: ") +
                 QString::number(clean) + ' ' + words(kNoFindings) + ", " +
                 QString::number(withFindings) + ' ' + words(kWithFindings) + ", " +
                 QString::number(unreadable) + ' ' + words(kUnreadable) +
                 (unreadable == 1 ? "" : "s");
  if (nothingHandedIn > 0)
    line += "; " + QString::number(nothingHandedIn) +
            (nothingHandedIn == 1 ? " carpeta " : " carpetas ") + words(kNothingHandedIn);
  return line;
}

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

std::string lineStartName(std::string_view shown) {
  return startsWorkflowCommand(shown) ? "./" + std::string(shown) : std::string(shown);
}

void dropPane(Recorder& window) {
  window.keepDialogs(false);
  window.spillLines([](std::string_view) {}, tuning::kDroppedPaneSpill);
}

}  // namespace velmaro::cli
