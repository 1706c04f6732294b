// --format=sarif: one SARIF 2.1.0 log for the whole run, for code-scanning
// pages and SARIF viewers: the tool with a rule per kind of finding, one
// result per finding, the files as artifacts. Columns count code points.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <array>

#include "cli/json_text.h"
#include "cli/record_renderer.h"
#include "cli/reports.h"
#include "document/document.h"

namespace velmaro::cli {

namespace {

using document::fromUtf8;

QJsonObject text(std::string_view s) {
  return {{"text", fromUtf8(s)}};
}

// A relative name stays a relative reference, an absolute one becomes a
// file: URI; each byte of the name that a URI cannot hold is percent-encoded,
// so that the URI gives back the name's exact bytes, UTF-8 or not.
std::string uriOf(const QByteArray& name) {
  const QByteArray encoded = name.toPercentEncoding("/");
  return (name.startsWith('/') ? "file://" + encoded : encoded).toStdString();
}

QJsonObject driver() {
  QJsonArray rules;
  for (const KindInfo& kind : findingKinds())
    rules.append(QJsonObject{
        {"id", fromUtf8(kind.id)},
        {"name", fromUtf8(kind.name)},
        {"shortDescription", text(kind.title)},
        {"fullDescription", text(explanationFor(kind, Reader::Checker))},
        {"help", text(explanationFor(kind, Reader::Checker))},
        {"defaultConfiguration", QJsonObject{{"level", "error"}}},
        {"properties", QJsonObject{{"analysis", fromUtf8(analysisName(kind.analysis))}}}});
  const QString version = QCoreApplication::applicationVersion();
  return {{"name", "velmaro-check"},
          {"version", version},
          {"semanticVersion", version},
          {"language", "es"},
          {"rules", rules}};
}

void appendRegion(std::string& s, Place start, Place end) {
  s += "\"region\":{";
  appendJsonMember(s, "startLine", start.line);
  s += ',';
  appendJsonMember(s, "startColumn", start.column);
  s += ',';
  appendJsonMember(s, "endLine", end.line);
  s += ',';
  appendJsonMember(s, "endColumn", end.column);
  s += '}';
}

// Each result starts with its rule: written once per kind.
std::array<std::string, kKindCount> resultStarts() {
  std::array<std::string, kKindCount> starts;
  for (const KindInfo& kind : findingKinds()) {
    std::string& start = starts[static_cast<std::size_t>(kind.kind)];
    start += '{';
    appendJsonMember(start, "ruleId", kind.id);
    start += ',';
    appendJsonMember(start, "ruleIndex", static_cast<std::uint64_t>(kind.kind));
    start += ",\"level\":\"error\",\"message\":{\"text\":";
  }
  return starts;
}

// `location` is the members of the file's physical location before its region.
void render(const RecordCopy& r, std::string_view location, std::string& s) {
  static const std::array<std::string, kKindCount> starts = resultStarts();
  if (!r.first) s += ',';
  s += starts[static_cast<std::size_t>(r.kind)];
  appendJsonString(s, r.text);
  s += "},\"locations\":[{\"physicalLocation\":{";
  s += location;
  s += ',';
  appendRegion(s, r.start, r.end);
  s += "}}]";
  if (r.kind == FindingKind::RepeatedNames) {
    // Where the name was declared first.
    s += ",\"relatedLocations\":[{\"id\":1,\"physicalLocation\":{";
    s += location;
    s += ',';
    appendRegion(s, r.firstPlace,
                 {r.firstPlace.line, r.firstPlace.column + (r.end.column - r.start.column)});
    s += "}}]";
  }
  s += '}';
}

class SarifReport : public Report {
 public:
  explicit SarifReport(Output& out) : records_(out, render) {
    std::string& s = records_.bytesToAppend();
    s += '{';
    appendJsonMember(s, "$schema", "https://json.schemastore.org/sarif-2.1.0.json");
    s += ',';
    appendJsonMember(s, "version", "2.1.0");
    s += ",\"runs\":[{";
    appendJsonMembers(s, QJsonObject{{"tool", QJsonObject{{"driver", driver()}}},
                                     {"columnKind", "unicodeCodePoints"}});
    s += ",\"results\":[";
  }

  // What each file adds is written as it comes, by hand: a folder of many
  // small files builds no object per file. Members in the order of their
  // keys, as Qt's objects keep them, like the rest of the log.
  void startFile(const FileFacts& facts, Recorder& window) override {
    const std::string uri = uriOf(facts.name.native);
    std::string location = "\"artifactLocation\":{";
    appendJsonMember(location, "index", artifactCount_);
    location += ',';
    appendJsonMember(location, "uri", uri);
    location += '}';
    records_.setContext(std::move(location));
    std::string& a = artifacts_;
    if (artifactCount_++) a += ',';
    a += '{';
    appendJsonMember(a, "encoding",
                     facts.encoding == document::Encoding::Windows1252 ? "windows-1252" : "utf-8");
    a += ",\"location\":{";
    appendJsonMember(a, "uri", uri);
    a += "},\"properties\":{";
    appendJsonMember(a, "encoding", bytes::nameOf(facts.encoding));
    a += ',';
    appendJsonMember(a, "line_ends", bytes::nameOf(facts.lineEnds));
    a += "}}";
    dropPane(window);
  }

  void finding(AnalysisName, const FindingRecord& r) override { records_.add(r, results_++ == 0); }

  void endAnalysis(const AnalysisRun&) override {}
  void endFile(const FileTotals&) override {}

  void unreadable(const FileName& name, const QString& reason) override {
    std::string& n = notifications_;
    n += n.empty() ? "{" : ",{";
    appendJsonMember(n, "level", "error");
    n += ",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{";
    appendJsonMember(n, "uri", uriOf(name.native));
    n += "}}}],\"message\":{";
    appendJsonMember(n, "text", reason.toStdString());
    n += "}}";
  }

  void finish() override {
    std::string& s = records_.bytesToAppend();
    s += "],\"artifacts\":[";
    s += artifacts_;
    s += notifications_.empty() ? "],\"invocations\":[{\"executionSuccessful\":true,"
                                : "],\"invocations\":[{\"executionSuccessful\":false,";
    s += "\"toolExecutionNotifications\":[";
    s += notifications_;
    s += "]}]}]}\n";
    records_.drain();
  }

 private:
  RecordRenderer records_;
  std::string artifacts_;      // the members of the array, comma-separated
  std::uint64_t artifactCount_ = 0;
  std::string notifications_;  // the same
  std::size_t results_ = 0;
};

}  // namespace

std::unique_ptr<Report> makeSarifReport(Output& out) {
  return std::make_unique<SarifReport>(out);
}

}  // namespace velmaro::cli
