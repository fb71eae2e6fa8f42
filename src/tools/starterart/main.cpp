// loomwell-starter-art: draws the avatars of the two starter characters that the first-run guide
// imports. The pictures are made from code so that they belong to the project and can be redrawn
// at will; the output is committed beside the cards in src/app/onboarding/starters.
//
//   loomwell-starter-art OUTPUT_FOLDER
//
// Each avatar is 512 x 512 and is shown both full size and as a 48 px circle in lists, so every
// picture keeps one large, high-contrast shape in the middle and leaves the detail for the
// full-size view.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>

namespace {

constexpr int avatarSize = 512;

QColor rgba(QRgb rgb, int alpha)
{
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha);
}

// Stars from a fixed seed, so a redraw gives the same sky.
void drawStars(QPainter& p, quint32 seed, int count, qreal maxY, QRgb tint)
{
    QRandomGenerator random(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(random.bounded(avatarSize * 1.0), random.bounded(maxY));
        const qreal radius = 0.6 + random.bounded(1.6);
        const int alpha = 90 + random.bounded(150);
        p.setBrush(rgba(tint, alpha));
        p.drawEllipse(at, radius, radius);
        if (radius > 1.8) {
            // The brightest few get a soft halo so they still read when scaled down.
            QRadialGradient halo(at, radius * 5);
            halo.setColorAt(0, rgba(tint, alpha / 3));
            halo.setColorAt(1, rgba(tint, 0));
            p.setBrush(halo);
            p.drawEllipse(at, radius * 5, radius * 5);
        }
    }
}

void glow(QPainter& p, QPointF centre, qreal radius, QRgb colour, int alpha)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, rgba(colour, alpha));
    gradient.setColorAt(0.35, rgba(colour, alpha * 2 / 5));
    gradient.setColorAt(1, rgba(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);
}

// ---- Maren, the lantern-keeper: a warm lantern at dusk above a misty forest. ----

QPainterPath pineRow(qreal baseline, qreal minHeight, qreal maxHeight, quint32 seed)
{
    QRandomGenerator random(seed);
    QPainterPath row;
    row.moveTo(-20, avatarSize + 10);
    row.lineTo(-20, baseline);
    qreal x = -20;
    while (x < avatarSize + 20) {
        const qreal width = 34 + random.bounded(30.0);
        const qreal height = minHeight + random.bounded(maxHeight - minHeight);
        const qreal top = baseline - height;
        // Three tiers each side make a pine rather than a plain triangle.
        row.lineTo(x + width * 0.10, baseline - height * 0.08);
        row.lineTo(x + width * 0.28, top + height * 0.55);
        row.lineTo(x + width * 0.20, top + height * 0.55);
        row.lineTo(x + width * 0.36, top + height * 0.26);
        row.lineTo(x + width * 0.30, top + height * 0.26);
        row.lineTo(x + width * 0.50, top);
        row.lineTo(x + width * 0.70, top + height * 0.26);
        row.lineTo(x + width * 0.64, top + height * 0.26);
        row.lineTo(x + width * 0.80, top + height * 0.55);
        row.lineTo(x + width * 0.72, top + height * 0.55);
        row.lineTo(x + width * 0.90, baseline - height * 0.08);
        x += width * 0.82;
    }
    row.lineTo(avatarSize + 20, baseline);
    row.lineTo(avatarSize + 20, avatarSize + 10);
    row.closeSubpath();
    return row;
}

void drawMoth(QPainter& p, QPointF at, qreal size, qreal angle)
{
    p.save();
    p.translate(at);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 214, 215));
    p.drawEllipse(QPointF(-size * 0.55, -size * 0.15), size * 0.62, size * 0.42);
    p.drawEllipse(QPointF(size * 0.55, -size * 0.15), size * 0.62, size * 0.42);
    p.setBrush(QColor(255, 226, 190, 190));
    p.drawEllipse(QPointF(-size * 0.38, size * 0.38), size * 0.36, size * 0.28);
    p.drawEllipse(QPointF(size * 0.38, size * 0.38), size * 0.36, size * 0.28);
    p.setBrush(QColor(92, 62, 44, 230));
    p.drawEllipse(QPointF(0, 0.1 * size), size * 0.13, size * 0.5);
    p.restore();
}

QImage drawMaren()
{
    QImage image(avatarSize, avatarSize, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, avatarSize);
    sky.setColorAt(0.0, QColor(0x1a, 0x14, 0x3d));
    sky.setColorAt(0.45, QColor(0x4a, 0x2c, 0x63));
    sky.setColorAt(0.72, QColor(0x8a, 0x4a, 0x5e));
    sky.setColorAt(1.0, QColor(0x2b, 0x3a, 0x44));
    p.fillRect(image.rect(), sky);
    drawStars(p, 7, 70, 260, qRgb(255, 236, 200));

    const QPointF light(256, 262);
    glow(p, light, 300, qRgb(255, 176, 84), 175);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3b, 0x35, 0x5c));
    p.drawPath(pineRow(430, 60, 120, 11));
    // Mist between the tree lines, lit from the lantern's side.
    QLinearGradient mist(0, 380, 0, 470);
    mist.setColorAt(0, QColor(230, 200, 230, 0));
    mist.setColorAt(0.5, QColor(238, 206, 214, 95));
    mist.setColorAt(1, QColor(230, 200, 230, 0));
    p.setBrush(mist);
    p.drawRect(0, 380, avatarSize, 90);
    p.setBrush(QColor(0x16, 0x18, 0x2a));
    p.drawPath(pineRow(485, 70, 150, 23));

    // The lantern hangs from a ring at the top; everything is laid out around its glass.
    const qreal cx = 256;
    QPen iron(QColor(0x2a, 0x1a, 0x12), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setBrush(Qt::NoBrush);
    p.setPen(iron);
    p.drawEllipse(QPointF(cx, 72), 20, 20);
    p.drawLine(QPointF(cx, 92), QPointF(cx, 112));

    QLinearGradient bronze(cx - 90, 0, cx + 90, 0);
    bronze.setColorAt(0, QColor(0x4a, 0x2c, 0x18));
    bronze.setColorAt(0.45, QColor(0xb0, 0x72, 0x36));
    bronze.setColorAt(0.6, QColor(0xd8, 0x98, 0x4c));
    bronze.setColorAt(1, QColor(0x3c, 0x22, 0x12));

    QPainterPath roof;
    roof.moveTo(cx - 96, 172);
    roof.cubicTo(cx - 60, 160, cx - 24, 140, cx - 14, 110);
    roof.lineTo(cx + 14, 110);
    roof.cubicTo(cx + 24, 140, cx + 60, 160, cx + 96, 172);
    roof.quadTo(cx, 186, cx - 96, 172);
    p.setPen(QPen(QColor(0x24, 0x14, 0x0c), 4));
    p.setBrush(bronze);
    p.drawPath(roof);
    p.drawEllipse(QPointF(cx, 106), 16, 10);

    // Glass: slightly tapered, filled with the flame's light.
    QPainterPath glass;
    glass.moveTo(cx - 70, 180);
    glass.lineTo(cx + 70, 180);
    glass.lineTo(cx + 56, 340);
    glass.lineTo(cx - 56, 340);
    glass.closeSubpath();
    QRadialGradient fire(QPointF(cx, 268), 110, QPointF(cx, 285));
    fire.setColorAt(0, QColor(0xff, 0xfb, 0xe2));
    fire.setColorAt(0.28, QColor(0xff, 0xe0, 0x8a));
    fire.setColorAt(0.7, QColor(0xf6, 0xa6, 0x3c));
    fire.setColorAt(1, QColor(0xc8, 0x62, 0x1c));
    p.setPen(Qt::NoPen);
    p.setBrush(fire);
    p.drawPath(glass);

    // A teardrop flame with a white core, standing on its wick in a small oil cup.
    const auto teardrop = [cx](qreal top, qreal bottom, qreal halfWidth) {
        const qreal height = bottom - top;
        QPainterPath drop;
        drop.moveTo(cx, top);
        drop.cubicTo(cx + halfWidth * 0.3, top + height * 0.35, cx + halfWidth * 1.05,
            top + height * 0.55, cx + halfWidth, top + height * 0.78);
        drop.cubicTo(cx + halfWidth * 0.9, bottom + height * 0.05, cx - halfWidth * 0.9,
            bottom + height * 0.05, cx - halfWidth, top + height * 0.78);
        drop.cubicTo(cx - halfWidth * 1.05, top + height * 0.55, cx - halfWidth * 0.3,
            top + height * 0.35, cx, top);
        return drop;
    };
    p.setBrush(QColor(255, 214, 96, 235));
    p.drawPath(teardrop(206, 304, 26));
    p.setBrush(QColor(255, 255, 244));
    p.drawPath(teardrop(236, 298, 14));
    p.setPen(QPen(QColor(0x3a, 0x22, 0x12), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx, 304), QPointF(cx, 318));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x36, 0x1c));
    QPainterPath cup;
    cup.moveTo(cx - 34, 316);
    cup.lineTo(cx + 34, 316);
    cup.quadTo(cx + 30, 338, cx, 338);
    cup.quadTo(cx - 30, 338, cx - 34, 316);
    p.drawPath(cup);

    // Frame bars, then a pale reflection on the left pane.
    p.setPen(QPen(QColor(0x2e, 0x1b, 0x0f), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glass);
    p.setPen(QPen(QColor(0x2e, 0x1b, 0x0f), 6));
    p.drawLine(QPointF(cx - 24, 182), QPointF(cx - 19, 338));
    p.drawLine(QPointF(cx + 24, 182), QPointF(cx + 19, 338));
    p.setPen(QPen(QColor(255, 255, 255, 110), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx - 54, 196), QPointF(cx - 46, 300));

    QPainterPath base;
    base.moveTo(cx - 74, 338);
    base.lineTo(cx + 74, 338);
    base.lineTo(cx + 58, 366);
    base.lineTo(cx - 58, 366);
    base.closeSubpath();
    p.setPen(QPen(QColor(0x24, 0x14, 0x0c), 4));
    p.setBrush(bronze);
    p.drawPath(base);
    p.drawRoundedRect(QRectF(cx - 34, 364, 68, 18), 6, 6);

    drawMoth(p, QPointF(136, 196), 18, -25);
    drawMoth(p, QPointF(382, 150), 14, 20);
    drawMoth(p, QPointF(390, 318), 11, 40);
    return image;
}

// ---- Juno, the station detective: a hatted silhouette against a ringed gas giant. ----

void drawPlanet(QPainter& p, QPointF centre, qreal radius, qreal tilt, bool backHalf)
{
    // The ring is split in two so the planet can sit between its halves.
    p.save();
    p.translate(centre);
    p.rotate(tilt);
    QPen ring(QColor(240, 214, 178), 10);
    QLinearGradient shine(-radius * 2, 0, radius * 2, 0);
    shine.setColorAt(0, QColor(190, 150, 130, 90));
    shine.setColorAt(0.6, QColor(255, 240, 214, 240));
    shine.setColorAt(1, QColor(200, 160, 140, 120));
    ring.setBrush(shine);
    p.setBrush(Qt::NoBrush);
    const QRectF outer(-radius * 1.85, -radius * 0.42, radius * 3.7, radius * 0.84);
    const QRectF inner(-radius * 1.55, -radius * 0.32, radius * 3.1, radius * 0.64);
    const int start = backHalf ? 0 : 180 * 16;
    if (!backHalf) {
        // A thin shadow under the near half keeps it apart from the pale bands it crosses.
        p.setPen(QPen(QColor(40, 14, 30, 150), 6));
        p.drawArc(outer.translated(0, 8), start, 180 * 16);
    }
    p.setPen(ring);
    p.drawArc(outer, start, 180 * 16);
    ring.setWidthF(4);
    p.setPen(ring);
    p.drawArc(inner, start, 180 * 16);
    p.restore();
}

QImage drawJuno()
{
    QImage image(avatarSize, avatarSize, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient space(0, 0, avatarSize * 0.3, avatarSize);
    space.setColorAt(0, QColor(0x07, 0x0d, 0x2b));
    space.setColorAt(0.6, QColor(0x18, 0x12, 0x45));
    space.setColorAt(1, QColor(0x3a, 0x10, 0x4a));
    p.fillRect(image.rect(), space);
    drawStars(p, 42, 110, avatarSize, qRgb(200, 230, 255));

    // Verrine, banded copper and cream, lit from the upper right.
    const QPointF planet(318, 218);
    const qreal radius = 150;
    const qreal tilt = -18;
    glow(p, planet, radius * 1.6, qRgb(255, 150, 110), 70);
    drawPlanet(p, planet, radius, tilt, true);
    p.save();
    QPainterPath disc;
    disc.addEllipse(planet, radius, radius);
    p.setClipPath(disc);
    p.translate(planet);
    p.rotate(tilt);
    const QColor bands[] = { QColor(0xe8, 0xb8, 0x8a), QColor(0xc7, 0x7a, 0x4f),
        QColor(0xf2, 0xd6, 0xae), QColor(0xb0, 0x5e, 0x3e), QColor(0xe0, 0xa0, 0x70),
        QColor(0xf5, 0xe0, 0xc0), QColor(0xa8, 0x58, 0x40), QColor(0xd8, 0x98, 0x68) };
    const int bandCount = int(std::size(bands));
    const qreal bandHeight = radius * 2.2 / bandCount;
    for (int i = 0; i < bandCount; ++i) {
        p.fillRect(
            QRectF(-radius * 1.2, -radius * 1.1 + i * bandHeight, radius * 2.4, bandHeight + 1),
            bands[i]);
    }
    p.restore();
    p.save();
    p.setClipPath(disc);
    QRadialGradient shade(planet + QPointF(radius * 0.45, -radius * 0.45), radius * 1.9);
    shade.setColorAt(0, QColor(255, 240, 220, 60));
    shade.setColorAt(0.45, QColor(20, 10, 40, 0));
    shade.setColorAt(0.85, QColor(12, 6, 34, 200));
    shade.setColorAt(1, QColor(8, 4, 26, 240));
    p.fillRect(disc.boundingRect(), shade);
    p.restore();
    drawPlanet(p, planet, radius, tilt, false);

    // The figure: shoulders in a high-collared coat, a head, and a brimmed hat tilted a little.
    const QColor ink(0x06, 0x07, 0x14);
    const qreal cx = 206;
    QPainterPath figure;
    figure.moveTo(cx - 210, avatarSize + 10);
    figure.cubicTo(cx - 190, 430, cx - 150, 402, cx - 78, 392);
    figure.lineTo(cx - 40, 350);
    figure.lineTo(cx + 40, 350);
    figure.lineTo(cx + 78, 392);
    figure.cubicTo(cx + 150, 402, cx + 190, 430, cx + 210, avatarSize + 10);
    figure.closeSubpath();
    figure.addEllipse(QPointF(cx, 290), 58, 70);
    // Upturned collar points either side of the jaw.
    QPainterPath collar;
    collar.moveTo(cx - 96, 398);
    collar.lineTo(cx - 66, 318);
    collar.lineTo(cx - 20, 384);
    collar.closeSubpath();
    collar.moveTo(cx + 96, 398);
    collar.lineTo(cx + 66, 318);
    collar.lineTo(cx + 20, 384);
    collar.closeSubpath();
    figure = figure.united(collar);

    QPainterPath hat;
    hat.addEllipse(QPointF(cx, 238), 122, 26);
    QPainterPath crown;
    crown.moveTo(cx - 66, 240);
    crown.cubicTo(cx - 72, 200, cx - 64, 170, cx - 50, 156);
    crown.quadTo(cx - 20, 150, cx, 166);
    crown.quadTo(cx + 20, 150, cx + 50, 156);
    crown.cubicTo(cx + 64, 170, cx + 72, 200, cx + 66, 240);
    crown.closeSubpath();
    hat = hat.united(crown);
    QTransform lean;
    lean.translate(cx, 238);
    lean.rotate(-7);
    lean.translate(-cx, -238);
    hat = lean.map(hat);
    figure = figure.united(hat);

    // Rim light from the planet: a cyan outline, then the dark figure inset over it so only
    // the lit edge shows, strongest on the side that faces the planet.
    p.setPen(Qt::NoPen);
    QLinearGradient rim(cx - 130, 0, cx + 130, 0);
    rim.setColorAt(0, QColor(120, 90, 255, 150));
    rim.setColorAt(1, QColor(90, 240, 255, 255));
    p.setPen(QPen(QBrush(rim), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    p.drawPath(figure);
    p.setPen(Qt::NoPen);
    p.drawPath(figure);

    // Hat band and the coat's lapel line, barely lighter than the figure.
    p.save();
    p.setTransform(lean);
    p.setClipPath(crown);
    p.fillRect(QRectF(cx - 80, 216, 160, 16), QColor(0x4a, 0x22, 0x6c));
    p.restore();
    p.setPen(QPen(QColor(0x24, 0x22, 0x4a), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx - 20, 386), QPointF(cx, 470));
    p.drawLine(QPointF(cx + 20, 386), QPointF(cx, 470));

    // The eye lens: the one bright point of the face, readable even at list size.
    const QPointF lens(cx + 24, 292);
    glow(p, lens, 44, qRgb(80, 240, 255), 200);
    p.setBrush(QColor(210, 255, 255));
    p.drawEllipse(lens, 8, 8);
    p.setPen(QPen(QColor(80, 240, 255), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(lens, 15, 15);

    // Ledger, the little drone, keeping watch over her shoulder.
    const QPointF drone(84, 196);
    glow(p, drone, 40, qRgb(90, 240, 255), 90);
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xc8), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(drone + QPointF(-30, -22), drone + QPointF(30, -22));
    p.drawLine(drone + QPointF(0, -22), drone + QPointF(0, -14));
    QLinearGradient hull(drone.x(), drone.y() - 16, drone.x(), drone.y() + 16);
    hull.setColorAt(0, QColor(0xb8, 0xc4, 0xe0));
    hull.setColorAt(1, QColor(0x4a, 0x52, 0x78));
    p.setPen(QPen(QColor(0x14, 0x16, 0x30), 3));
    p.setBrush(hull);
    p.drawRoundedRect(QRectF(drone.x() - 22, drone.y() - 15, 44, 30), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 250, 255));
    p.drawEllipse(drone + QPointF(5, 0), 6, 6);
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        err << "usage: loomwell-starter-art OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!QDir().mkpath(folder.path())) {
        err << "cannot create " << folder.path() << '\n';
        return 1;
    }
    const std::pair<QString, QImage> avatars[] = { { QStringLiteral("maren.png"), drawMaren() },
        { QStringLiteral("juno.png"), drawJuno() } };
    for (const auto& [name, image] : avatars) {
        const QString path = folder.filePath(name);
        if (!image.convertToFormat(QImage::Format_RGB32).save(path, "PNG")) {
            err << "cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
