#include "app/loader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>

#include "app/file_errors.h"
#include "document/document.h"

namespace velmaro::app {

namespace {

// How long a read may take before the progress dialog comes up.
constexpr int kMoment = 400;  // ms
// How long a box is given to be drawn.
constexpr int kDrawn = 50;  // ms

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

// What the reading thread and the window share; whichever ends last frees it.
struct Job {
  document::ReadProgress progress;
  std::atomic<bool> finished{false};
  LoadedDocument result;  // written by the thread before `finished`
};

void load(Job& job, const QByteArray& path) {
  LoadedDocument& result = job.result;
  try {
    document::ReadOutcome read = document::readFile(path, kDocumentLimits, &job.progress);
    if (read.status == document::ReadOutcome::Cancelled) {
      result.status = LoadedDocument::Cancelled;
    } else if (read.status == document::ReadOutcome::Failed) {
      result.reason = fileErrorReason(read.error, read.reason());
    } else if (read.status != document::ReadOutcome::Read) {
      result.reason = read.reason();
    } else {
      const QByteArray text =
          document::withCrLfLineEnds(document::decode(std::move(read.bytes)).text);
      result.text = document::fromUtf8(text);
      result.longestLine = longestLine(result.text);
      result.status = LoadedDocument::Loaded;
    }
  } catch (const std::bad_alloc&) {
    result = {LoadedDocument::Failed, {}, 0, fileErrorReason(ENOMEM, qt_error_string(ENOMEM))};
  }
}

// Runs the window's events until `done` answers true, checked every few
// milliseconds, or `timeout` ms have passed (-1: no limit); answers `done`.
template <class Done>
bool waitFor(Done&& done, int timeout, QEventLoop::ProcessEventsFlags flags) {
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (done() || (timeout >= 0 && clock.elapsed() >= timeout)) loop.quit();
  });
  tick.start();
  if (!done()) loop.exec(flags);
  return done();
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
  auto job = std::make_shared<Job>();
  try {
    std::thread([job, nativePath] {
      load(*job, nativePath);
      job->finished = true;
    }).detach();
  } catch (const std::system_error& e) {
    return {LoadedDocument::Failed, {}, 0, QString::fromLocal8Bit(e.code().message())};
  }
  const auto finished = [&] { return job->finished.load(); };
  // A moment with the window painting but taking no input; then the dialog,
  // modal, which takes it.
  if (!waitFor(finished, kMoment, QEventLoop::ExcludeUserInputEvents)) {
    std::unique_ptr<QProgressDialog> dialog(
        progressDialog(parent, QStringLiteral("Leyendo %1…").arg(shownFileName(nativePath))));
    dialog->setCancelButtonText(QStringLiteral("Cancelar"));
    bool cancelled = false;
    QObject::connect(dialog.get(), &QProgressDialog::canceled, [&] { cancelled = true; });
    dialog->show();
    // Cancelar, Escape and closing the dialog all cancel.
    waitFor(
        [&] {
          const qint64 total = job->progress.total, done = job->progress.done;
          if (total > 0) {  // in KiB, which an int holds for any size read
            dialog->setMaximum(int(total >> 10));
            dialog->setValue(int(done >> 10));
          }
          cancelled |= dialog->wasCanceled() || !dialog->isVisible();
          return finished() || cancelled;
        },
        -1, QEventLoop::AllEvents);
    if (cancelled && !finished()) {
      job->progress.cancel = true;
      return {LoadedDocument::Cancelled, {}, 0, {}};
    }
  }
  return job->result;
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
    // A moment for the box to be drawn before the editor takes the thread.
    QElapsedTimer shown;
    shown.start();
    waitFor(
        [&] {
          const QWindow* window = dialog->windowHandle();
          return window && window->isExposed() && shown.elapsed() >= kDrawn;
        },
        10 * kDrawn, QEventLoop::ExcludeUserInputEvents);
  }
  editor->setPlainText(document.text);
}

}  // namespace velmaro::app
