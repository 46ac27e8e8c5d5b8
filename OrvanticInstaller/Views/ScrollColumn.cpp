#include "ScrollColumn.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The scroll area makes its content at least as tall as the content's minimum size hint, which for wrapping labels
// is their height at their narrowest (a word a line). Without that minimum the area takes the height for the width
// it has, which it asks for too.
class Content : public QWidget {
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

} // namespace

ScrollColumn::ScrollColumn(QWidget* parent) : QScrollArea(parent) {
    auto* content = new Content;
    content->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    setFrameShape(QFrame::NoFrame);
    // Tab goes straight to the controls (the area scrolls to the one that takes the focus).
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(content);
    // The content lies on the window's own background.
    viewport()->setAutoFillBackground(false);
}

void ScrollColumn::scrollToTop() {
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}
