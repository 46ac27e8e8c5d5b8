#pragma once

#include <QAbstractButton>

// A button drawn as a link: only its text, in the link colour, starting at the leading edge of its place (no bevel
// and no padding, so it sits right after the text before it).
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LinkButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Room above and below the text for the focus frame.
    static constexpr int focusMargin = 2;
};
