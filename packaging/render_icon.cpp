// Renders one of the window's XPM icons as a PNG for the icon theme, scaled
// up by a whole factor so that every pixel of the drawing stays a sharp
// square: render_icon INPUT.xpm SIZE OUTPUT.png
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icon INPUT.xpm SIZE OUTPUT.png\n");
    return 2;
  }
  const QImage image(QString::fromLocal8Bit(argv[1]));
  const int size = QString::fromLocal8Bit(argv[2]).toInt();
  if (image.isNull() || image.width() != image.height() || size < image.width() ||
      size % image.width() != 0) {
    std::fprintf(stderr, "render_icon: cannot render %s at %s pixels\n", argv[1], argv[2]);
    return 1;
  }
  const QImage scaled = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (!scaled.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "render_icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
