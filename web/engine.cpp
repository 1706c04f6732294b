// The page's engine: the analyses and the document byte rules, built to
// WebAssembly from the same sources as the window and the checker. Each
// function takes UTF-8 (or a file's bytes) and leaves its answer, JSON or a
// file's bytes, in one buffer that velmaro_result_size() measures; the page
// copies it out before its next call.
//
// The answers are JSON text rather than JavaScript objects built through
// embind: there, every member of every record is one call across into
// JavaScript, and an analysis can have a million records. Built so, 100,000
// records took about twice as long as their JSON handed over in one piece
// and parsed by the page. The page itself takes the records' numbers as
// columns of 32-bit integers, read straight out of the module's memory
// (velmaro_columns()), and the panes as their UTF-8 text (velmaro_panes()):
// parsing a million records' JSON took seconds. Both are kept in parts as
// they come, never as one block that grows by copying itself: the module's
// memory keeps its peak for as long as it lives.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "analysis/check.h"
#include "analysis/notes.h"
#include "analysis/recorder.h"
#include "common/finding.h"
#include "common/json_writer.h"
#include "common/tuning.h"
#include "common/window_texts.h"
#include "document/bytes.h"

namespace velmaro::web {

namespace {

std::string result;
std::string opened;  // what velmaro_opened() answers
// The records' numbers of the last analyses asked for in columns, one row
// of kColumns for each record, the analyses' rows one after another, in
// parts of kRowsInPart rows.
std::vector<std::vector<std::int32_t>> columns;
// A row: the kind's index among findingKinds(), then the record's place
// and the end of its subject (line, column, end_line, end_column).
constexpr std::size_t kColumns = 5;
constexpr std::size_t kRowsInPart = std::size_t(1) << 16;
// The panes of the same analyses, one after another, in the parts that the
// window hands on (tuning::kPaneSpill bytes or so) and each pane's rest.
std::vector<std::string> panes;

// The records of the analysis under way, as a JSON array's members, in the
// names of velmaro-check's JSON, and each with "pane_index", the index of its
// line among the pane's lines (from 0). A pane that holds records holds
// nothing else (the lexical check's status texts stand only in a pane without
// findings), and the records come in the order of their lines: a record's
// line is its place among the analysis' records.
//
// Asked for columns, it writes each record's numbers as a row of `columns`
// instead; a record's line in the pane is its place among the rows.
class AnalysisRecords : public FindingSink {
 public:
  explicit AnalysisRecords(bool inColumns) : inColumns(inColumns) {}
  void finding(AnalysisName, const FindingRecord& r) override {
    const KindInfo& kind = kindInfo(r.kind);
    if (inColumns) {
      const std::int32_t row[kColumns] = {
          std::int32_t(&kind - findingKinds().data()),
          std::int32_t(r.start.line),
          std::int32_t(r.start.column),
          std::int32_t(r.end.line),
          std::int32_t(r.end.column),
      };
      if (columns.empty() || columns.back().size() == kRowsInPart * kColumns)
        columns.emplace_back().reserve(kRowsInPart * kColumns);
      columns.back().insert(columns.back().end(), row, row + kColumns);
      ++count;
      return;
    }
    json::Writer w(members, count != 0);
    w.object().member("kind", kind.id).member("name", kind.name);
    w.member("line", r.start.line).member("column", r.start.column);
    w.member("end_line", r.end.line).member("end_column", r.end.column);
    w.member("subject", r.subject).member("text", r.text);
    if (r.kind == FindingKind::RepeatedNames)
      w.member("first_line", r.first.line).member("first_column", r.first.column);
    w.member("pane_index", count++).endObject();
  }
  const bool inColumns;
  std::string members;      // the array's members
  std::uint64_t count = 0;  // of the analysis under way
};

// The first part of `panes` that belongs to the analysis under way.
std::size_t panesFrom = 0;

// The notes that the page lists after a syntactic analysis: the first
// kNotesListed of them, as rows of kColumns (the note kind's index among
// noteKinds(), its place and its subject's end), and how many there are.
constexpr std::size_t kNotesListed = 100;

void appendNotes(json::Writer& w, std::string_view text) {
  std::uint64_t count = 0;
  w.key("notes").array();
  findNotes(text, [&](const NoteRecord& n) {
    if (count++ >= kNotesListed) return;
    w.array()
        .number(std::uint64_t(&noteInfo(n.kind) - noteKinds().data()))
        .number(std::uint64_t(n.start.line))
        .number(std::uint64_t(n.start.column))
        .number(std::uint64_t(n.end.line))
        .number(std::uint64_t(n.end.column))
        .endArray();
  });
  w.endArray().member("note_count", count);
}

void appendAnalysis(json::Writer& w, const AnalysisRun& run, AnalysisRecords& records,
                    std::string_view text) {
  w.object();
  if (records.inColumns)
    w.member("count", records.count);
  else
    w.key("findings").array().raw(records.members).endArray();
  records.members.clear();
  records.count = 0;
  w.member("analysis", analysisName(run.analysis));
  if (records.inColumns) {
    // What the window has not handed on yet.
    if (!run.window.pane().empty()) panes.emplace_back(run.window.pane());
    std::uint64_t size = 0;
    for (std::size_t i = panesFrom; i < panes.size(); ++i) size += panes[i].size();
    panesFrom = panes.size();
    w.member("pane_size", size);
  } else {
    w.member("pane", run.window.pane());
  }
  w.key("dialogs").array();
  for (const RecordedDialog& d : run.window.dialogs())
    w.object()
        .member("title", d.title())
        .member("text", d.text)
        .member("pane_lines", std::uint64_t(d.paneLines))
        .endObject();
  w.endArray();
  w.key("pane_visible").boolean(run.window.paneVisible());
  // Whether the editor is enabled at the end when every question is answered
  // No; a Yes enables it with the focus.
  w.key("editor_enabled").boolean(run.window.editorEnabled());
  if (run.lexical) {
    w.key("enables_syntactic").boolean(run.lexical->enablesSyntactic);
    w.key("shows_modify").boolean(run.lexical->showsModify);
  }
  if (run.syntactic) {
    w.key("handoff");
    if (run.syntactic->handoff)
      w.number(*run.syntactic->handoff);
    else
      w.null();
    if (records.inColumns) appendNotes(w, text);
  }
  w.endObject();
}

std::string_view view(const char* data, std::size_t size) {
  return size ? std::string_view(data, size) : std::string_view();
}

}  // namespace

}  // namespace velmaro::web

namespace velmaro::web {

// Kinds of finding or of note as the page explains them: id, name, title
// and the explanation worded for the page; a finding's kind also names its
// analysis.
template <typename Info>
const char* kindsJson(std::span<const Info> kinds) {
  result.clear();
  json::Writer out(result);
  out.array();
  for (const Info& kind : kinds) {
    out.object().member("kind", kind.id).member("name", kind.name);
    if constexpr (std::is_same_v<Info, KindInfo>)
      out.member("analysis", analysisName(kind.analysis));
    out.member("title", kind.title)
        .member("explanation", explanationFor(kind, Reader::Window))
        .endObject();
  }
  out.endArray();
  return result.data();
}

}  // namespace velmaro::web

using namespace velmaro;

extern "C" {

EMSCRIPTEN_KEEPALIVE std::size_t velmaro_result_size() {
  return web::result.size();
}

// The parts of the rows of the records of the last analyses asked for in
// columns: how many, where part `i` is and how many integers it holds; the
// same for the parts of their panes, in bytes.
EMSCRIPTEN_KEEPALIVE std::size_t velmaro_column_parts() {
  return web::columns.size();
}
EMSCRIPTEN_KEEPALIVE const std::int32_t* velmaro_column_part(std::size_t i) {
  return web::columns[i].data();
}
EMSCRIPTEN_KEEPALIVE std::size_t velmaro_column_part_size(std::size_t i) {
  return web::columns[i].size();
}
EMSCRIPTEN_KEEPALIVE std::size_t velmaro_pane_parts() {
  return web::panes.size();
}
EMSCRIPTEN_KEEPALIVE const char* velmaro_pane_part(std::size_t i) {
  return web::panes[i].data();
}
EMSCRIPTEN_KEEPALIVE std::size_t velmaro_pane_part_size(std::size_t i) {
  return web::panes[i].size();
}

// A file's bytes as the editor shows them: decoded, line ends made CR LF,
// as UTF-8; velmaro_opened() then tells what the file was.
EMSCRIPTEN_KEEPALIVE const char* velmaro_open(const char* bytes, std::size_t size) {
  const bytes::Decoded decoded = bytes::decode(web::view(bytes, size));
  web::opened.clear();
  json::Writer(web::opened)
      .object()
      .member("encoding", bytes::nameOf(decoded.encoding))
      .member("line_ends", bytes::nameOf(bytes::lineEndsOf(decoded.text)))
      .key("binary")
      .boolean(decoded.binary)
      .endObject();
  web::result = bytes::withCrLfLineEnds(decoded.text);
  return web::result.data();
}

// The encoding and the line ends of the file last opened, as JSON.
EMSCRIPTEN_KEEPALIVE const char* velmaro_opened() {
  web::result = web::opened;
  return web::result.data();
}

// The file that "Guardar como..." writes of the editor's text: the text with
// CR LF line ends and one CR LF after it, in the document encoding.
EMSCRIPTEN_KEEPALIVE const char* velmaro_save(const char* text, std::size_t size) {
  web::result = bytes::encode(bytes::withCrLfLineEnds(web::view(text, size)) + "\r\n").bytes;
  return web::result.data();
}

// The analyses on the editor's text (UTF-8, any line ends), in a fresh window
// after "Nuevo" where nobody answers a box. `mode`: 0 the lexical check, then
// the syntactic analysis when the check enables it; 1 the lexical check; 2
// the syntactic analysis; 3 both whatever the check found. With 4 added to
// the mode, each analysis gives its records' "count" in place of
// "findings", and their numbers in the parts of velmaro_column_part(); its
// "pane_size" in place of "pane", and the pane's bytes in those of
// velmaro_pane_part(); a syntactic analysis then gives the text's notes,
// the first of them in "notes" and how many in "note_count". The text's
// buffer, from malloc, is the engine's: it is freed as soon as the analyses
// have their copy of it.
EMSCRIPTEN_KEEPALIVE const char* velmaro_analyse(char* text, std::size_t size, int mode) {
  const std::string analysed = bytes::withCrLfLineEnds(web::view(text, size));
  std::free(text);
  static constexpr Mode kModes[] = {Mode::Both, Mode::LexicalOnly, Mode::SyntacticOnly, Mode::All};
  Recorder window;
  web::AnalysisRecords records((mode & 4) != 0);
  web::columns = {};
  web::panes = {};
  web::panesFrom = 0;
  if (records.inColumns)
    window.spillLines([](std::string_view lines) { web::panes.emplace_back(lines); },
                      tuning::kPaneSpill);
  web::result.clear();
  json::Writer out(web::result);
  out.object().key("analyses").array();
  const bool errorBox =
      check(analysed, kModes[mode & 3], false, window, &records,
                 [&](const AnalysisRun& run) { web::appendAnalysis(out, run, records, analysed); });
  out.endArray().key("clean").boolean(!errorBox).endObject();
  return web::result.data();
}

// The windows' texts, by the names of the page's elements that show them, as
// the window writes them ("&" before an access key); Form2's paragraph with
// the version in it.
EMSCRIPTEN_KEEPALIVE const char* velmaro_texts() {
  std::string about(texts::kAbout);
  about.replace(about.find("%1"), 2, VELMARO_VERSION);
  const std::pair<std::string_view, std::string_view> members[] = {
      {"program", texts::kProgram},
      {"mnuarchivo", texts::kFileMenu},
      {"mnunuevo", texts::kNew},
      {"mnuabrir", texts::kOpen},
      {"mnuguardar", texts::kSaveAs},
      {"mnucompilar", texts::kCompileMenu},
      {"mnulexico", texts::kLexical},
      {"mnusin", texts::kSyntactic},
      {"mnumod", texts::kModify},
      {"mnuacerca", texts::kAboutMenu},
      {"mnuinfo", texts::kInformation},
      {"mnuayuda", texts::kMembers},
      {"Label1", texts::kEditorCaption},
      {"Label2", texts::kPaneCaption},
      {"form2", texts::kInformationTitle},
      {"form2-about", about},
      {"form2-course", texts::kCourse},
      {"form2-teacher-title", texts::kTeacherTitle},
      {"form2-teacher", texts::kTeacher},
      {"form2-back", texts::kBack},
      {"form3", texts::kMembersTitle},
      {"form3-frame", texts::kMembersFrame},
      {"form3-exit", texts::kClose},
      {"ok", texts::kOk},
      {"yes", texts::kYes},
      {"no", texts::kNo},
      {"cancel", texts::kCancel},
      {"save-changes", texts::kSaveChanges},
  };
  web::result.clear();
  json::Writer out(web::result);
  out.object();
  for (const auto& [name, text] : members) out.member(name, text);
  out.key("members").array();
  for (const std::string_view name : texts::kMemberNames) out.string(name);
  out.endArray().endObject();
  return web::result.data();
}

// The kinds of finding, with the Spanish texts that the page shows.
EMSCRIPTEN_KEEPALIVE const char* velmaro_kinds() {
  return web::kindsJson(findingKinds());
}

// The kinds of note, as velmaro_kinds() gives the kinds of finding.
EMSCRIPTEN_KEEPALIVE const char* velmaro_note_kinds() {
  return web::kindsJson(noteKinds());
}
}
