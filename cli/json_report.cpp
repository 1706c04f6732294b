// --format=json (and --json): one JSON object per file, on one line. The
// finding records are written as they come, so that millions of them never
// wait in memory; the rest of each analysis follows at its end.
#include <QJsonArray>
#include <QJsonDocument>

#include "cli/json_text.h"
#include "cli/reports.h"
#include "syntax/names.h"

namespace velmaro::cli {

namespace {

QString fromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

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

class JsonReport : public Report {
 public:
  JsonReport(Output& out, const ReportOptions& options) : out_(out), tables_(options.tables) {}

  void startFile(const FileFacts& facts, Recorder&) override {
    std::string& s = out_.text;
    s += '{';
    appendJsonMember(s, "file", facts.name.toStdString());
    s += ',';
    appendJsonMember(s, "encoding", encodingName(facts.encoding));
    s += ',';
    appendJsonMember(s, "line_ends", lineEndsName(facts.lineEnds));
    s += ",\"analyses\":[";
    analyses_ = 0;
    open_ = false;
  }

  void finding(AnalysisName, const FindingRecord& r) override {
    open();
    std::string& s = out_.text;
    if (findings_++) s += ',';
    const KindInfo& kind = kindInfo(r.kind);
    s += '{';
    appendJsonMember(s, "kind", kind.id);
    s += ',';
    appendJsonMember(s, "name", kind.name);
    s += ',';
    appendJsonMember(s, "line", r.start.line);
    s += ',';
    appendJsonMember(s, "column", r.start.column);
    s += ',';
    appendJsonMember(s, "end_line", r.end.line);
    s += ',';
    appendJsonMember(s, "end_column", r.end.column);
    s += ',';
    appendJsonMember(s, "subject", r.subject);
    s += ',';
    appendJsonMember(s, "text", r.text);
    if (r.kind == FindingKind::RepeatedNames) {
      s += ',';
      appendJsonMember(s, "first_line", r.first.line);
      s += ',';
      appendJsonMember(s, "first_column", r.first.column);
    }
    s += '}';
    out_.flushIfFull();
  }

  void endAnalysis(const AnalysisRun& run) override {
    open();
    std::string& s = out_.text;
    s += "],";
    appendJsonMember(s, "analysis", analysisName(run.analysis));
    s += ',';
    appendJsonMember(s, "pane", run.window.pane());
    s += ',';
    appendJsonMembers(s, analysisEnd(run, tables_));
    s += '}';
    ++analyses_;
    open_ = false;
  }

  void endFile(const FileTotals& totals) override {
    std::string& s = out_.text;
    s += "],\"clean\":";
    s += totals.clean() ? "true" : "false";
    s += "}\n";
    out_.flush();
  }

  void unreadable(const QString& name, const QString& reason) override {
    out_.text += QJsonDocument(QJsonObject{{"file", name}, {"error", reason}})
                     .toJson(QJsonDocument::Compact)
                     .toStdString();
    out_.text += '\n';
    out_.flush();
  }

 private:
  // An analysis' object opens with its records, which come before its end.
  void open() {
    if (open_) return;
    open_ = true;
    if (analyses_) out_.text += ',';
    out_.text += "{\"findings\":[";
    findings_ = 0;
  }

  Buffered out_;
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
