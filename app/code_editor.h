// The editor: a plain text box with the line numbers in a gutter at its left,
// and the places of the analyses' records turned into the box's positions.
#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

#include "common/finding.h"

namespace velmaro::app {

class CodeEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CodeEditor(QWidget* parent = nullptr);

  int gutterWidth() const;

  // The position in the document of a record's place: line L is the L-th
  // block, as the analysis text joins the blocks with CR LF, and the column
  // counts code points. A place beyond its line or the text stands at the end.
  int positionOf(Place place) const;
  // The caret's place, counted as the records count it.
  Place caretPlace() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class LineGutter;
  void paintGutter(QPaintEvent* event);
  void fitGutter();

  QWidget* gutter_;
};

}  // namespace velmaro::app
