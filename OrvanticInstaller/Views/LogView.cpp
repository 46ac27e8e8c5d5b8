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
    // Each line takes the full width and wraps inside it (a long command line anywhere, if need be): the log never
    // scrolls sideways.
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setFont(Theme::monoPixels(11));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->document()->setDocumentMargin(8);
    text_->setUndoRedoEnabled(false);
    text_->setMaximumBlockCount(defaultMaximumLines);
    text_->viewport()->setAutoFillBackground(false);
    text_->setObjectName(QStringLiteral("logText"));
    text_->setBackgroundVisible(false);
    QPalette p = text_->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    text_->setPalette(p);

    text_->setFocusPolicy(Qt::StrongFocus); // keyboard users reach the text to select and copy it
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
    if (total == targetTotal_ && lines == target_)
        return;
    const qint64 first = total - lines.size(); // line number of lines.first(), less one
    const qint64 shownInOld = shownTotal_ - (targetTotal_ - target_.size());
    // What is shown stays when the new lines continue it: counted lines that only grew, or a list that starts
    // with everything shown so far.
    const bool keep = counted ? shownTotal_ >= first && shownTotal_ <= total && total > targetTotal_
                              : total > targetTotal_ && shownInOld >= 0 && shownInOld <= lines.size() &&
                                    std::equal(target_.cbegin(), target_.cbegin() + shownInOld, lines.cbegin());
    const bool countChanged = total != targetTotal_ || lines.size() != target_.size();
    target_ = lines;
    targetTotal_ = total;
    if (!keep) {
        text_->clear();
        shownTotal_ = first;
    }
    catchUp();
    if (countChanged)
        scrollToEnd();
}

void LogView::catchUp() {
    constexpr qint64 slice = 400;
    const qint64 first = targetTotal_ - target_.size();
    const qint64 shown = shownTotal_ - first;
    const qint64 n = std::min<qint64>(slice, targetTotal_ - shownTotal_);
    if (n > 0) {
        // An empty document and one empty line look the same to the editor: the first line goes in by replacing.
        if (shown <= 1)
            text_->setPlainText(target_.mid(0, shown + n).join(QLatin1Char('\n')));
        else
            text_->appendPlainText(target_.mid(shown, n).join(QLatin1Char('\n')));
        shownTotal_ += n;
    }
    if (shownTotal_ < targetTotal_ && !catchUpPosted_) {
        catchUpPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                catchUpPosted_ = false;
                catchUp();
                if (atEnd_)
                    scrollToEnd();
            },
            Qt::QueuedConnection);
    }
}

void LogView::scrollToEnd() {
    atEnd_ = true;
    QScrollBar* bar = text_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

int LogView::lineCount() const {
    return shownTotal_ == targetTotal_ - target_.size() ? 0 : text_->document()->blockCount();
}

void LogView::paintEvent(QPaintEvent*) {
    Theme::paintTextBox(this, cornerRadius);
}
