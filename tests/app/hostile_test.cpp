// "Abrir" on files that would block, flood or freeze the window: FIFOs,
// devices, files over the limit, long lines, names that are not text. The
// real window, its real dialogs and boxes, real files.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/loader.h"
#include "driver.h"
#include "fixture.h"
#include "suites.h"

namespace velmaro::test {

namespace {

const QString kTooBig = QStringLiteral("el archivo supera el límite de 16 MiB (16777216 bytes)");

// A file under any name, the system's bytes as they are.
bool writeNative(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
  return ::close(fd) == 0 && written;
}

QByteArray readNative(const QByteArray& path) {
  QByteArray bytes(4096, '\0');
  const int fd = ::open(path.constData(), O_RDONLY);
  const ssize_t n = fd < 0 ? -1 : ::read(fd, bytes.data(), std::size_t(bytes.size()));
  if (fd >= 0) ::close(fd);
  return n < 0 ? QByteArray("<unreadable>") : bytes.left(n);
}

// The names in a folder, counted by the system: QDir skips those that are
// not UTF-8.
int nativeEntries(const QByteArray& folder) {
  DIR* dir = ::opendir(folder.constData());
  int count = 0;
  while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  if (dir) ::closedir(dir);
  return count;
}

}  // namespace

class HostileFileTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(folder_.emplace().isValid());
    native_ = QFile::encodeName(folder_->path());
    program_ = startProgram();
    form_ = program_->mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    action(form_, "mnunuevo")->trigger();
    type(form_, "int a;");
  }

  void cleanup() {
    closeProgram(program_);
    // QTemporaryDir cannot remove names that are not UTF-8.
    for (const char* name : {"/bad\xFF.txt", "/big\xFF.txt"}) ::unlink(native_ + name);
    folder_.reset();
  }

  // A FIFO that nobody writes would block the window for ever: the progress
  // dialog comes up, cancels, and the window goes on as it was.
  void fifoWithoutWriter() {
    QVERIFY(::mkfifo(native_ + "/fifo", 0600) == 0);
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "fifo");
    dialogs.expectProgress("Leyendo fifo…", ModalDriver::Progress::Cancel);
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), QByteArray("int a;"));
    QCOMPARE(label(form_, "Label1")->text(), QString("INTRODUZCA  CADENAS A ANALIZAR"));
    QCOMPARE(statesOf(form_), kNewStates);

    // Escape cancels as well.
    dialogs.expectFileDialog(folder_->path(), "fifo");
    dialogs.expectProgress("Leyendo fifo…", ModalDriver::Progress::Escape);
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), QByteArray("int a;"));

    QVERIFY(writeBytes(folder_->filePath("p.txt"), "int b;"));
    dialogs.expectFileDialog(folder_->path(), "p.txt");
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), QByteArray("int b;"));
  }

  // A slow writer: the dialog shows while it writes, and the editor gets the
  // whole text once the writer is done.
  void fifoWithSlowWriter() {
    QVERIFY(::mkfifo(native_ + "/fifo", 0600) == 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      const int fd = ::open(native_ + "/fifo", O_WRONLY);
      for (const char* piece : {"int a", " = 5;\n", "a = a", " + b;"}) {
        for (int i = 0; i < 20 && !stop; ++i) QThread::msleep(10);
        if (fd >= 0 && ::write(fd, piece, std::strlen(piece)) < 0) break;
      }
      if (fd >= 0) ::close(fd);
    });
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "fifo");
    dialogs.expectProgress("Leyendo fifo…", ModalDriver::Progress::Wait);
    action(form_, "mnuabrir")->trigger();
    stop = true;
    writer.join();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), QByteArray("int a = 5;\r\na = a + b;"));
    QCOMPARE(label(form_, "Label1")->text(), QString("fifo"));
  }

  // Refused with the limit in the box, the editor and its caption as they
  // were: a device without end, a sparse file and a line of NUL bytes over
  // the limit, under a name that is not UTF-8.
  void overTheLimit_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("typed");  // in the dialog
    QTest::addColumn<QString>("shown");  // in the box
    QTest::newRow("/dev/zero") << "/dev"
                               << "zero"
                               << "/dev/zero";
    QTest::newRow("sparse, 20 GiB") << ""
                                    << "sparse.txt"
                                    << "sparse.txt";
    QTest::newRow("20 MiB of NUL bytes, a name that is not UTF-8") << ""
                                                                   << "big\uFFFD.txt"
                                                                   << "big\\xFF.txt";
  }

  void overTheLimit() {
    QFETCH(QString, folder);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    {
      QFile sparse(folder_->filePath("sparse.txt"));
      QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(20) << 30));
    }
    QVERIFY(writeNative(native_ + "/big\xFF.txt", QByteArray(20 << 20, '\0')));
    if (folder.isEmpty()) {
      folder = folder_->path();
      shown = folder_->filePath(shown);
    }
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder, typed);
    dialogs.expectBox(fileErrorBox(shown, kTooBig));
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), QByteArray("int a;"));
    QCOMPARE(label(form_, "Label1")->text(), QString("INTRODUZCA  CADENAS A ANALIZAR"));
  }

  // A long line of NUL bytes is opened whole, with the editor's own font
  // alone, and a box says that the editor is busy while it lays it out.
  void longLineOfNulBytes() {
    const QByteArray line(1 << 20, '\0');
    QVERIFY(writeBytes(folder_->filePath("nul.txt"), line));
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "nul.txt");
    dialogs.expectProgress("Mostrando el texto en el editor…", ModalDriver::Progress::Wait);
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), line);
    QCOMPARE(editor(form_)->font().styleStrategy(), QFont::NoFontMerging);

    // An ordinary text gets the font's fallbacks back.
    QVERIFY(writeBytes(folder_->filePath("p.txt"), "int b;"));
    dialogs.expectFileDialog(folder_->path(), "p.txt");
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(editor(form_)->font().styleStrategy(), QFont::PreferDefault);
  }

  // Names are found again as the system's bytes and shown with their bad
  // bytes and control characters visible.
  void namesThatAreNotText_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("not UTF-8") << QByteArray("bad\xFF.txt") << "bad\uFFFD.txt"
                               << "bad\\xFF.txt";
    QTest::newRow("an escape sequence") << QByteArray("esc\x1B[31m.txt") << "esc\x1B[31m.txt"
                                        << "esc\u241B[31m.txt";
  }

  void namesThatAreNotText() {
    QFETCH(QByteArray, name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QVERIFY(writeNative(native_ + "/" + name, "int b;"));
    QVERIFY(::chmod(native_ + "/" + name, 0640) == 0);
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), typed);
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), QByteArray("int b;"));
    QCOMPARE(label(form_, "Label1")->text(), shown);

    // Saved over the same file, which keeps its permissions.
    action(form_, "mnunuevo")->trigger();
    type(form_, "int c;");
    dialogs.expectFileDialog(folder_->path(), typed);
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readNative(native_ + "/" + name), QByteArray("int c;\r\n"));
    struct stat saved;
    QVERIFY(::stat(native_ + "/" + name, &saved) == 0);
    QCOMPARE(saved.st_mode & 07777, 0640u);
    QCOMPARE(nativeEntries(native_), 1);  // no temporary file left
    QCOMPARE(label(form_, "Label1")->text(), shown);
  }

 private:
  std::optional<QTemporaryDir> folder_;
  QByteArray native_;
  std::unique_ptr<app::Program> program_;
  app::Form1* form_ = nullptr;
};

int runHostileFileTests(int argc, char** argv) {
  HostileFileTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace velmaro::test

#include "hostile_test.moc"
