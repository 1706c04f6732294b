// The information window names the version the build defines, and its
// paragraph, longer by it, still fits the label it is laid out in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "app/form2.h"

TEST(InformationWindow, ParagraphNamesTheVersionAndFitsItsLabel) {
  velmaro::app::Form2 form2;
  const QLabel* paragraph = form2.findChild<QLabel*>(QStringLiteral("Label2"));
  ASSERT_NE(paragraph, nullptr);
  const QString text = paragraph->text();
  EXPECT_TRUE(text.contains(QStringLiteral("VELMARO (versión " VELMARO_VERSION ") es un proyecto")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("para la asignatura de:"))) << text.toStdString();

  const QRect room = paragraph->contentsRect();
  const QRect needed = paragraph->fontMetrics().boundingRect(
      room, int(paragraph->alignment()) | Qt::TextWordWrap, text);
  EXPECT_LE(needed.height(), room.height()) << "the paragraph is cut off at the bottom";
  EXPECT_LE(needed.width(), room.width());
}

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
