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
// and parsed by the page.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/check.h"
#include "analysis/recorder.h"
#include "common/finding.h"
#include "common/window_texts.h"
#include "document/bytes.h"

namespace velmaro::web {

namespace {

std::string result;
std::string opened;  // what velmaro_opened() answers

void appendString(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void appendMember(std::string& out, std::string_view key, std::string_view utf8) {
  appendString(out, key);
  out += ':';
  appendString(out, utf8);
}

void appendMember(std::string& out, std::string_view key, std::uint64_t n) {
  appendString(out, key);
  out += ':';
  out += std::to_string(n);
}

void appendMember(std::string& out, std::string_view key, bool b) {
  appendString(out, key);
  out += b ? ":true" : ":false";
}

// The records of the analysis under way, as a JSON array's members, in the
// names of velmaro-check's JSON, and each with "pane_index", the index of its
// line among the pane's lines (from 0). A pane that holds records holds
// nothing else (the lexical check's status texts stand only in a pane without
// findings), and the records come in the order of their lines: a record's
// line is its place among the analysis' records.
class RecordWriter : public FindingSink {
 public:
  void finding(AnalysisName, const FindingRecord& r) override {
    const KindInfo& kind = kindInfo(r.kind);
    if (!json.empty()) json += ',';
    json += '{';
    appendMember(json, "kind", kind.id);
    json += ',';
    appendMember(json, "name", kind.name);
    json += ',';
    appendMember(json, "line", r.start.line);
    json += ',';
    appendMember(json, "column", r.start.column);
    json += ',';
    appendMember(json, "end_line", r.end.line);
    json += ',';
    appendMember(json, "end_column", r.end.column);
    json += ',';
    appendMember(json, "subject", r.subject);
    json += ',';
    appendMember(json, "text", r.text);
    if (r.kind == FindingKind::RepeatedNames) {
      json += ',';
      appendMember(json, "first_line", r.first.line);
      json += ',';
      appendMember(json, "first_column", r.first.column);
    }
    json += ',';
    appendMember(json, "pane_index", count++);
    json += '}';
  }
  std::string json;
  std::uint64_t count = 0;  // of the analysis under way
};

void appendAnalysis(std::string& out, const AnalysisRun& run, RecordWriter& records) {
  out += "{\"findings\":[";
  out += records.json;
  records.json.clear();
  records.count = 0;
  out += "],";
  appendMember(out, "analysis", analysisName(run.analysis));
  out += ',';
  appendMember(out, "pane", run.window.pane());
  out += ",\"dialogs\":[";
  bool first = true;
  for (const RecordedDialog& d : run.window.dialogs()) {
    if (!first) out += ',';
    first = false;
    out += '{';
    appendMember(out, "title", d.title());
    out += ',';
    appendMember(out, "text", d.text);
    out += ',';
    appendMember(out, "pane_lines", std::uint64_t(d.paneLines));
    out += '}';
  }
  out += "],";
  appendMember(out, "pane_visible", run.window.paneVisible());
  out += ',';
  // Whether the editor is enabled at the end when every question is answered
  // No; a Yes enables it with the focus.
  appendMember(out, "editor_enabled", run.window.editorEnabled());
  if (run.lexical) {
    out += ',';
    appendMember(out, "enables_syntactic", run.lexical->enablesSyntactic);
    out += ',';
    appendMember(out, "shows_modify", run.lexical->showsModify);
  }
  if (run.syntactic) {
    out += ",\"handoff\":";
    out += run.syntactic->handoff ? std::to_string(*run.syntactic->handoff) : "null";
  }
  out += '}';
}

std::string_view view(const char* data, std::size_t size) {
  return size ? std::string_view(data, size) : std::string_view();
}

}  // namespace

}  // namespace velmaro::web

using namespace velmaro;

extern "C" {

EMSCRIPTEN_KEEPALIVE std::size_t velmaro_result_size() {
  return web::result.size();
}

// A file's bytes as the editor shows them: decoded, line ends made CR LF,
// as UTF-8; velmaro_opened() then tells what the file was.
EMSCRIPTEN_KEEPALIVE const char* velmaro_open(const char* bytes, std::size_t size) {
  const bytes::Decoded decoded = bytes::decode(web::view(bytes, size));
  web::opened = "{";
  web::appendMember(web::opened, "encoding", bytes::nameOf(decoded.encoding));
  web::opened += ',';
  web::appendMember(web::opened, "line_ends", bytes::nameOf(bytes::lineEndsOf(decoded.text)));
  web::opened += '}';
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
// the syntactic analysis; 3 both whatever the check found.
EMSCRIPTEN_KEEPALIVE const char* velmaro_analyse(const char* text, std::size_t size, int mode) {
  const std::string analysed = bytes::withCrLfLineEnds(web::view(text, size));
  static constexpr Mode kModes[] = {Mode::Both, Mode::LexicalOnly, Mode::SyntacticOnly, Mode::All};
  Recorder window;
  web::RecordWriter records;
  std::string& out = web::result;
  out = "{\"analyses\":[";
  bool first = true;
  const bool errorBox =
      check(analysed, kModes[mode & 3], false, window, &records, [&](const AnalysisRun& run) {
        if (!first) out += ',';
        first = false;
        web::appendAnalysis(out, run, records);
      });
  out += "],";
  web::appendMember(out, "clean", !errorBox);
  out += '}';
  return out.data();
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
  };
  std::string& out = web::result;
  out = "{";
  for (const auto& [name, text] : members) {
    web::appendMember(out, name, text);
    out += ',';
  }
  out += "\"members\":[";
  for (const std::string_view name : texts::kMemberNames) {
    if (out.back() != '[') out += ',';
    web::appendString(out, name);
  }
  out += "]}";
  return out.data();
}

// The kinds of finding, with the Spanish texts that --explain shows.
EMSCRIPTEN_KEEPALIVE const char* velmaro_kinds() {
  std::string& out = web::result;
  out = "[";
  for (const KindInfo& kind : findingKinds()) {
    if (out.size() > 1) out += ',';
    out += '{';
    web::appendMember(out, "kind", kind.id);
    out += ',';
    web::appendMember(out, "name", kind.name);
    out += ',';
    web::appendMember(out, "analysis", analysisName(kind.analysis));
    out += ',';
    web::appendMember(out, "title", kind.title);
    out += ',';
    web::appendMember(out, "explanation", explanationFor(kind, Reader::Window));
    out += '}';
  }
  out += ']';
  return out.data();
}
}
