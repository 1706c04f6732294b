// --format=sarif: one SARIF 2.1.0 log for the whole run, for code-scanning
// pages and SARIF viewers: the tool with a rule per kind of finding and of
// note, one result per finding and per note, the files as artifacts.
// Columns count code points.
// Every object has its members in the order of their keys, as Qt's objects
// keep them (ASCII keys: by their bytes), the order the log always had.
#include <QCoreApplication>

#include <array>
#include <type_traits>

#include "cli/record_renderer.h"
#include "cli/reports.h"
#include "common/json_writer.h"
#include "document/document.h"

namespace velmaro::cli {

namespace {

// A relative name stays a relative reference, an absolute one becomes a
// file: URI; each byte of the name that a URI cannot hold is percent-encoded,
// so that the URI gives back the name's exact bytes, UTF-8 or not.
std::string uriOf(const QByteArray& name) {
  const QByteArray encoded = name.toPercentEncoding("/");
  return (name.startsWith('/') ? "file://" + encoded : encoded).toStdString();
}

// The run's members before its results: the tool, with a rule per kind.
void appendTool(json::Writer& w) {
  const auto text = [&](std::string_view key, std::string_view text) {
    w.key(key).object().member("text", text).endObject();
  };
  const std::string version = QCoreApplication::applicationVersion().toStdString();
  w.member("columnKind", "unicodeCodePoints");
  w.key("tool").object().key("driver").object();
  w.member("language", "es").member("name", "velmaro-check").key("rules").array();
  // A rule per kind of finding, then per kind of note at the indexes that
  // their results give: a note is no error, and its level says so.
  const auto rule = [&](const auto& kind, std::string_view level) {
    w.object();
    w.key("defaultConfiguration").object().member("level", level).endObject();
    const std::string explanation = explanationFor(kind, Reader::Checker);
    text("fullDescription", explanation);
    text("help", explanation);
    w.member("id", kind.id).member("name", kind.name);
    if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, KindInfo>)
      w.key("properties").object().member("analysis", analysisName(kind.analysis)).endObject();
    text("shortDescription", kind.title);
    w.endObject();
  };
  for (const KindInfo& kind : findingKinds()) rule(kind, "error");
  for (const NoteInfo& note : noteKinds()) rule(note, "note");
  w.endArray().member("semanticVersion", version).member("version", version);
  w.endObject().endObject();
}

// Written for every result, twice for a repeat: the keys as they stand.
void appendRegion(std::string& s, Place start, Place end) {
  s += "\"region\":{\"startLine\":";
  appendNumber(s, start.line);
  s += ",\"startColumn\":";
  appendNumber(s, start.column);
  s += ",\"endLine\":";
  appendNumber(s, end.line);
  s += ",\"endColumn\":";
  appendNumber(s, end.column);
  s += '}';
}

// Each result starts with its rule: written once per kind.
std::array<std::string, kKindCount> resultStarts() {
  std::array<std::string, kKindCount> starts;
  for (const KindInfo& kind : findingKinds()) {
    std::string& start = starts[static_cast<std::size_t>(kind.kind)];
    json::Writer(start)
        .object()
        .member("ruleId", kind.id)
        .member("ruleIndex", static_cast<std::uint64_t>(kind.kind))
        .member("level", "error")
        .key("message")
        .object()
        .key("text");
  }
  return starts;
}

// Each note's result starts with its rule and its title: written once per
// kind of note.
std::array<std::string, kNoteKinds.size()> noteResultStarts() {
  std::array<std::string, kNoteKinds.size()> starts;
  for (const NoteInfo& note : noteKinds()) {
    json::Writer(starts[static_cast<std::size_t>(note.kind)])
        .object()
        .member("ruleId", note.id)
        .member("ruleIndex", static_cast<std::uint64_t>(kKindCount + std::size_t(note.kind)))
        .member("level", "note")
        .key("message")
        .object()
        .member("text", note.title)
        .endObject();
  }
  return starts;
}

// `location` is the members of the file's physical location before its region.
void render(const RecordCopy& r, std::string_view location, std::string& s) {
  static const std::array<std::string, kKindCount> starts = resultStarts();
  if (!r.first) s += ',';
  s += starts[static_cast<std::size_t>(r.kind)];
  json::appendString(s, r.text);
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
    json::appendMember(s, "$schema", "https://json.schemastore.org/sarif-2.1.0.json");
    s += ',';
    json::appendMember(s, "version", "2.1.0");
    s += ",\"runs\":[{";
    json::Writer run(s);
    appendTool(run);
    s += ",\"results\":[";
  }

  // What each file adds is written as it comes, by hand: a folder of many
  // small files builds no object per file. Members in the order of their
  // keys, as Qt's objects keep them, like the rest of the log.
  void startFile(const FileFacts& facts, Recorder& window) override {
    const std::string uri = uriOf(facts.name.native);
    std::string location;
    json::Writer(location)
        .key("artifactLocation")
        .object()
        .member("index", artifactCount_)
        .member("uri", uri)
        .endObject();
    location_ = location;
    records_.setContext(std::move(location));
    json::Writer a(artifacts_, artifactCount_++ != 0);
    // The charset by its IANA name: a UTF-8 mark is no charset of its own.
    const bool utf8 = facts.encoding == document::Encoding::Utf8 ||
                      facts.encoding == document::Encoding::Utf8WithMark;
    a.object().member("encoding", utf8 ? "utf-8" : bytes::nameOf(facts.encoding));
    a.key("location").object().member("uri", uri).endObject();
    a.key("properties").object();
    a.member("encoding", bytes::nameOf(facts.encoding));
    a.member("line_ends", bytes::nameOf(facts.lineEnds));
    a.endObject().endObject();
    dropPane(window);
  }

  void finding(AnalysisName, const FindingRecord& r) override { records_.add(r, results_++ == 0); }

  // A result of level "note", after the file's findings.
  void note(const NoteRecord& n) override {
    static const std::array<std::string, kNoteKinds.size()> starts = noteResultStarts();
    std::string& s = records_.bytesToAppend();
    if (results_++ != 0) s += ',';
    s += starts[static_cast<std::size_t>(n.kind)];
    s += ",\"locations\":[{\"physicalLocation\":{";
    s += location_;
    s += ',';
    appendRegion(s, n.start, n.end);
    s += "}}]}";
  }

  void endAnalysis(const AnalysisRun&) override {}
  void endFile(const FileTotals&) override {}

  void unreadable(const FileName& name, const QString& reason) override {
    json::Writer n(notifications_, !notifications_.empty());
    n.object().member("level", "error").key("locations").array().object();
    n.key("physicalLocation").object().key("artifactLocation").object();
    n.member("uri", uriOf(name.native)).endObject().endObject();
    n.endObject().endArray();
    n.key("message").object().member("text", reason.toStdString()).endObject();
    n.endObject();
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
  std::string location_;   // the file's, as the records' context gives it
  std::string artifacts_;  // the members of the array, comma-separated
  std::uint64_t artifactCount_ = 0;
  std::string notifications_;  // the same
  std::size_t results_ = 0;
};

}  // namespace

std::unique_ptr<Report> makeSarifReport(Output& out) {
  return std::make_unique<SarifReport>(out);
}

}  // namespace velmaro::cli
