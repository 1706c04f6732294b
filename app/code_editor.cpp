/*
 * Draws line numbers beside a plain text editor and converts between record places and document
 * positions. The gutter is a child widget lying in the viewport's left margin; it hands its
 * painting back to the editor, which knows the blocks and their geometry. Changes in block count
 * or size refit it, and the editor's update requests scroll or repaint it.
 */
#include "app/code_editor.h"

#include <QPainter>
#include <QTextBlock>

namespace velmaro::app {

class LineGutter : public QWidget {
 public:
  explicit LineGutter(CodeEditor* editor) : QWidget(editor), editor_(editor) {
    setObjectName(QStringLiteral("lineNumbers"));
  }
  QSize sizeHint() const override { return {editor_->gutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { editor_->paintGutter(event); }

 private:
  CodeEditor* editor_;
};

namespace {
constexpr int kGutterPadding = 4;
}

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), gutter_(new LineGutter(this)) {
  connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::fitGutter);
  // A nonzero dy means the text scrolled, so the gutter's pixels are moved along with it;
  // otherwise only the rows of the changed rectangle are repainted.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy)
      gutter_->scroll(0, dy);
    else
      gutter_->update(0, rect.y(), gutter_->width(), rect.height());
  });
  fitGutter();
}

int CodeEditor::gutterWidth() const {
  int digits = 1;
  for (int most = qMax(1, blockCount()); most >= 10; most /= 10) ++digits;
  return 2 * kGutterPadding + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(2, digits);
}

void CodeEditor::fitGutter() {
  setViewportMargins(gutterWidth(), 0, 0, 0);
  const QRect inside = contentsRect();
  gutter_->setGeometry(inside.left(), inside.top(), gutterWidth(), inside.height());
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  fitGutter();
}

void CodeEditor::paintGutter(QPaintEvent* event) {
  QPainter painter(gutter_);
  const QPalette& colours = palette();
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  painter.fillRect(event->rect(), colours.color(group, QPalette::Button));
  painter.setPen(colours.color(group, QPalette::ButtonText));
  painter.setFont(font());
  QTextBlock block = firstVisibleBlock();
  // Viewport coordinates serve for the gutter too, since the viewport has no top margin and both
  // start at the same height.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int width = gutter_->width() - kGutterPadding;
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    // Blocks above the repainted area draw nothing but still add their height to top.
    if (block.isVisible() && top + height >= event->rect().top())
      painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    top += height;
    block = block.next();
  }
}

namespace {

// The UTF-16 offset in `text` of the code point numbered `column` (from 1).
int offsetOfColumn(const QString& text, std::uint64_t column) {
  // A surrogate pair advances by two units, a lone surrogate by one. In "a😀b" column 3 gives
  // offset 3, the "b"; a column past the end stops at the text's size.
  int offset = 0;
  for (std::uint64_t c = 1; c < column && offset < text.size(); ++c)
    offset += text.at(offset).isHighSurrogate() && offset + 1 < text.size() &&
                      text.at(offset + 1).isLowSurrogate()
                  ? 2
                  : 1;
  return offset;
}

}  // namespace

int CodeEditor::positionOf(Place place) const {
  const QTextDocument* doc = document();
  if (place.line < 1) return 0;
  // characterCount() includes the final block separator, so one less is the last valid cursor
  // position.
  if (place.line > std::uint64_t(doc->blockCount())) return doc->characterCount() - 1;
  const QTextBlock block = doc->findBlockByNumber(int(place.line - 1));
  return block.position() + offsetOfColumn(block.text(), place.column);
}

Place CodeEditor::caretPlace() const {
  const QTextCursor caret = textCursor();
  const QTextBlock block = caret.block();
  // Counts back the way offsetOfColumn() counts forward: with the caret before the "b" of "a😀b",
  // three units precede it, the pair counts once, and the column is 3.
  const QString before = block.text().left(caret.positionInBlock());
  std::uint64_t column = 1;
  for (int i = 0; i < before.size(); ++i, ++column)
    if (before.at(i).isHighSurrogate() && i + 1 < before.size() && before.at(i + 1).isLowSurrogate())
      ++i;
  return {std::uint64_t(block.blockNumber()) + 1, column};
}

}  // namespace velmaro::app
