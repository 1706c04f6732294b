// --format=junit: JUnit XML for CI test reports. A test suite per file, a
// test case per analysis that ran, a failure for each one that showed an
// "Error" box, whose body is its pane as the text output shows it; the
// file's notes among the suite's properties.
#include <QIODevice>
#include <QXmlStreamWriter>

#include <vector>

#include "cli/reports.h"
#include "cli/visible_lines.h"
#include "document/document.h"

namespace velmaro::cli {

namespace {

// Hands the writer's bytes to the output in blocks.
class OutputDevice : public QIODevice {
 public:
  explicit OutputDevice(Output& out) : out_(out) { open(QIODevice::WriteOnly); }
  void flush() { out_.flush(); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    out_.text.append(data, std::size_t(size));
    out_.flushIfFull();
    return size;
  }

 private:
  Buffered out_;
};

// Text that XML can hold, from text made visible (visibleLine,
// appendVisibleLines): that, less the two noncharacters that XML refuses.
QString xmlText(const std::string& visible) {
  QString text = document::fromUtf8(visible);
  for (QChar& c : text)
    if (c == QChar(0xFFFE) || c == QChar(0xFFFF)) c = QChar::ReplacementCharacter;
  return text;
}

QString paneText(std::string_view pane) {
  std::string visible;
  appendVisibleLines(visible, pane, {});
  return xmlText(visible);
}

QString lineText(const QString& line) {
  return xmlText(visibleLine(line.toStdString()));
}

class JunitReport : public Report {
 public:
  explicit JunitReport(Output& out) : device_(out), xml_(&device_) {
    xml_.setAutoFormatting(true);
    xml_.writeStartDocument();
    xml_.writeStartElement("testsuites");
    xml_.writeAttribute("name", "velmaro-check");
  }

  void startFile(const FileFacts& facts, Recorder& window) override {
    facts_ = facts;
    cases_.clear();
    notes_.clear();
    findings_ = 0;
    window.keepDialogs(false);
  }

  void finding(AnalysisName, const FindingRecord&) override { ++findings_; }

  // Kept for the suite's properties, which come before its test cases.
  void note(const NoteRecord& n) override { notes_.push_back({n.kind, n.start}); }

  void endAnalysis(const AnalysisRun& run) override {
    Case c{
        QString::fromUtf8(analysisName(run.analysis)), run.window.shownErrorBox(), findings_, {}};
    if (c.failed) c.body = paneText(run.window.pane());
    cases_.push_back(std::move(c));
    findings_ = 0;
  }

  void endFile(const FileTotals&) override {
    qsizetype failures = 0;
    for (const Case& c : cases_) failures += c.failed;
    const QString name = xmlText(facts_.name.shown);
    startSuite(name, cases_.size(), failures, 0);
    xml_.writeStartElement("properties");
    property("encoding", bytes::nameOf(facts_.encoding));
    property("line_ends", bytes::nameOf(facts_.lineEnds));
    // A note per property, as the gcc output says it after the file's name:
    // "LINE:COLUMN: TITLE [ID]". Notes fail no test case.
    for (const Note& n : notes_) {
      const NoteInfo& info = noteInfo(n.kind);
      std::string value;
      appendNumber(value, n.start.line);
      value += ':';
      appendNumber(value, n.start.column);
      value.append(": ").append(info.title).append(" [").append(info.id).append("]");
      property("note", value);
    }
    xml_.writeEndElement();
    for (const Case& c : cases_) {
      xml_.writeStartElement("testcase");
      xml_.writeAttribute("name", c.analysis);
      xml_.writeAttribute("classname", name);
      if (c.failed) {
        xml_.writeStartElement("failure");
        xml_.writeAttribute("message", QString::number(c.findings) +
                                           (c.findings == 1 ? " hallazgo" : " hallazgos"));
        xml_.writeAttribute("type", c.analysis);
        xml_.writeCharacters(c.body);
        xml_.writeEndElement();
      }
      xml_.writeEndElement();
    }
    xml_.writeEndElement();
    device_.flush();
  }

  void unreadable(const FileName& fileName, const QString& reason) override {
    const QString name = xmlText(fileName.shown);
    startSuite(name, 1, 0, 1);
    xml_.writeStartElement("testcase");
    xml_.writeAttribute("name", "read");
    xml_.writeAttribute("classname", name);
    xml_.writeStartElement("error");
    xml_.writeAttribute("message", lineText(reason));
    xml_.writeEndElement();
    xml_.writeEndElement();
    xml_.writeEndElement();
    device_.flush();
  }

  void finish() override {
    xml_.writeEndDocument();
    device_.flush();
  }

 private:
  struct Case {
    QString analysis;
    bool failed;
    std::size_t findings;
    QString body;
  };

  void startSuite(const QString& name, qsizetype tests, qsizetype failures, qsizetype errors) {
    xml_.writeStartElement("testsuite");
    xml_.writeAttribute("name", name);
    xml_.writeAttribute("tests", QString::number(tests));
    xml_.writeAttribute("failures", QString::number(failures));
    xml_.writeAttribute("errors", QString::number(errors));
  }

  void property(const char* name, std::string_view value) {
    xml_.writeEmptyElement("property");
    xml_.writeAttribute("name", name);
    xml_.writeAttribute("value", document::fromUtf8(value));
  }

  OutputDevice device_;
  QXmlStreamWriter xml_;
  FileFacts facts_;
  struct Note {
    NoteKind kind;
    Place start;
  };

  std::vector<Case> cases_;
  std::vector<Note> notes_;  // of the file
  std::size_t findings_ = 0;
};

}  // namespace

std::unique_ptr<Report> makeJunitReport(Output& out) {
  return std::make_unique<JunitReport>(out);
}

}  // namespace velmaro::cli
