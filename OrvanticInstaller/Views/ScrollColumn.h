#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A page's content that may be taller than the page: a column in a frameless vertical scroll area on the window's
// background. The column is as tall as its texts need at the width it is given (its wrapping labels count at that
// width, not at their narrowest), so the scroll bar shows only when the content does not fit.
class ScrollColumn : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollColumn(QWidget* parent = nullptr);

    // The column's layout: what the page puts into the scrolling content.
    QVBoxLayout* column() const { return column_; }
    // Back to the top, scroll bar included.
    void scrollToTop();

private:
    QVBoxLayout* column_;
};
