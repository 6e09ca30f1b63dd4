// Writes the program icon into a hicolor tree at whole multiples of its size. Pixel art only
// stays sharp when every source pixel becomes a square block, so other sizes are refused.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ICON.png OUT_DIR SIZE...\n", argv[0]);
    return 2;
  }
  const QImage icon(QString::fromLocal8Bit(argv[1]));
  if (icon.isNull() || icon.width() != icon.height()) {
    std::fprintf(stderr, "%s: not a square image\n", argv[1]);
    return 1;
  }
  const QString outDir = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLocal8Bit(argv[i]).toInt();
    if (size <= 0 || size % icon.width() != 0) {
      std::fprintf(stderr, "%s: not a whole multiple of %d\n", argv[i], icon.width());
      return 1;
    }
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
    const QString file = dir + QStringLiteral("/veltrano.png");
    if (!QDir().mkpath(dir) ||
        !icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(file)) {
      std::fprintf(stderr, "%s: cannot write\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
