// The window against a disk that fails and characters that are hard to show:
// real files on a small file system of the test's own, the real dialogs and
// boxes.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <sched.h>
#include <sys/mount.h>

#include "driver.h"
#include "fixture.h"
#include "suites.h"

namespace velmaro::test {

namespace {

// Runs a command; on failure `why` gets its own words.
bool run(const QString& program, const QStringList& arguments, QString* why) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(20000)) {
    *why = program + ": " + process.errorString();
    return false;
  }
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
  *why = program + " " + arguments.join(' ') + ": " +
         QString::fromLocal8Bit(process.readAll()).trimmed();
  return false;
}

// The test process moves into a mount namespace of its own, once: its mounts
// are seen by no other process and go away with it, even when it crashes.
bool ownMountNamespace(QString* why) {
  static const QString failure = []() -> QString {
    if (unshare(CLONE_NEWNS) != 0)
      return "unshare: " + QString::fromLocal8Bit(std::strerror(errno));
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return "mount --make-rprivate /: " + QString::fromLocal8Bit(std::strerror(errno));
    return {};
  }();
  *why = failure;
  return failure.isEmpty();
}

// A tmpfs of 64 KiB mounted on a folder of its own: a disk that fills up at
// once, or turns read-only, whoever runs the tests and whatever the real disk.
class SmallDisk {
 public:
  ~SmallDisk() { unmount(); }

  bool mount(QString* why) {
    if (!ownMountNamespace(why)) return false;
    if (!folder_.isValid()) {
      *why = "no temporary folder: " + folder_.errorString();
      return false;
    }
    mounted_ =
        run("mount", {"-t", "tmpfs", "-o", "size=64k,mode=0755", "velmaro-test", path()}, why);
    return mounted_;
  }
  bool remountReadOnly(QString* why) { return run("mount", {"-o", "remount,ro", path()}, why); }
  // Fills the disk with one file, kFiller, until no byte more goes in, then
  // gives `room` bytes back.
  bool fill(qint64 room, QString* why) {
    QFile filler(filePath(kFiller));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
      *why = filler.errorString();
      return false;
    }
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    if (!filler.resize(std::max<qint64>(0, filler.size() - room))) {
      *why = filler.errorString();
      return false;
    }
    return true;
  }
  static constexpr const char* kFiller = "relleno";
  // Also when a check failed half-way; a busy mount is detached lazily.
  void unmount() {
    if (!mounted_) return;
    QString why;
    if (!run("umount", {path()}, &why) && !run("umount", {"-l", path()}, &why))
      qWarning("cannot unmount %s: %s", qPrintable(path()), qPrintable(why));
    mounted_ = false;
  }

  QString path() const { return folder_.path(); }
  QString filePath(const QString& name) const { return folder_.filePath(name); }
  QStringList entries() const {
    return QDir(path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden |
                                  QDir::System);
  }

 private:
  QTemporaryDir folder_;
  bool mounted_ = false;
};

// A literal's bytes, NUL bytes included.
template <std::size_t N>
QString utf8(const char (&bytes)[N]) {
  return QString::fromUtf8(bytes, N - 1);
}

// One finding line of the lexical check as the pane shows it.
QString finding(int number, const QString& character, int line) {
  return QStringLiteral(" error %1: %2..........Linea %3\n").arg(number).arg(character).arg(line);
}

// Code points one by one, as an input method sends them: a character
// outside the Basic Multilingual Plane as its whole surrogate pair.
void typeCodePoints(QWidget* form1, const QString& text) {
  for (char32_t c : text.toUcs4()) {
    if (c == U'\n')
      QTest::keyClick(editor(form1), Qt::Key_Return);
    else
      QTest::sendKeyEvent(QTest::Click, editor(form1), Qt::Key_unknown, QString::fromUcs4(&c, 1),
                          Qt::NoModifier);
  }
}

}  // namespace

class FailureTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(folder_.emplace().isValid());
    program_ = startProgram();
    form_ = program_->mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
  }

  void cleanup() {
    closeProgram(program_);
    disk_.reset();  // unmounts
    folder_.reset();
  }

  void saveOntoFailingDisk_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("room");  // left on the disk before the save; -1: not filled
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("lines");  // of the text that fails to be saved, 11 bytes each
    const QString readOnly = "El sistema de archivos es de solo lectura";
    const QString full = "No queda espacio en el disco";
    QTest::newRow("read-only folder, over an earlier file") << true << -1 << "old.txt" << readOnly << 1;
    QTest::newRow("read-only folder, a new file") << true << -1 << "new.txt" << readOnly << 1;
    QTest::newRow("a text bigger than the disk, over an earlier file")
        << false << -1 << "old.txt" << full << 20'000;
    // Less than a write buffer's worth: a write that only fills a buffer
    // takes it all, and the failure comes when it is flushed.
    QTest::newRow("a full disk, one line over an earlier file")
        << false << 0 << "old.txt" << full << 1;
    QTest::newRow("a full disk, one line as a new file") << false << 0 << "new.txt" << full << 1;
    QTest::newRow("4 KiB left, 10 KB over an earlier file")
        << false << 4096 << "old.txt" << full << 1000;
  }

  // The box names the file and the platform's reason; the earlier file stays
  // whole, no temporary file is left behind, the caption keeps the earlier
  // name, and the window goes on: the same text is saved elsewhere and checked.
  void saveOntoFailingDisk() {
    QFETCH(bool, readOnly);
    QFETCH(int, room);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(int, lines);
    QString why;
    if (!disk_.emplace().mount(&why))
      QSKIP(qPrintable("a small file system cannot be mounted here: " + why));

    // The earlier file, saved by the window itself.
    action(form_, "mnunuevo")->trigger();
    type(form_, "int a;");
    ModalDriver dialogs;
    dialogs.expectFileDialog(disk_->path(), "old.txt");
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    const QString old = disk_->filePath("old.txt");
    const QByteArray earlier("int a;\r\n");
    QCOMPARE(readBytes(old), earlier);
    if (room >= 0 && !disk_->fill(room, &why)) QFAIL(qPrintable(why));
    if (readOnly && !disk_->remountReadOnly(&why)) QFAIL(qPrintable(why));
    const QStringList entries = disk_->entries();

    action(form_, "mnunuevo")->trigger();
    QString text;
    for (int i = 0; i < lines; ++i)
      text += QStringLiteral("int a%1;\n").arg(i % 1000, 3, 10, QChar(u'0'));
    text.chop(1);
    editor(form_)->insertPlainText(text);  // as a paste
    const QByteArray analysed = form_->editorText();

    const QString target = QDir::toNativeSeparators(disk_->filePath(name));
    dialogs.expectFileDialog(disk_->path(), name);
    dialogs.expectBox(fileErrorBox(target, reason));
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readBytes(old), earlier);
    QCOMPARE(disk_->entries(), entries);
    QCOMPARE(label(form_, "Label1")->text(), QString("old.txt"));
    QCOMPARE(statesOf(form_), kNewStates);
    QCOMPARE(form_->editorText(), analysed);

    dialogs.expectFileDialog(folder_->path(), "new.txt");
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readBytes(folder_->filePath("new.txt")), analysed + "\r\n");
    QCOMPARE(label(form_, "Label1")->text(), QString("new.txt"));
    action(form_, "mnulexico")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(shown(pane(form_)), QString("Análisis de Léxico Correcto"));
  }

  void hardCharacters_data() {
    QTest::addColumn<bool>("typed");  // or opened from a UTF-8 file with a mark
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("analysed");
    QTest::addColumn<QString>("findings");
    // The analyses read the text as it went in, its lines joined by CR LF.
    auto add = [](const char* name, bool typed, const QString& text, const QString& findings) {
      const QByteArray analysed =
          QString(text).replace("\r\n", "\n").toUtf8().replace("\n", "\r\n");
      QTest::newRow(name) << typed << text << analysed << findings;
    };
    const QString mark(QChar(0xFEFF));

    add("C0 and C1 controls, opened", false,
        utf8("a\0b\x01\a\b\t\v\f\x1B\x7F\r\nc\xC2\x80\xC2\x85\xC2\x9B"),
        finding(1, QChar(0), 1) + finding(2, "\x01", 1) + finding(3, "\a", 1) +
            finding(4, "\b", 1) + finding(5, "\t", 1) + finding(6, "\v", 1) + finding(7, "\f", 1) +
            finding(8, "\x1B", 1) + finding(9, "\x7F", 1) + finding(10, "\u0080", 2) +
            finding(11, "\u0085", 2) + finding(12, "\u009B", 2));
    add("bidirectional controls, typed", true,
        "a\u202Eb\u2066c\u2067\u2068\u2069\u202A\u202B\u202C\u202D\u200E\u200F",
        finding(1, "\u202E", 1) + finding(2, "\u2066", 1) + finding(3, "\u2067", 1) +
            finding(4, "\u2068", 1) + finding(5, "\u2069", 1) + finding(6, "\u202A", 1) +
            finding(7, "\u202B", 1) + finding(8, "\u202C", 1) + finding(9, "\u202D", 1) +
            finding(10, "\u200E", 1) + finding(11, "\u200F", 1));
    add("right-to-left letters, opened", false, "x = \u05D0\u05D1;\n\u0627\u0644",
        finding(1, "\u05D0", 1) + finding(2, "\u05D1", 1) + finding(3, "\u0627", 2) +
            finding(4, "\u0644", 2));
    add("combining marks, typed", true, "e\u0301\u0308\nn\u0303\u20DD",
        finding(1, "\u0301", 1) + finding(2, "\u0308", 1) + finding(3, "\u0303", 2) +
            finding(4, "\u20DD", 2));
    add("outside the Basic Multilingual Plane, typed", true,
        "a\U0001F600\U00010348\n\U0001F469\u200D\U0001F4BB",
        finding(1, "\U0001F600", 1) + finding(2, "\U00010348", 1) + finding(3, "\U0001F469", 2) +
            finding(4, "\u200D", 2) + finding(5, "\U0001F4BB", 2));
    add("a U+FEFF after the mark, and noncharacters, opened", false,
        mark + "a" + mark + "\uFFFC\uFFFE\U0010FFFF",
        finding(1, mark, 1) + finding(2, mark, 1) + finding(3, "\uFFFC", 1) +
            finding(4, "\uFFFE", 1) + finding(5, "\U0010FFFF", 1));
    // Qt's text document keeps U+FDD0 and U+FDD1 for the edges of frames: in
    // the editor they break the line, as U+2028 and U+2029 do.
    QTest::newRow("frame marks of Qt's text document, opened")
        << false << QString("a\uFDD0b\uFDD1#") << QByteArray("a\r\nb\r\n#") << finding(1, "#", 3);
  }

  // The analyses read exactly the characters that went in, each finding
  // quotes its character whole, and every finding is one line of the pane.
  void hardCharacters() {
    QFETCH(bool, typed);
    QFETCH(QString, text);
    QFETCH(QByteArray, analysed);
    QFETCH(QString, findings);
    action(form_, "mnunuevo")->trigger();
    if (typed) {
      typeCodePoints(form_, text);
    } else {
      QVERIFY(writeBytes(folder_->filePath("in.txt"), "\xEF\xBB\xBF" + text.toUtf8()));
      ModalDriver dialogs;
      dialogs.expectFileDialog(folder_->path(), "in.txt");
      action(form_, "mnuabrir")->trigger();
      QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    }
    QCOMPARE(form_->editorText(), analysed);

    ModalDriver boxes;
    boxes.expectBox({"Error", "Existen caracteres invalidos en las expresiones",
                     QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
    boxes.expectBox({"Correccion", "¿Desea depurarlos?", QMessageBox::NoIcon,
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    action(form_, "mnulexico")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QCOMPARE(shown(pane(form_)), findings);

    // One block per finding and the empty one after the last line end; each
    // laid out as one line, since the pane is wide enough for any finding.
    QTextDocument* document = pane(form_)->document();
    QCOMPARE(document->blockCount(), findings.count('\n') + 1);
    for (QTextBlock block = document->begin(); block != document->end(); block = block.next()) {
      document->documentLayout()->blockBoundingRect(block);  // lays the block out
      QVERIFY2(block.layout()->lineCount() == 1,
               qPrintable(QStringLiteral("block %1 \"%2\" shows as %3 lines")
                              .arg(block.blockNumber())
                              .arg(block.text())
                              .arg(block.layout()->lineCount())));
    }
  }

 private:
  std::optional<QTemporaryDir> folder_;
  std::optional<SmallDisk> disk_;
  std::unique_ptr<app::Program> program_;
  app::Form1* form_ = nullptr;
};

int runFailureTests(int argc, char** argv) {
  FailureTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace velmaro::test

#include "failures_test.moc"
