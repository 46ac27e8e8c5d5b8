/*
 * Paints a ring of spokes that fade behind a bright leading one. phase_ is the only state:
 * advance() moves it on by one spoke, and paintEvent() works out the opacity of each spoke from
 * it.
 */
#include "Spinner.h"

#include "Theme.h"

#include <QPainter>
#include <QtMath>

namespace {
constexpr int spokes = 12;
constexpr int frameMs = 80;
} // namespace

Spinner::Spinner(QWidget* parent) : AnimatedWidget(frameMs, parent) {
    setFixedSize(16, 16);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const qreal outer = qMin(width(), height()) / 2.0 - 1.0;
    const qreal inner = outer * 0.45;
    const QColor base = palette().color(QPalette::WindowText);
    // With animations frozen the picture is the same whatever the phase: spoke 0 leads.
    const int lead = Theme::animationsFrozen() ? 0 : phase_;
    for (int i = 0; i < spokes; ++i) {
        // Adding spokes keeps the remainder from going negative: with lead 2, spoke 5 gives (2 - 5
        // + 12) % 12 = 9. Opacity falls from 0.85 at age 0 to 0.3 at age 11.
        const int age = (lead - i + spokes) % spokes; // 0 for the brightest spoke
        QPen pen(Theme::withOpacity(base, 0.85 - 0.6 * age / spokes));
        pen.setWidthF(1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Spoke 0 points straight up; y grows downwards, so larger angles run clockwise.
        const qreal a = qDegreesToRadians(-90.0 + 360.0 * i / spokes);
        p.drawLine(c + QPointF(inner * qCos(a), inner * qSin(a)), c + QPointF(outer * qCos(a), outer * qSin(a)));
    }
}

void Spinner::advance() {
    phase_ = (phase_ + 1) % spokes;
}
