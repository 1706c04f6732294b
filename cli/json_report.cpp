// --format=json (and --json): one JSON object per file, on one line. The
// finding records are written as they come, so that millions of them never
// wait in memory; the rest of each analysis follows at its end, and the
// file's notes after its analyses.
#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "cli/record_renderer.h"
#include "cli/reports.h"
#include "common/json_writer.h"
#include "document/document.h"
#include "syntax/scanner.h"
#include "syntax/types.h"

namespace velmaro::cli {

namespace {

// Each JSON object of an analysis' end has its members in the order of their
// keys, as Qt's objects keep them (by UTF-16 code unit: ASCII keys sort as
// bytes, "String" before "all_names").

// The analysis tables, written as they are walked: a table of millions of
// tokens is never held, as strings or as JSON.
class TablesWriter {
 public:
  TablesWriter(const TableViews& tables, RecordRenderer& out) : t_(tables), out_(out) {}

  void write() {
    using Member = std::pair<std::string_view, std::function<void()>>;
    std::vector<Member> members{{"raw_tokens", [&] { tokens(false); }},
                                {"raw_lines", [&] { lines(false); }},
                                {"tokens", [&] { tokens(true); }},
                                {"token_lines", [&] { lines(true); }},
                                {"statement_tokens", [&] { tokens(true); }},
                                {"all_names", [&] { allNames(); }}};
    for (std::size_t type = 0; type < kTypeCount; ++type)
      members.emplace_back(kTypeKeywords[type], [this, type] { names(type); });
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.first < b.first; });
    out_.bytes("{");
    for (const auto& [key, write] : members) {
      std::string& s = out_.bytesToAppend();
      if (key != members.front().first) s += ',';
      json::appendString(s, key);
      s += ':';
      write();
    }
    out_.bytes("}");
  }

 private:
  void tokens(bool filteredOnly) {
    open();
    forEachRawToken(t_.text, [&](const Token& token, bool filtered) {
      if (filtered || !filteredOnly) json::appendString(item(), token.text);
    });
    close();
  }
  void lines(bool filteredOnly) {
    open();
    forEachRawToken(t_.text, [&](const Token& token, bool filtered) {
      if (filtered || !filteredOnly) appendNumber(item(), token.line);
    });
    close();
  }
  void names(std::size_t type) {
    open();
    for (std::string_view name : t_.names[type]) json::appendString(item(), name);
    close();
  }
  void allNames() {
    open();
    if (t_.merged)
      for (const auto& list : t_.names)
        for (std::string_view name : list) json::appendString(item(), name);
    close();
  }

  // An array: "[", each item behind its comma, "]".
  void open() {
    out_.bytes("[");
    first_ = true;
  }
  std::string& item() {
    std::string& s = out_.bytesToAppend();
    if (!first_) s += ',';
    first_ = false;
    return s;
  }
  void close() { out_.bytes("]"); }

  const TableViews& t_;
  RecordRenderer& out_;
  bool first_ = true;
};

// What an analysis left besides its findings and its pane, which are written
// apart; the tables last, their key the last one.
void appendAnalysisEnd(const AnalysisRun& run, bool withTables, RecordRenderer& out) {
  out.bytes("\"dialogs\":[");
  bool first = true;
  for (const RecordedDialog& d : run.window.dialogs()) {
    json::Writer(out.bytesToAppend(), !first)
        .object()
        .member("pane_lines", d.paneLines)
        .member("text", d.text)
        .member("title", d.title())
        .endObject();
    first = false;
  }
  std::string& s = out.bytesToAppend();
  s += "],";
  if (run.syntactic) {
    s += "\"handoff\":";
    if (run.syntactic->handoff)
      appendNumber(s, *run.syntactic->handoff);
    else
      s += "null";
    s += ',';
  }
  s += run.window.paneVisible() ? "\"pane_visible\":true" : "\"pane_visible\":false";
  if (withTables && run.syntactic && run.tables) {
    s += ",\"tables\":";
    TablesWriter(*run.tables, out).write();
  }
}

void appendMember(std::string& s, std::string_view key, std::uint64_t n) {
  s += key;
  appendNumber(s, n);
}

// Where a finding's or a note's subject stands, and the subject.
void appendSubject(std::string& s, Place start, Place end, std::string_view subject) {
  appendMember(s, ",\"line\":", start.line);
  appendMember(s, ",\"column\":", start.column);
  appendMember(s, ",\"end_line\":", end.line);
  appendMember(s, ",\"end_column\":", end.column);
  s += ",\"subject\":";
  json::appendString(s, subject);
}

// Each record starts with its kind: written once per kind.
std::array<std::string, kKindCount> kindStarts() {
  std::array<std::string, kKindCount> starts;
  for (const KindInfo& kind : findingKinds()) {
    json::Writer(starts[static_cast<std::size_t>(kind.kind)])
        .object()
        .member("kind", kind.id)
        .member("name", kind.name);
  }
  return starts;
}

// Each note starts with its kind and ends with its title: written once per
// kind of note.
struct NoteTexts {
  std::string start, end;
};
std::array<NoteTexts, kNoteKinds.size()> noteTexts() {
  std::array<NoteTexts, kNoteKinds.size()> texts;
  for (const NoteInfo& note : noteKinds()) {
    NoteTexts& t = texts[static_cast<std::size_t>(note.kind)];
    json::Writer(t.start).object().member("id", note.id).member("name", note.name);
    t.end = ",\"title\":";
    json::appendString(t.end, note.title);
    t.end += '}';
  }
  return texts;
}

void render(const RecordCopy& r, std::string_view, std::string& s) {
  static const std::array<std::string, kKindCount> starts = kindStarts();
  if (!r.first) s += ',';
  s += starts[static_cast<std::size_t>(r.kind)];
  appendSubject(s, r.start, r.end, r.subject);
  s += ",\"text\":";
  json::appendString(s, r.text);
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
                 [](std::string_view text, std::string& s) { json::appendStringContent(s, text); }),
        tables_(options.tables) {}

  void startFile(const FileFacts& facts, Recorder& window) override {
    // The pane's lines are kept in the parts that the window hands on, not
    // grown as one string: a pane of millions of lines is copied once.
    window.spillLines([this](std::string_view lines) { spilled_.emplace_back(lines); },
                      tuning::kPaneSpill);
    json::Writer(records_.bytesToAppend())
        .object()
        .member("file", facts.name.shown)
        .member("encoding", bytes::nameOf(facts.encoding))
        .member("line_ends", bytes::nameOf(facts.lineEnds))
        .key("analyses")
        .array();
    analyses_ = 0;
    notes_ = 0;
    open_ = false;
  }

  void finding(AnalysisName, const FindingRecord& r) override {
    open();
    records_.add(r, findings_++ == 0);
  }

  void endAnalysis(const AnalysisRun& run) override {
    open();
    records_.bytes("],");
    json::appendMember(records_.bytesToAppend(), "analysis", analysisName(run.analysis));
    records_.bytes(",\"pane\":\"");
    // Escaped a part at a time beside this thread: each part is whole lines.
    spilled_.emplace_back(run.window.pane());
    for (std::string& part : spilled_) records_.transformed(std::move(part));
    spilled_.clear();
    records_.bytes("\",");
    appendAnalysisEnd(run, tables_, records_);
    records_.bytes("}");
    ++analyses_;
    open_ = false;
  }

  // The notes after the analyses, as they come: a text of millions of
  // statements without an operator has as many.
  void note(const NoteRecord& n) override {
    static const std::array<NoteTexts, kNoteKinds.size()> texts = noteTexts();
    const NoteTexts& t = texts[static_cast<std::size_t>(n.kind)];
    std::string& s = records_.bytesToAppend();
    s += notes_++ == 0 ? "],\"notes\":[" : ",";
    s += t.start;
    appendSubject(s, n.start, n.end, n.subject);
    s += t.end;
  }

  void endFile(const FileTotals& totals) override {
    records_.bytes(notes_ == 0 ? "],\"notes\":[" : "");
    records_.bytes(totals.clean() ? "],\"clean\":true}\n" : "],\"clean\":false}\n");
  }

  void unreadable(const FileName& name, const QString& reason) override {
    std::string& s = records_.bytesToAppend();
    json::Writer(s)
        .object()
        .member("error", reason.toStdString())
        .member("file", name.shown)
        .endObject();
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
  std::size_t notes_ = 0;  // of the file
  bool open_ = false;
};

}  // namespace

std::unique_ptr<Report> makeJsonReport(Output& out, const ReportOptions& options) {
  return std::make_unique<JsonReport>(out, options);
}

}  // namespace velmaro::cli
