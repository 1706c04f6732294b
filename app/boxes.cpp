/*
 * Shows the program's modal boxes and turns the button pressed into a plain answer. Most go
 * through run(), which builds the box, relabels its buttons and blocks until it is closed; the
 * explanation box is set up on its own but shares the relabelling.
 */
#include "app/boxes.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include "app/spanish.h"
#include "common/window.h"
#include "common/window_texts.h"
#include "document/document.h"

namespace velmaro::app {

using document::fromUtf8;

namespace {

// Without Qt's translation the standard buttons would say "OK", "Yes", "No".
void labelButtonsInSpanish(QMessageBox& box) {
  if (toolkitSpeaksSpanish()) return;
  // button() gives null for a standard button the box was not built with, so these four tests
  // serve every button set used here.
  if (auto* ok = box.button(QMessageBox::Ok)) ok->setText(fromUtf8(texts::kOk));
  if (auto* yes = box.button(QMessageBox::Yes)) yes->setText(fromUtf8(texts::kYes));
  if (auto* no = box.button(QMessageBox::No)) no->setText(fromUtf8(texts::kNo));
  if (auto* cancel = box.button(QMessageBox::Cancel)) cancel->setText(fromUtf8(texts::kCancel));
}

QMessageBox::StandardButton run(QMessageBox::Icon icon, std::string_view title, const QString& text,
                                QMessageBox::StandardButtons buttons, QWidget* parent,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
  QMessageBox box(icon, fromUtf8(title), text, buttons, parent);
  // With NoButton the choice of the default button is left to Qt.
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  // The texts are the analyses' own plain words, never markup.
  box.setTextFormat(Qt::PlainText);
  labelButtonsInSpanish(box);
  // For a box with only standard buttons, exec() returns the value of the one pressed, which makes
  // the cast valid.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void showErrorBox(QWidget* parent, std::string_view text) {
  run(QMessageBox::Critical, kErrorTitle, fromUtf8(text), QMessageBox::Ok, parent);
}

bool askCorrectionQuestion(QWidget* parent, std::string_view text) {
  // Only Yes gives true; any other result counts as No.
  return run(QMessageBox::NoIcon, kCorrectionTitle, fromUtf8(text),
             QMessageBox::Yes | QMessageBox::No, parent) == QMessageBox::Yes;
}

void showFileErrorBox(QWidget* parent, const QString& path, const QString& reason) {
  run(QMessageBox::NoIcon, texts::kProgram,
      QDir::toNativeSeparators(path) + QStringLiteral(":\n") + reason, QMessageBox::Ok, parent);
}

bool askToReplaceChangedFile(QWidget* parent) {
  // Enter keeps the other program's work.
  return run(QMessageBox::NoIcon, texts::kProgram,
             QStringLiteral(
                 "El archivo cambió en el disco desde que se abrió. ¿Desea reemplazarlo?"),
             QMessageBox::Yes | QMessageBox::No, parent, QMessageBox::No) == QMessageBox::Yes;
}

UnsavedAnswer askToSaveChanges(QWidget* parent) {
  switch (run(QMessageBox::NoIcon, texts::kProgram, fromUtf8(texts::kSaveChanges),
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent, QMessageBox::Yes)) {
    case QMessageBox::Yes:
      return UnsavedAnswer::Save;
    case QMessageBox::No:
      return UnsavedAnswer::Discard;
    // Takes Cancel and any result other than Yes or No, so the text is given up only on an
    // explicit No.
    default:
      return UnsavedAnswer::Cancel;
  }
}

void showExplanationBox(QWidget* parent, const QString& title, const QString& text) {
  // Built here because the object name and the escape button must be set before exec(), and run()
  // creates and executes its box in one go.
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("explanation"));
  box.setTextFormat(Qt::PlainText);
  box.setEscapeButton(QMessageBox::Ok);
  labelButtonsInSpanish(box);
  box.exec();
}

}  // namespace velmaro::app
