// --format=json (and --json): one JSON object per file, on one line. The
// finding records are written as they come, so that millions of them never
// wait in memory; the rest of each analysis follows at its end.
#include <QJsonArray>
#include <QJsonDocument>

#include <array>

#include "cli/json_text.h"
#include "cli/record_renderer.h"
#include "cli/reports.h"
#include "document/document.h"
#include "syntax/types.h"

namespace velmaro::cli {

namespace {

using document::fromUtf8;

QJsonArray toJson(const Table& table) {
  QJsonArray array;
  for (const std::string& entry : table.entries()) array.append(fromUtf8(entry));
  return array;
}

QJsonArray toJson(const std::vector<std::size_t>& numbers) {
  QJsonArray array;
  for (std::size_t n : numbers) array.append(qint64(n));
  return array;
}

QJsonObject tablesToJson(const AnalysisTables& t) {
  QJsonObject tables{{"raw_tokens", toJson(t.rawTokens)},
                     {"raw_lines", toJson(t.rawLines)},
                     {"tokens", toJson(t.tokens)},
                     {"token_lines", toJson(t.tokenLines)},
                     {"statement_tokens", toJson(t.statementTokens)},
                     {"all_names", toJson(t.allNames)}};
  for (std::size_t i = 0; i < kTypeCount; ++i)
    tables.insert(fromUtf8(kTypeKeywords[i]), toJson(t.names[i]));
  return tables;
}

// What an analysis left besides its findings; the pane is written apart.
QJsonObject analysisEnd(const AnalysisRun& run, bool withTables) {
  QJsonArray dialogs;
  for (const RecordedDialog& d : run.window.dialogs())
    dialogs.append(QJsonObject{{"title", fromUtf8(d.title())},
                               {"text", fromUtf8(d.text)},
                               {"pane_lines", qint64(d.paneLines)}});
  QJsonObject a{{"pane_visible", run.window.paneVisible()}, {"dialogs", dialogs}};
  if (run.syntactic) {
    a.insert("handoff", run.syntactic->handoff ? QJsonValue(qint64(*run.syntactic->handoff))
                                               : QJsonValue(QJsonValue::Null));
    if (withTables && run.tables) a.insert("tables", tablesToJson(*run.tables));
  }
  return a;
}

void appendMember(std::string& s, std::string_view key, std::uint64_t n) {
  s += key;
  appendNumber(s, n);
}

// Each record starts with its kind: written once per kind.
std::array<std::string, kKindCount> kindStarts() {
  std::array<std::string, kKindCount> starts;
  for (const KindInfo& kind : findingKinds()) {
    std::string& start = starts[static_cast<std::size_t>(kind.kind)];
    start = "{\"kind\":";
    appendJsonString(start, kind.id);
    start += ",\"name\":";
    appendJsonString(start, kind.name);
  }
  return starts;
}

void render(const RecordCopy& r, const std::string&, std::string& s) {
  static const std::array<std::string, kKindCount> starts = kindStarts();
  if (!r.first) s += ',';
  s += starts[static_cast<std::size_t>(r.kind)];
  appendMember(s, ",\"line\":", r.start.line);
  appendMember(s, ",\"column\":", r.start.column);
  appendMember(s, ",\"end_line\":", r.end.line);
  appendMember(s, ",\"end_column\":", r.end.column);
  s += ",\"subject\":";
  appendJsonString(s, r.subject);
  s += ",\"text\":";
  appendJsonString(s, r.text);
  if (r.kind == FindingKind::RepeatedNames) {
    appendMember(s, ",\"first_line\":", r.firstPlace.line);
    appendMember(s, ",\"first_column\":", r.firstPlace.column);
  }
  s += '}';
}

class JsonReport : public Report {
 public:
  JsonReport(Output& out, const ReportOptions& options)
      : records_(out, render,
                 [](std::string_view text, std::string& s) { appendJsonStringContent(s, text); }),
        tables_(options.tables) {}

  void startFile(const FileFacts& facts, Recorder& window) override {
    // The pane's lines are kept in the parts that the window hands on, not
    // grown as one string: a pane of millions of lines is copied once.
    window.spillLines([this](std::string_view lines) { spilled_.emplace_back(lines); }, 1 << 20);
    std::string& s = records_.bytesToAppend();
    s += '{';
    appendJsonMember(s, "file", facts.name.shown);
    s += ',';
    appendJsonMember(s, "encoding", bytes::nameOf(facts.encoding));
    s += ',';
    appendJsonMember(s, "line_ends", bytes::nameOf(facts.lineEnds));
    s += ",\"analyses\":[";
    analyses_ = 0;
    open_ = false;
  }

  void finding(AnalysisName, const FindingRecord& r) override {
    open();
    records_.add(r, findings_++ == 0);
  }

  void endAnalysis(const AnalysisRun& run) override {
    open();
    records_.bytes("],");
    appendJsonMember(records_.bytesToAppend(), "analysis", analysisName(run.analysis));
    records_.bytes(",\"pane\":\"");
    // Escaped a part at a time beside this thread: each part is whole lines.
    spilled_.emplace_back(run.window.pane());
    for (std::string& part : spilled_) records_.transformed(std::move(part));
    spilled_.clear();
    records_.bytes("\",");
    appendJsonMembers(records_.bytesToAppend(), analysisEnd(run, tables_));
    records_.bytes("}");
    ++analyses_;
    open_ = false;
  }

  void endFile(const FileTotals& totals) override {
    records_.bytes(totals.clean() ? "],\"clean\":true}\n" : "],\"clean\":false}\n");
  }

  void unreadable(const FileName& name, const QString& reason) override {
    std::string& s = records_.bytesToAppend();
    s += QJsonDocument(QJsonObject{{"file", fromUtf8(name.shown)}, {"error", reason}})
             .toJson(QJsonDocument::Compact)
             .toStdString();
    s += '\n';
  }

  void finish() override { records_.drain(); }

 private:
  // An analysis' object opens with its records, which come before its end.
  void open() {
    if (open_) return;
    open_ = true;
    records_.bytes(analyses_ ? ",{\"findings\":[" : "{\"findings\":[");
    findings_ = 0;
  }

  RecordRenderer records_;
  std::vector<std::string> spilled_;  // the pane's lines that the window handed on
  bool tables_;
  std::size_t analyses_ = 0;
  std::size_t findings_ = 0;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<Report> makeJsonReport(Output& out, const ReportOptions& options) {
  return std::make_unique<JsonReport>(out, options);
}

}  // namespace velmaro::cli
