// Renders the program's SVG icon to PNG files of the sizes the desktop's icon theme wants:
// quorva-icon-render <icon.svg> <output folder> <size>... writes <folder>/<size>x<size>/quorva.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: quorva-icon-render <icon.svg> <output folder> <size>...\n", stderr);
        return 2;
    }
    for (const QString &text : args.mid(3)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0 || size > 1024)
            return 2;
        QImageReader reader(args.at(1));
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        const QString folder = QDir(args.at(2)).filePath(QStringLiteral("%1x%1").arg(size));
        if (image.isNull() || !QDir().mkpath(folder) || !image.save(QDir(folder).filePath(QStringLiteral("quorva.png")))) {
            std::fprintf(stderr, "could not render %d px: %s\n", size, qPrintable(reader.errorString()));
            return 1;
        }
    }
    return 0;
}
