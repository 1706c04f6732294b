// "Abrir" on files that would block, flood or freeze the window: FIFOs,
// devices, files over the limit, long lines, names that are not text; and
// "Guardar como..." onto what is not a plain file. The real window, its real
// dialogs and boxes, real files.
#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

// Whether this process holds `path` open, as its descriptors tell: asked of
// a FIFO without opening it, which would be taken for a writer.
bool heldOpen(const QByteArray& path) {
  char target[PATH_MAX], held[PATH_MAX];
  if (!::realpath(path.constData(), target)) return false;
  bool found = false;
  DIR* dir = ::opendir("/proc/self/fd");
  while (const dirent* entry = dir && !found ? ::readdir(dir) : nullptr) {
    const QByteArray fd = QByteArray("/proc/self/fd/") + entry->d_name;
    const ssize_t n = ::readlink(fd.constData(), held, sizeof held - 1);
    found = n > 0 && std::string_view(held, std::size_t(n)) == target;
  }
  if (dir) ::closedir(dir);
  return found;
}

// What is at a name, not followed: its kind, and a link's target.
QByteArray nodeAt(const QByteArray& path) {
  struct stat status;
  if (::lstat(path.constData(), &status) != 0) return "missing";
  if (!S_ISLNK(status.st_mode)) return QByteArray::number(status.st_mode & S_IFMT, 8);
  QByteArray target(4096, '\0');
  const ssize_t n = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
  return "link to " + target.left(std::max<ssize_t>(n, 0));
}

// The things a save must not replace, made at `path`; false when this
// process may not make one. The devices are nodes of the test's own: a save
// that replaced /dev/null itself would break the whole machine.
enum class Node { Fifo, Socket, Device, LinkToDevice, LinkLoop };

bool makeNode(Node node, const QByteArray& path) {
  switch (node) {
    case Node::Fifo:
      return ::mkfifo(path.constData(), 0644) == 0;
    case Node::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (std::size_t(path.size()) >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      return bound;
    }
    case Node::Device:  // the same device as /dev/null
      return ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Node::LinkToDevice:
      return makeNode(Node::Device, path + "-dispositivo") &&
             ::symlink(path + "-dispositivo", path.constData()) == 0;
    case Node::LinkLoop: {
      const QByteArray other = path.left(path.lastIndexOf('/') + 1) + "loop-b";
      return ::symlink(other.constData(), path.constData()) == 0 &&
             ::symlink(path.constData(), other.constData()) == 0;
    }
  }
  return false;
}

// The names of the files in `folder` whose contents something opened while
// `watched` ran; the folder itself, which a listing opens, is not counted.
QStringList filesOpenedDuring(const QString& folder, const std::function<void()>& watched) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0 || ::inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                                    IN_OPEN | IN_ACCESS) < 0)
    return {"<no inotify>"};
  watched();
  QStringList opened;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && !opened.contains(QString::fromLocal8Bit(event->name)))
        opened << QString::fromLocal8Bit(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(fd);
  return opened;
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
    // As if just saved: "Abrir" goes to its dialog without the question.
    editor(form_)->document()->setModified(false);
  }

  void cleanup() {
    closeProgram(program_);
    // QTemporaryDir cannot remove names that are not UTF-8.
    for (const char* name : {"/bad\xFF.txt", "/big\xFF.txt", "/viejo\xFF.txt", "/enlace\xFF.txt"})
      ::unlink(native_ + name);
    folder_.reset();
  }

  // A FIFO that nobody writes would block the window for ever: the progress
  // dialog comes up, cancels, and the window goes on as it was; the
  // cancelled read stops and lets go of the FIFO.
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
        QTRY_VERIFY_WITH_TIMEOUT(!heldOpen(native_ + "/fifo"), 5000);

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

  void saveRefusesWhatIsNoFile_data() {
    QTest::addColumn<Node>("node");
    QTest::addColumn<QString>("reason");
    const QString notRegular = "No es un archivo regular";
    QTest::newRow("FIFO") << Node::Fifo << notRegular;
    QTest::newRow("socket") << Node::Socket << notRegular;
    QTest::newRow("device node") << Node::Device << notRegular;
    QTest::newRow("link to a device node") << Node::LinkToDevice << notRegular;
    QTest::newRow("loop of links") << Node::LinkLoop << "Demasiados niveles de enlaces simbólicos";
  }

  // A box says why, and the thing stays what it was, the caption too; no
  // file is left beside it.
  void saveRefusesWhatIsNoFile() {
    QFETCH(Node, node);
    QFETCH(QString, reason);
    const QByteArray path = native_ + "/nodo";
    if (!makeNode(node, path))
      QSKIP(qPrintable("cannot make it here: " + QString::fromLocal8Bit(std::strerror(errno))));
    const QByteArray before = nodeAt(path);
    const QByteArray device = nodeAt(path + "-dispositivo");
    const int entries = nativeEntries(native_);

    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "nodo");
    dialogs.expectBox(fileErrorBox(folder_->filePath("nodo"), reason));
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(nodeAt(path), before);
    QCOMPARE(nativeEntries(native_), entries);
    QCOMPARE(nodeAt(path + "-dispositivo"), device);
    QCOMPARE(label(form_, "Label1")->text(), QString("INTRODUZCA  CADENAS A ANALIZAR"));
  }

  void saveKeepsWhatTheNameLeadsTo_data() {
    QTest::addColumn<QByteArray>("name");    // typed as UTF-8, U+FFFD for a bad byte
    QTest::addColumn<QByteArray>("link");    // what the name links to; none for a file
    QTest::addColumn<QByteArray>("target");  // the file that gets the text
    QTest::addColumn<bool>("existed");
    QTest::newRow("a new file") << QByteArray("nuevo.txt") << QByteArray()
                                << QByteArray("nuevo.txt") << false;
    QTest::newRow("an earlier file, a name that is not UTF-8")
        << QByteArray("viejo\xFF.txt") << QByteArray() << QByteArray("viejo\xFF.txt") << true;
    QTest::newRow("a link into a folder, a name that is not UTF-8")
        << QByteArray("enlace\xFF.txt") << QByteArray("otra/destino.txt")
        << QByteArray("otra/destino.txt") << true;
    QTest::newRow("a link to a link, UTF-8")
        << QByteArray("enlace.txt") << QByteArray("enlace2.txt") << QByteArray("otra/destino.txt")
        << true;
    QTest::newRow("a link to a missing file, a name that is not UTF-8")
        << QByteArray("enlace\xFF.txt") << QByteArray("otra/nuevo.txt")
        << QByteArray("otra/nuevo.txt") << false;
  }

  // The text goes into the file that the name leads to; a link stays a link.
  // An earlier file keeps its permissions and its owner; a new one gets
  // what the umask leaves of 0666. Nothing else is left in the folders.
  void saveKeepsWhatTheNameLeadsTo() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, target);
    QFETCH(bool, existed);
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    QVERIFY(::mkdir(native_ + "/otra", 0755) == 0);
    QVERIFY(::symlink("otra/destino.txt", native_ + "/enlace2.txt") == 0);
    const QByteArray real = native_ + "/" + target;
    // Someone else's file, when this process may give it away.
    const bool asRoot = ::geteuid() == 0;
    if (existed) {
      QVERIFY(writeNative(real, "int viejo = 1;\r\n"));
      QVERIFY(::chmod(real, 0664) == 0);
      if (asRoot) QVERIFY(::chown(real, 1234, 5678) == 0);
    }
    if (!link.isEmpty()) QVERIFY(::symlink(link, native_ + "/" + name) == 0);
    const int entries = nativeEntries(native_) + (link.isEmpty() && !existed);
    const int entriesThere = nativeEntries(native_ + "/otra") + (!link.isEmpty() && !existed);

    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), QString::fromUtf8(name));
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readNative(real), QByteArray("int a;\r\n"));
    if (!link.isEmpty()) QCOMPARE(nodeAt(native_ + "/" + name), "link to " + link);
    struct stat saved;
    QVERIFY(::stat(real, &saved) == 0);
    QCOMPARE(saved.st_mode & 07777, existed ? 0664u : 0644u);
    if (existed && asRoot) {
      QCOMPARE(saved.st_uid, uid_t(1234));
      QCOMPARE(saved.st_gid, gid_t(5678));
    }
    QCOMPARE(nativeEntries(native_), entries);
    QCOMPARE(nativeEntries(native_ + "/otra"), entriesThere);
    QCOMPARE(label(form_, "Label1")->text(), app::shownFileName(native_ + "/" + name));
  }

  // The dialogs list a folder from what the system says of each name, never
  // opening a file: not as they list it under each filter, nor as a name
  // typed into the name box is completed. In /proc, where /proc/kmsg waits
  // for the kernel's next message, both come and go (the completion of
  // "/proc/km" is kmsg). The folder is the last one shown: the dialogs keep
  // it in Qt's settings as the next dialog's first folder.
  void dialogsReadNoFile() {
    // Should the window hang, the test says so rather than waiting for ever.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
      for (int i = 0; i < 1200 && !done; ++i) QThread::msleep(100);
      if (!done) qFatal("the window hangs in a file dialog");
    });
    const auto stopWatchdog = qScopeGuard([&] {
      done = true;
      watchdog.join();
    });

    ModalDriver dialogs;
    dialogs.expectFileDialog("/proc", QString());
    action(form_, "mnuabrir")->trigger();
    dialogs.expectFileDialog("/proc", QString());
    action(form_, "mnuguardar")->trigger();
    dialogs.expectFileDialogTypedAndCancelled("/proc/km");
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));

    for (const char* name : {"datos", "notas.txt", "tabla.dat", "sin-punto"})
      QVERIFY(writeBytes(folder_->filePath(name), "int a;\n"));
    const QStringList opened = filesOpenedDuring(folder_->path(), [&] {
      dialogs.expectFileDialog(folder_->path(), QString());
      action(form_, "mnuabrir")->trigger();
      dialogs.expectFileDialog(folder_->path(), QString());
      action(form_, "mnuguardar")->trigger();
      dialogs.expectFileDialogTypedAndCancelled(folder_->path() + "/dat");
      action(form_, "mnuguardar")->trigger();
    });
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(opened, QStringList());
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
