// loomwell-icon-art: renders the application icon to the PNG sizes of the hicolor theme. The
// drawing is hand-written SVG; the PNGs are committed beside it in packaging/icons and installed
// with the app, so desktops that ignore the scalable icon still get a sharp one.
//
//   loomwell-icon-art ICON_FOLDER
//
// Reads ICON_FOLDER/org.loomwell.Loomwell.svg and, for 16 to 32 px, the plainer
// ICON_FOLDER/small.svg (fewer, thicker threads that stay apart at that size). Writes
// ICON_FOLDER/hicolor/<N>x<N>/apps/org.loomwell.Loomwell.png.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

constexpr auto iconName = "org.loomwell.Loomwell";
constexpr int sizes[] = { 16, 24, 32, 48, 64, 128, 256, 512 };
constexpr int largestSmallSize = 32;

bool render(const QString& svgPath, int size, const QString& pngPath, QTextStream& err)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) {
        err << "cannot read " << svgPath << '\n';
        return false;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    if (!QDir().mkpath(QFileInfo(pngPath).absolutePath())
        || !image.convertToFormat(QImage::Format_ARGB32).save(pngPath, "PNG")) {
        err << "cannot write " << pngPath << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Rendering needs no screen; without this a machine with no display would refuse to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: loomwell-icon-art ICON_FOLDER\n";
        return 2;
    }
    const QDir folder(args.at(1));
    const QString full = folder.filePath(QStringLiteral("%1.svg").arg(QLatin1String(iconName)));
    const QString small = folder.filePath(QStringLiteral("small.svg"));

    for (int size : sizes) {
        const QString png = folder.filePath(
            QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(iconName)));
        if (!render(size <= largestSmallSize ? small : full, size, png, err))
            return 1;
        out << "wrote " << png << '\n';
    }
    return 0;
}
