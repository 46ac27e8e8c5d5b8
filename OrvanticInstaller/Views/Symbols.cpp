/*
 * Turns symbol names into filled vector paths and paints them into a box or a pixmap. pixmap()
 * prepares a transparent canvas and calls paint(), which asks shape() for the path on the 24-unit
 * grid and scales it to the box. Line drawings and inner marks go through stroked(), so that what
 * reaches the painter is one area to fill in a single colour. An unknown name gives an empty path,
 * hence no drawing and a fully transparent pixmap.
 */
#include "Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace Symbols {

namespace {

// Every drawing is made on a 24 × 24 grid and scaled into its box.
constexpr qreal grid = 24.0;

QPainterPath circle(qreal cx, qreal cy, qreal r) {
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

// A stroke of the given width along path, as a filled outline (so marks can be cut out of solid shapes).
QPainterPath stroked(const QPainterPath& path, qreal width, Qt::PenCapStyle cap = Qt::RoundCap) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).simplified();
}

// The offsets are scaled before centre is added, so the mark grows about centre: at 1.5 the left
// end is (12 - 7.5, 12 + 0.3) = (4.5, 12.3).
QPainterPath checkStroke(qreal scale = 1.0, QPointF centre = {12, 12}) {
    QPainterPath p;
    p.moveTo(centre + QPointF(-5.0, 0.2) * scale);
    p.lineTo(centre + QPointF(-1.6, 3.8) * scale);
    p.lineTo(centre + QPointF(5.2, -4.2) * scale);
    return p;
}

QPainterPath crossStroke(qreal half) {
    QPainterPath p;
    p.moveTo(12 - half, 12 - half);
    p.lineTo(12 + half, 12 + half);
    p.moveTo(12 + half, 12 - half);
    p.lineTo(12 - half, 12 + half);
    return p;
}

QPainterPath flame() {
    QPainterPath p;
    p.moveTo(12, 1.5);
    p.cubicTo(13.2, 5.5, 19.5, 8.5, 19.5, 14.5);
    p.cubicTo(19.5, 19.2, 16.2, 22.5, 12, 22.5);
    p.cubicTo(7.8, 22.5, 4.5, 19.2, 4.5, 14.8);
    p.cubicTo(4.5, 11.5, 6.3, 9.4, 7.8, 7.8);
    p.cubicTo(8.0, 10.2, 9.0, 11.6, 10.4, 12.2);
    p.cubicTo(9.8, 8.0, 11.0, 4.6, 12, 1.5);
    p.closeSubpath();
    // The inner tongue of the flame, cut out.
    QPainterPath inner;
    inner.moveTo(12, 12.5);
    inner.cubicTo(13.2, 14.5, 15.6, 15.8, 15.6, 18.2);
    inner.cubicTo(15.6, 20.0, 14.0, 21.0, 12, 21.0);
    inner.cubicTo(10.0, 21.0, 8.4, 20.0, 8.4, 18.2);
    inner.cubicTo(8.4, 16.2, 11.0, 15.0, 12, 12.5);
    inner.closeSubpath();
    return p.subtracted(inner);
}

QPainterPath triangle() {
    QPainterPath outer;
    outer.moveTo(12, 2.5);
    outer.lineTo(22.5, 21);
    outer.lineTo(1.5, 21);
    outer.closeSubpath();
    // The stroke is only a ring 2.5 wide along the edges, so outer is united with it to fill the
    // middle. Its round joins give the rounded corners, and it reaches 1.25 units past the
    // outline, up to y = 1.25 at the top.
    QPainterPath rounded = stroked(outer, 2.5).united(outer);
    QPainterPath bar;
    bar.moveTo(12, 8.5);
    bar.lineTo(12, 14);
    QPainterPath mark = stroked(bar, 2.4).united(circle(12, 17.6, 1.35));
    return rounded.subtracted(mark);
}

QPainterPath octagon() {
    QPainterPath p;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees instead of 0 puts flat sides at the right, left, top and
        // bottom; the first corner is about (21.98, 16.13).
        const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
        const QPointF pt(12 + 10.8 * qCos(a), 12 + 10.8 * qSin(a));
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p.subtracted(stroked(crossStroke(4.0), 2.4));
}

QPainterPath shippingBox() {
    // A box seen from the front-left, drawn as outlines: top face, front and side, and the tape line.
    QPainterPath lines;
    lines.moveTo(12, 2.5);
    lines.lineTo(21, 7);
    lines.lineTo(21, 17);
    lines.lineTo(12, 21.5);
    lines.lineTo(3, 17);
    lines.lineTo(3, 7);
    lines.closeSubpath();
    lines.moveTo(3, 7);
    lines.lineTo(12, 11.5);
    lines.lineTo(21, 7);
    lines.moveTo(12, 11.5);
    lines.lineTo(12, 21.5);
    lines.moveTo(7.5, 4.75);
    lines.lineTo(16.5, 9.25);
    lines.lineTo(16.5, 13);
    return stroked(lines, 1.6);
}

QPainterPath globe() {
    QPainterPath lines;
    lines.addEllipse(QPointF(12, 12), 9.5, 9.5);
    lines.addEllipse(QPointF(12, 12), 4.2, 9.5);
    lines.moveTo(2.5, 12);
    lines.lineTo(21.5, 12);
    // The parallels end on the outer circle: 5 units from the centre its half width is sqrt(9.5² -
    // 5²), about 8.1, so x runs from about 4 to 20.
    lines.moveTo(4, 7);
    lines.lineTo(20, 7);
    lines.moveTo(4, 17);
    lines.lineTo(20, 17);
    return stroked(lines, 1.5);
}

QPainterPath clock() {
    QPainterPath lines;
    lines.addEllipse(QPointF(12, 12), 9.5, 9.5);
    lines.moveTo(12, 6.5);
    lines.lineTo(12, 12);
    lines.lineTo(16, 14.5);
    return stroked(lines, 1.6);
}

// Has to stay in step with names(): has() answers from that list, while paint() draws whatever is
// matched here.
QPainterPath shape(const QString& name) {
    if (name == QLatin1String("flame.fill"))
        return flame();
    if (name == QLatin1String("checkmark"))
        return stroked(checkStroke(1.5), 3.0);
    if (name == QLatin1String("checkmark.circle.fill"))
        return circle(12, 12, 10.5).subtracted(stroked(checkStroke(1.05), 2.4));
    if (name == QLatin1String("exclamationmark.triangle.fill"))
        return triangle();
    if (name == QLatin1String("xmark.circle.fill"))
        return circle(12, 12, 10.5).subtracted(stroked(crossStroke(4.2), 2.4));
    if (name == QLatin1String("xmark.octagon.fill"))
        return octagon();
    if (name == QLatin1String("shippingbox"))
        return shippingBox();
    if (name == QLatin1String("network"))
        return globe();
    if (name == QLatin1String("clock"))
        return clock();
    return {};
}

} // namespace

const QStringList& names() {
    static const QStringList all = {QStringLiteral("flame.fill"),
                                    QStringLiteral("checkmark"),
                                    QStringLiteral("checkmark.circle.fill"),
                                    QStringLiteral("exclamationmark.triangle.fill"),
                                    QStringLiteral("xmark.circle.fill"),
                                    QStringLiteral("xmark.octagon.fill"),
                                    QStringLiteral("shippingbox"),
                                    QStringLiteral("network"),
                                    QStringLiteral("clock")};
    return all;
}

bool has(const QString& name) {
    return names().contains(name);
}

void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour) {
    const QPainterPath path = shape(name);
    if (path.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Moved first and scaled second, so that the offset is not scaled: with a 48-unit box at (10,
    // 10) the grid's centre lands on 10 + 12 * 2 = 34.
    painter.translate(box.topLeft());
    painter.scale(box.width() / grid, box.height() / grid);
    painter.fillPath(path, colour);
    painter.restore();
}

QPixmap pixmap(const QString& name, int size, const QColor& colour, qreal devicePixelRatio) {
    // Physical pixels: size 13 at ratio 1.5 is 19.5, rounded to 20. The minimum of 1 keeps the
    // pixmap from being null when size is 0.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pm(pixels, pixels);
    // Set before the painter opens, so the painter works in logical units and the box below is
    // size by size at any ratio.
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, name, QRectF(0, 0, size, size), colour);
    return pm;
}

} // namespace Symbols
