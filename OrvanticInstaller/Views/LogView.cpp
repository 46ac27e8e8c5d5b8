#include "LogView.h"

#include "Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr qreal cornerRadius = 6.0;
}

LogView::LogView(QWidget* parent) : QWidget(parent), text_(new QPlainTextEdit(this)) {
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(Theme::monoPixels(11));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->document()->setDocumentMargin(8);
    text_->setUndoRedoEnabled(false);
    text_->viewport()->setAutoFillBackground(false);
    text_->setObjectName(QStringLiteral("logText"));
    text_->setBackgroundVisible(false);
    QPalette p = text_->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    text_->setPalette(p);

    text_->setFocusPolicy(Qt::StrongFocus); // keyboard users reach the text to select and copy it
    setFocusProxy(text_);
    QScrollBar* bar = text_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { atEnd_ = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (atEnd_)
            bar->setValue(max);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(text_);
}

void LogView::setMaximumLines(int lines) {
    text_->setMaximumBlockCount(lines);
}

void LogView::setLines(const QStringList& lines, qint64 total) {
    const bool counted = total >= 0;
    if (!counted)
        total = lines.size();
    if (total == shownTotal_ && lines == shown_)
        return;
    const qint64 added = total - shownTotal_;
    const bool appended = !shown_.isEmpty() && added > 0 && added <= lines.size() &&
                          (counted || (lines.size() == shown_.size() + added &&
                                       std::equal(shown_.cbegin(), shown_.cend(), lines.cbegin())));
    const bool countChanged = lines.size() != shown_.size() || added != 0;
    if (appended)
        text_->appendPlainText(lines.mid(lines.size() - added).join(QLatin1Char('\n')));
    else
        text_->setPlainText(lines.join(QLatin1Char('\n')));
    shown_ = lines;
    shownTotal_ = total;
    if (countChanged)
        scrollToEnd();
}

void LogView::scrollToEnd() {
    atEnd_ = true;
    QScrollBar* bar = text_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

int LogView::lineCount() const {
    return shown_.isEmpty() ? 0 : text_->document()->blockCount();
}

QString LogView::text() const {
    return text_->toPlainText();
}

void LogView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, cornerRadius, cornerRadius);
    p.fillPath(path, palette().color(QPalette::Base));
    p.setPen(QPen(Theme::withOpacity(Theme::secondary(palette()), 0.3), 1.0));
    p.drawPath(path);
}
