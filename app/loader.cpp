#include "app/loader.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <memory>
#include <new>

#include <dirent.h>
#include <sys/stat.h>

#include "document/document.h"
#include "document/file_errors.h"
#include "document/shown_name.h"

namespace velmaro::app {

namespace {

// How long a read may take before the progress dialog comes up.
constexpr int kMoment = 400;  // ms
// How long a box is given to be drawn.
constexpr int kDrawn = 50;  // ms
// How often the progress dialog's bar follows the read.
constexpr int kRefresh = 50;  // ms

// A dialog's U+FFFD stands for one or more bad bytes: a name fits when it
// decodes to the same text.
QByteArray findInFolder(const QByteArray& folder, const QString& name) {
  DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
  if (!dir) return {};
  QByteArray found;
  int fits = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (QFile::decodeName(entry->d_name) != name) continue;
    found = entry->d_name;
    ++fits;
  }
  ::closedir(dir);
  return fits == 1 ? found : QByteArray();
}

qsizetype longestLine(const QString& text) {
  qsizetype longest = 0, start = 0;
  for (qsizetype end; (end = text.indexOf(u'\n', start)) >= 0; start = end + 1)
    longest = qMax(longest, end - start);
  return qMax(longest, text.size() - start);
}

LoadedDocument load(document::ReadProgress& progress, const QByteArray& path) {
  LoadedDocument result;
  try {
    document::ReadOutcome read = document::readFile(path, kDocumentLimits, &progress);
    if (read.status == document::ReadOutcome::Cancelled) {
      result.status = LoadedDocument::Cancelled;
    } else if (read.status != document::ReadOutcome::Read) {
      result.reason = read.reason();
    } else {
      document::Decoded decoded = document::decode(std::move(read.bytes));
      result.binary = decoded.binary;
      const QByteArray text = document::withCrLfLineEnds(std::move(decoded.text));
      result.text = document::fromUtf8(text);
      result.longestLine = longestLine(result.text);
      result.status = LoadedDocument::Loaded;
    }
  } catch (const std::bad_alloc&) {
    result = {LoadedDocument::Failed, {}, 0, document::fileErrorReason(ENOMEM), false};
  }
  return result;
}

QProgressDialog* progressDialog(QWidget* parent, const QString& label) {
  auto* dialog = new QProgressDialog(parent);
  dialog->setObjectName(QStringLiteral("progress"));
  dialog->setWindowTitle(QStringLiteral("VELMARO"));
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  dialog->setMinimumDuration(0);
  dialog->setLabelText(label);
  dialog->setRange(0, 0);
  return dialog;
}

}  // namespace

QByteArray nativePath(const QString& path) {
  const QByteArray encoded = QFile::encodeName(path);
  struct stat seen;
  if (!path.contains(QChar::ReplacementCharacter) || ::lstat(encoded.constData(), &seen) == 0)
    return encoded;
  // Part by part from the root, each one with a U+FFFD looked up.
  QByteArray native;
  const QStringList parts = QDir::cleanPath(path).split(u'/');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    QByteArray part = QFile::encodeName(parts[i]);
    if (parts[i].contains(QChar::ReplacementCharacter)) {
      const QByteArray found = findInFolder(native, parts[i]);
      if (found.isEmpty()) return encoded;
      part = found;
    }
    if (i > 0) native += '/';
    native += part;
  }
  return native;
}

QString shownPath(const QByteArray& nativePath) {
  return QString::fromStdString(document::shownName(nativePath));
}

QString shownFileName(const QByteArray& nativePath) {
  return shownPath(nativePath.mid(nativePath.lastIndexOf('/') + 1));
}

LoadedDocument loadDocument(QWidget* parent, const QByteArray& nativePath) {
  // Shared with the reading, which a cancel leaves to end on its own.
  const auto progress = std::make_shared<document::ReadProgress>();
  QFutureWatcher<LoadedDocument> reading;
  QEventLoop loop;
  QObject::connect(&reading, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  reading.setFuture(
      QtConcurrent::run([progress, nativePath] { return load(*progress, nativePath); }));

  // A moment with the window painting but taking no input; then the dialog,
  // modal, which takes it.
  QTimer moment;
  moment.setSingleShot(true);
  QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
  moment.start(kMoment);
  if (!reading.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!reading.isFinished()) {
    std::unique_ptr<QProgressDialog> dialog(
        progressDialog(parent, QStringLiteral("Leyendo %1…").arg(shownFileName(nativePath))));
    dialog->setCancelButtonText(QStringLiteral("Cancelar"));
    // Cancelar and closing the dialog cancel; so does Escape, which rejects it.
    QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    QObject::connect(dialog.get(), &QDialog::rejected, &loop, &QEventLoop::quit);
    // The bar follows the bytes read, in KiB, which an int holds for any size read.
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, dialog.get(), [&] {
      if (const qint64 total = progress->total; total > 0) {
        dialog->setMaximum(int(total >> 10));
        dialog->setValue(int(progress->done >> 10));
      }
    });
    refresh.start(kRefresh);
    dialog->show();
    loop.exec(QEventLoop::AllEvents);
    if (!reading.isFinished()) {
      progress->cancel = true;
      return {LoadedDocument::Cancelled, {}, 0, {}, false};
    }
  }
  return reading.result();
}

void showInEditor(QPlainTextEdit* editor, const LoadedDocument& document) {
  QFont font = editor->font();
  font.setStyleStrategy(document.longestLine > kLongLine ? QFont::NoFontMerging
                                                         : QFont::PreferDefault);
  editor->setFont(font);
  // A big text keeps the editor busy for a few seconds, with nothing to
  // cancel: a box says so while it lasts.
  std::unique_ptr<QProgressDialog> dialog;
  if (document.text.size() > kLongLine * 16 || document.longestLine > kLongLine) {
    dialog.reset(
        progressDialog(editor->window(), QStringLiteral("Mostrando el texto en el editor…")));
    dialog->setCancelButton(nullptr);
    dialog->show();
    // A moment for the box to be drawn before the editor takes the thread:
    // kDrawn ms once its window is on the screen, ten times that at most.
    QEventLoop loop;
    QTimer step;
    int waited = 0;
    QObject::connect(&step, &QTimer::timeout, &loop, [&] {
      const QWindow* window = dialog->windowHandle();
      waited += kDrawn;
      if ((window && window->isExposed()) || waited >= 10 * kDrawn) loop.quit();
    });
    step.start(kDrawn);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  editor->setPlainText(document.text);
}

}  // namespace velmaro::app
