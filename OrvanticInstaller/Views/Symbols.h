#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

// Our own vector drawings for the symbol names the pages use ("flame.fill", "checkmark", "checkmark.circle.fill",
// "exclamationmark.triangle.fill", "xmark.circle.fill", "xmark.octagon.fill", "shippingbox", "network", "clock").
// Each is drawn in a square box; ".fill" symbols are solid shapes with their inner mark cut out.
namespace Symbols {

// Every name that can be drawn.
const QStringList& names();
bool has(const QString& name);

// Draws the symbol into box in colour; an unknown name draws nothing.
void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour);

// The symbol as a square pixmap of size logical pixels at the given device pixel ratio.
QPixmap pixmap(const QString& name, int size, const QColor& colour, qreal devicePixelRatio = 1.0);

} // namespace Symbols
