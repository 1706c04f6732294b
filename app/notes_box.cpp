/*
 * Turns a list of notes into HTML and shows it in a modal dialog. Each link carries its note's
 * index in the caller's span as a URL fragment, so a click gives the index back without a search.
 * The same HTML is also laid out off screen, only to measure how large the box should be.
 */
#include "app/notes_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/finding_kinds.h"
#include "common/window_texts.h"
#include "document/document.h"

namespace velmaro::app {

namespace {

// Places listed for one kind at most: a text of thousands of statements
// without an operator would otherwise lay out a box of thousands of links.
constexpr std::size_t kMostPlacesOfAKind = 200;

// Makes characters such as < and & show as themselves instead of being read as markup.
QString escaped(std::string_view text) {
  return document::fromUtf8(text).toHtmlEscaped();
}

// Each kind once, in the order of its first note, its places in text order.
QString notesHtml(std::span<const KeptNote> notes) {
  // The search before each push keeps first-seen order: notes of kinds 2, 1, 2 give the list 2, 1.
  std::vector<NoteKind> kinds;
  for (const KeptNote& note : notes)
    if (std::find(kinds.begin(), kinds.end(), note.kind) == kinds.end()) kinds.push_back(note.kind);
  QString html;
  for (const NoteKind kind : kinds) {
    const NoteInfo& info = noteInfo(kind);
    html += QStringLiteral("<h3>%1: %2</h3><p>").arg(escaped(info.id), escaped(info.title));
    // Once listed reaches the cap, left counts the rest: 250 notes of one kind give 200 links and
    // then "y 50 más".
    std::size_t listed = 0, left = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (notes[i].kind != kind) continue;
      if (listed == kMostPlacesOfAKind) {
        ++left;
        continue;
      }
      if (listed++ > 0) html += QStringLiteral(" · ");
      html += QStringLiteral("<a href=\"#%1\">Línea %2, columna %3</a>")
                  .arg(i)
                  .arg(notes[i].start.line)
                  .arg(notes[i].start.column);
    }
    if (left > 0) html += QStringLiteral(" · y %1 más").arg(left);
    html += QStringLiteral("</p><p style=\"white-space: pre-wrap\">%1</p>")
                .arg(escaped(explanationFor(info, Reader::Window)));
  }
  return html;
}

}  // namespace

int showNotesBox(QWidget* parent, std::span<const KeptNote> notes) {
  QDialog box(parent);
  box.setObjectName(QStringLiteral("notes"));
  box.setWindowTitle(QStringLiteral("Notas"));
  auto* text = new QTextBrowser(&box);
  text->setObjectName(QStringLiteral("notesText"));
  text->setAccessibleName(QStringLiteral("Notas"));
  // Stops the browser from following links itself; anchorClicked is still emitted, and the handler
  // below relies on it.
  text->setOpenLinks(false);
  const QString html = notesHtml(notes);
  text->setHtml(html);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  buttons->button(QDialogButtonBox::Ok)->setText(document::fromUtf8(texts::kOk));
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(text);
  layout->addWidget(buttons);
  // As wide as the explanations' lines and as high as the notes, within two
  // thirds of the screen; the text scrolls beyond.
  QTextDocument laidOut;
  // The font and HTML match the browser's, so the measured height fits what it will show. Lines
  // wrap at 100 average characters, and idealWidth() can come out narrower when the text is short.
  laidOut.setDefaultFont(text->font());
  laidOut.setHtml(html);
  laidOut.setTextWidth(text->fontMetrics().averageCharWidth() * 100);
  const int frame = 2 * text->frameWidth() + int(2 * laidOut.documentMargin());
  const QMargins margins = layout->contentsMargins();
  QSize wanted(int(laidOut.idealWidth()) + frame +
                   text->verticalScrollBar()->sizeHint().width() + margins.left() +
                   margins.right(),
               int(laidOut.size().height()) + frame + layout->spacing() +
                   buttons->sizeHint().height() + margins.top() + margins.bottom());
  // Without a parent the size stays as measured. An available area of 1920 by 1080 would limit the
  // box to 1280 by 720.
  if (const QScreen* screen = parent ? parent->screen() : nullptr)
    wanted = wanted.boundedTo(screen->availableGeometry().size() * 2 / 3);
  box.resize(wanted);

  // Only a link changes this, so Ok and Escape leave -1. The handler may capture locals by
  // reference because exec() returns before they go.
  int chosen = -1;
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(text, &QTextBrowser::anchorClicked, &box, [&](const QUrl& link) {
    chosen = link.fragment().toInt();
    box.accept();
  });
  box.exec();
  return chosen;
}

}  // namespace velmaro::app
