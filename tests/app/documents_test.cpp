// "Abrir" and "Guardar como...": real files in a temporary folder, through
// the real file dialog.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

#include "document/file_errors.h"
#include "driver.h"
#include "fixture.h"
#include "suites.h"
#include "tests/support/utf16.h"

namespace velmaro::test {

class DocumentTest : public QObject {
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
    folder_.reset();
  }

  void roundTrip_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("Windows-1252") << "int año = 5;\n¿a = b?"
                                  << QByteArray(
                                         "int a\xF1o = 5;\r\n\xBF"
                                         "a = b?\r\n");
    QTest::newRow("UTF-8, a character without a Windows-1252 byte")
        << "int a; // → ā\n€"
        << QByteArray("\xEF\xBB\xBFint a; // \xE2\x86\x92 \xC4\x81\r\n\xE2\x82\xAC\r\n");
    QTest::newRow("Windows-1252 bytes that read as UTF-8")
        << "Ã±" << QByteArray("\xEF\xBB\xBFÃ±\r\n");
  }

  // Saved with one more CR LF, and read back as the same text plus that line end.
  void roundTrip() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, onDisk);
    action(form_, "mnunuevo")->trigger();
    type(form_, typed);
    const QByteArray text = form_->editorText();

    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "doc.txt");
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readBytes(folder_->filePath("doc.txt")), onDisk);
    QCOMPARE(label(form_, "Label1")->text(), QString("doc.txt"));

    action(form_, "mnunuevo")->trigger();
    QCOMPARE(label(form_, "Label1")->text(), QString("doc.txt"));
    dialogs.expectFileDialog(folder_->path(), "doc.txt");
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), text + "\r\n");
  }

  void openDecodes_data() {
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("Windows-1252") << QByteArray(
                                         "ma\xF1"
                                         "ana;\r\n\xE1")
                                  << QByteArray("mañana;\r\ná");
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBFné") << QByteArray("né");
    QTest::newRow("UTF-8, LF line ends") << QByteArray("ñ\nb\n") << QByteArray("ñ\r\nb\r\n");
    QTest::newRow("CR line ends") << QByteArray("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("UTF-16 LE") << utf16("int año;\r\n\U0001D11E", false)
                               << QByteArray("int año;\r\n\xF0\x9D\x84\x9E");
    QTest::newRow("UTF-16 BE, LF line ends")
        << utf16("a;\nb;\n", true) << QByteArray("a;\r\nb;\r\n");
    // Never a lost character: what is no UTF-16 shows as U+FFFD.
    QTest::newRow("UTF-16 LE, a surrogate alone and an odd last byte")
        << utf16(QString("a") + QChar(0xD800) + "b", false) + "c" << QByteArray("a\uFFFDb\uFFFD");
  }

  // A UTF-16 file opened and saved under another name: its text in
  // Windows-1252 when every character has a byte there, else in UTF-8 with
  // a mark, as any text is saved; one more CR LF at its end.
  void utf16OpenedAndSavedAgain_data() {
    QTest::addColumn<QByteArray>("opened");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("LE, Windows-1252 characters")
        << utf16("int año;\r\n", false) << QByteArray("int a\xF1o;\r\n\r\n");
    QTest::newRow("BE, a character beyond Windows-1252") << utf16("a = \u0101;", true)
                                                         << QByteArray(
                                                                "\xEF\xBB\xBF"
                                                                "a = \xC4\x81;\r\n");
  }

  void utf16OpenedAndSavedAgain() {
    QFETCH(QByteArray, opened);
    QFETCH(QByteArray, saved);
    QVERIFY(writeBytes(folder_->filePath("unicode.txt"), opened));
    action(form_, "mnunuevo")->trigger();
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "unicode.txt");
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    dialogs.expectFileDialog(folder_->path(), "again.txt");
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readBytes(folder_->filePath("again.txt")), saved);
  }

  // The file is read by its full path whatever the current folder is, and
  // its lines become the editor's lines.
  void openDecodes() {
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, text);
    QVERIFY(writeBytes(folder_->filePath("in.txt"), onDisk));
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());

    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "in.txt");
    action(form_, "mnuabrir")->trigger();
    QDir::setCurrent(before);
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), text);
    QCOMPARE(label(form_, "Label1")->text(), QString("in.txt"));
  }

  // "Abrir" before "Nuevo" loads the text but enables nothing; "Nuevo" then
  // empties it, and a second "Abrir" fills an editor that the check can read.
  // Into a disabled editor, "Abrir" leaves it disabled.
  void openChangesNoCommandState() {
    QVERIFY(writeBytes(folder_->filePath("p.txt"), "int a;"));
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "p.txt");
    action(form_, "mnuabrir")->trigger();
    QCOMPARE(statesOf(form_), (CommandStates{true, true, false, false, false, false, false}));
    QCOMPARE(form_->editorText(), QByteArray("int a;"));

    action(form_, "mnunuevo")->trigger();
    QCOMPARE(statesOf(form_), kNewStates);
    QVERIFY(form_->editorText().isEmpty());
    dialogs.expectFileDialog(folder_->path(), "p.txt");
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    action(form_, "mnulexico")->trigger();
    QCOMPARE(shown(pane(form_)), QString("Análisis de Léxico Correcto"));

    QVERIFY(writeBytes(folder_->filePath("q.txt"), "int b;"));
    dialogs.expectFileDialog(folder_->path(), "q.txt");
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), QByteArray("int b;"));
    QCOMPARE(statesOf(form_), (CommandStates{true, false, true, true, true, true, true}));
  }

  // A file that looks binary (a word processor's .doc) is said so after each
  // analysis, by the line below the editor that tells of the notes, until
  // "Nuevo"; the pane and its boxes are the analysis' alone.
  void binaryFileNoted() {
    QVERIFY(writeBytes(folder_->filePath("tarea.doc"), QByteArray("int a;\0\0", 8)));
    action(form_, "mnunuevo")->trigger();
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "tarea.doc");
    action(form_, "mnuabrir")->trigger();
    dialogs.expectBox({"Error", "Existen caracteres invalidos en las expresiones",
                       QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
    dialogs.expectBox({"Correccion", "¿Desea depurarlos?", QMessageBox::NoIcon,
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    action(form_, "mnulexico")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(label(form_, "caretLine")->text(), QString("Análisis léxico: 2 hallazgos, 1 nota (F1)"));

    action(form_, "mnunuevo")->trigger();
    type(form_, "int a;");
    action(form_, "mnulexico")->trigger();
    QVERIFY(!label(form_, "caretLine")->text().contains("nota"));
  }

  // Cancelling only shows the editor; a file that cannot be read names itself
  // and the reason, and leaves the editor and its caption as they were.
  void openCancelledOrFailing() {
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), QString());
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(statesOf(form_), (CommandStates{true, true, false, false, false, false, false}));
    QCOMPARE(label(form_, "Label1")->text(), QString("INTRODUZCA  CADENAS A ANALIZAR"));

    QVERIFY(writeBytes(folder_->filePath("first.txt"), "int a;"));
    dialogs.expectFileDialog(folder_->path(), "first.txt");
    action(form_, "mnuabrir")->trigger();
    dialogs.expectFileDialog(folder_->path(), QString());
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), QByteArray("int a;"));

    const QString missing = folder_->filePath("missing.txt");
    dialogs.expectFileDialog(folder_->path(), "missing.txt");
    dialogs.expectBox(fileErrorBox(missing, "No existe el archivo o la carpeta"));
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(form_->editorText(), QByteArray("int a;"));
    QCOMPARE(label(form_, "Label1")->text(), QString("first.txt"));
  }

  // The dialogs start in the folder of the last file chosen, and "Guardar
  // como..." proposes the document's name, selected, so that what is typed
  // replaces it, a whole path into another folder too. After "Nuevo" no name
  // is proposed. Nothing of a dialog stays on the screen after it.
  void dialogsRememberFolderAndName() {
    QTemporaryDir other;
    QVERIFY(writeBytes(folder_->filePath("p.txt"), "int a;"));
    action(form_, "mnunuevo")->trigger();
    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "p.txt");
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));

    const auto save = [&](const QString& keys) {
      DialogSeen seen;
      dialogs.expectFileDialogTypedInto(keys, &seen);
      action(form_, "mnuguardar")->trigger();
      return seen;
    };
    DialogSeen seen = save("s1.txt");
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(seen.folder, folder_->path());
    QCOMPARE(seen.name, QString("p.txt"));
    QCOMPARE(seen.selectedName, QString("p.txt"));
    QCOMPARE(readBytes(folder_->filePath("s1.txt")), QByteArray("int a;\r\n"));
    QCOMPARE(strayWindows(), QStringList());

    seen = save(other.filePath("x.txt"));
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(seen.name, QString("s1.txt"));
    QCOMPARE(seen.selectedName, QString("s1.txt"));
    QCOMPARE(readBytes(other.filePath("x.txt")), QByteArray("int a;\r\n"));
    QCOMPARE(label(form_, "Label1")->text(), QString("x.txt"));

    seen = {};
    dialogs.expectFileDialogTypedInto("x.txt", &seen);
    action(form_, "mnuabrir")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(seen.folder, other.path());
    QCOMPARE(form_->editorText(), QByteArray("int a;\r\n"));
    QCOMPARE(strayWindows(), QStringList());

    action(form_, "mnunuevo")->trigger();
    seen = save("n.txt");
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(seen.folder, other.path());
    QCOMPARE(seen.name, QString());
    QVERIFY(QFileInfo::exists(other.filePath("n.txt")));
  }

  void fileErrorReasons_data() {
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ENOENT") << ENOENT << "No existe el archivo o la carpeta";
    QTest::newRow("EACCES") << EACCES << "Permiso denegado";
    QTest::newRow("EPERM") << EPERM << "Permiso denegado";
    QTest::newRow("EISDIR") << EISDIR << "Es una carpeta";
    QTest::newRow("ENOTDIR") << ENOTDIR << "Un elemento de la ruta no es una carpeta";
    QTest::newRow("ENOSPC") << ENOSPC << "No queda espacio en el disco";
    QTest::newRow("EROFS") << EROFS << "El sistema de archivos es de solo lectura";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "El nombre es demasiado largo";
    QTest::newRow("EFBIG") << EFBIG << "El archivo es demasiado grande";
    QTest::newRow("ENOMEM") << ENOMEM << "No queda memoria";
    QTest::newRow("EBADF") << EBADF << "Descriptor de archivo no válido";
    QTest::newRow("EPIPE") << EPIPE << "Tubería rota";
    QTest::newRow("EMFILE") << EMFILE << "Demasiados archivos abiertos";
    QTest::newRow("EIO") << EIO << "Error de entrada/salida";
    QTest::newRow("EXDEV, the platform's words") << EXDEV << QString();
  }

  // By the error's number, or by the platform's words for it in the C and
  // in the English locale; any other reason keeps the platform's words.
  void fileErrorReasons() {
    QFETCH(int, errorNumber);
    QFETCH(QString, reason);
    const char* const before = setlocale(LC_MESSAGES, nullptr);
    const QByteArray saved(before ? before : "C");
    for (const char* locale : {"C.UTF-8", "en_US.UTF-8"}) {
      if (!setlocale(LC_MESSAGES, locale)) continue;
      const QString platform = QString::fromLocal8Bit(std::strerror(errorNumber));
      const QString expected = reason.isEmpty() ? platform : reason;
      QCOMPARE(document::fileErrorReason(errorNumber, platform), expected);
      QCOMPARE(document::fileErrorReason(0, platform), expected);
    }
    setlocale(LC_MESSAGES, saved.constData());
    QCOMPARE(document::fileErrorReason(0, "Something else"), QString("Something else"));
  }

  // The descriptions as the program has always worded them; the patterns as
  // they plainly read.
  void filters() {
    for (const char* name : {"a.txt", "b.doc", "c.dat"}) writeBytes(folder_->filePath(name), "x");
    ModalDriver dialogs;
    DialogSeen open, save;
    dialogs.expectFileDialog(folder_->path(), QString(), &open);
    action(form_, "mnuabrir")->trigger();
    action(form_, "mnunuevo")->trigger();
    dialogs.expectFileDialog(folder_->path(), QString(), &save);
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));

    QCOMPARE(open.mode, QFileDialog::AcceptOpen);
    QCOMPARE(open.title, QString("Abrir"));
    QCOMPARE(open.filters, QStringList({"ficheros de texto(*.txt;doc)"}));
    QCOMPARE(open.listedFiles, QStringList({"a.txt b.doc"}));
    QCOMPARE(save.mode, QFileDialog::AcceptSave);
    QCOMPARE(save.title, QString("Guardar como"));
    QCOMPARE(save.filters,
             QStringList({"ficheros de texto(*.txt;*.doc)", "todos los archivos (*.*)"}));
    QCOMPARE(save.listedFiles, QStringList({"a.txt b.doc", "a.txt b.doc c.dat"}));
  }

  // An existing file is replaced without a question; a cancel changes
  // nothing; a save that fails names the file and the reason, creates
  // nothing and leaves the caption alone.
  void saveReplacesCancelsAndFails_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("in a missing folder") << "nofolder/x.txt"
                                         << "No existe el archivo o la carpeta";
    QTest::newRow("under a plain file") << "old.txt/x.txt"
                                        << "Un elemento de la ruta no es una carpeta";
  }

  void saveReplacesCancelsAndFails() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString old = folder_->filePath("old.txt");
    QVERIFY(writeBytes(old, "earlier text"));
    action(form_, "mnunuevo")->trigger();
    type(form_, "int a;");

    ModalDriver dialogs;
    dialogs.expectFileDialog(folder_->path(), "old.txt");
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readBytes(old), QByteArray("int a;\r\n"));

    type(form_, "x");
    dialogs.expectFileDialog(folder_->path(), QString());
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readBytes(old), QByteArray("int a;\r\n"));

    const QString target = folder_->filePath(name);
    dialogs.expectFileDialog(folder_->path(), name);
    dialogs.expectBox(fileErrorBox(target, reason));
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(readBytes(old), QByteArray("int a;\r\n"));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({"old.txt"}));
    QCOMPARE(label(form_, "Label1")->text(), QString("old.txt"));
    QCOMPARE(form_->editorText(), QByteArray("int a;x"));
  }

  void saveAsksBeforeReplacingAChangedFile_data() {
    QTest::addColumn<bool>("opened");    // by the window; or saved by it
    QTest::addColumn<bool>("sameSize");  // and its time of change put back
    QTest::newRow("changed since opened") << true << false;
    QTest::newRow("changed since saved, same size, same time") << false << true;
  }

  // Another program changes a file that the window opened or saved: a save
  // over it asks; No leaves the other program's text and the caption, and
  // the next save asks again; Yes replaces it, and then the window's own
  // saves ask nothing.
  void saveAsksBeforeReplacingAChangedFile() {
    QFETCH(bool, opened);
    QFETCH(bool, sameSize);
    const QString path = folder_->filePath("p.txt");
    action(form_, "mnunuevo")->trigger();
    ModalDriver dialogs;
    if (opened) {
      QVERIFY(writeBytes(path, "int a;\r\n"));
      dialogs.expectFileDialog(folder_->path(), "p.txt");
      action(form_, "mnuabrir")->trigger();
    } else {
      type(form_, "int a;");
      dialogs.expectFileDialog(folder_->path(), "p.txt");
      action(form_, "mnuguardar")->trigger();
    }
    action(form_, "mnunuevo")->trigger();
    type(form_, "int b;");
    dialogs.expectFileDialog(folder_->path(), "q.txt");
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));

    struct stat before;
    QVERIFY(::stat(QFile::encodeName(path), &before) == 0);
    const QByteArray theirs = sameSize ? "int c;\r\n" : "int c = 1;\r\n";
    QVERIFY(writeBytes(path, theirs));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    if (sameSize) QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path), times, 0) == 0);

    ExpectedBox question{"VELMARO",
                         "El archivo cambió en el disco desde que se abrió. ¿Desea reemplazarlo?",
                         QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    dialogs.expectFileDialog(folder_->path(), "p.txt");
    dialogs.expectBox(question);
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readBytes(path), theirs);
    QCOMPARE(label(form_, "Label1")->text(), QString("q.txt"));

    question.answer = QMessageBox::Yes;
    dialogs.expectFileDialog(folder_->path(), "p.txt");
    dialogs.expectBox(question);
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readBytes(path), QByteArray("int b;\r\n"));
    QCOMPARE(label(form_, "Label1")->text(), QString("p.txt"));

    type(form_, "x");
    dialogs.expectFileDialog(folder_->path(), "p.txt");
    action(form_, "mnuguardar")->trigger();
    QVERIFY2(dialogs.finished(), qPrintable(dialogs.report()));
    QCOMPARE(readBytes(path), QByteArray("int b;x\r\n"));
  }

 private:
  std::optional<QTemporaryDir> folder_;
  std::unique_ptr<app::Program> program_;
  app::Form1* form_ = nullptr;
};

int runDocumentTests(int argc, char** argv) {
  DocumentTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace velmaro::test

#include "documents_test.moc"
