// "Abrir"'s reading of a document file, off the window's thread: the window
// keeps painting, a progress dialog that can cancel comes up when the
// reading takes more than a moment, and the editor gets the text only once
// all of it is read and decoded.
#pragma once

#include <QByteArray>
#include <QString>

#include "document/files.h"

class QPlainTextEdit;
class QWidget;

namespace velmaro::app {

// The largest document the window opens, from a file or any other source.
// The editor lays out about 5 MB of ordinary lines a second, and a single
// line of a few megabytes as slowly: this keeps the wait for the editor
// within a few seconds.
inline constexpr document::ReadLimits kDocumentLimits{16 * document::kMiB, 16 * document::kMiB};

// Lines longer than this are laid out with the editor's own font only: the
// search for a fallback font for each run of characters it lacks (NUL bytes,
// for one) makes the layout of a long line several times slower.
inline constexpr qsizetype kLongLine = qsizetype(1) << 16;

struct LoadedDocument {
  enum Status { Loaded, Failed, Cancelled };
  Status status = Failed;
  QString text;  // when Loaded: the editor's text, lines joined by CR LF
  qsizetype longestLine = 0;
  QString reason;  // when Failed: the system's or the program's words
  bool binary = false;  // when Loaded: the file looks like a binary one
};

// The path that a file dialog gives as the system's bytes. A name that is not
// UTF-8 reaches the dialog with U+FFFD for its bad bytes; such a path is
// found again among its folder's names, as long as only one of them fits.
QByteArray nativePath(const QString& path);

// A native path, or its last part, as the window shows it: bad bytes as
// \xFF, control characters as visible symbols.
QString shownPath(const QByteArray& nativePath);
QString shownFileName(const QByteArray& nativePath);

// Reads and decodes the file on a thread of Qt's pool while the window's
// events go on (input to the window waits), until the reading's future
// reports its end; after a moment, an application-modal progress dialog
// shows the bytes read and can cancel. A cancelled read is told to stop and
// left to end on its own, which the read does at its next step.
LoadedDocument loadDocument(QWidget* parent, const QByteArray& nativePath);

// Gives the editor the loaded text, with the settings that its longest line
// calls for, saying so in a box of its own while a big text is laid out.
void showInEditor(QPlainTextEdit* editor, const LoadedDocument& document);

}  // namespace velmaro::app
