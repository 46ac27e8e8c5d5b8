#pragma once

#include <QAbstractButton>

class QFocusFrame;

// A button drawn as a link: only its text, underlined in the link colour (every link of the wizard looks so),
// starting at the leading edge of its place (no bevel and no padding, so it sits right after the text before it).
// With the keyboard focus a ring is drawn around it, outside its text.
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LinkButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The font the text is drawn in: the button's own, underlined.
    QFont linkFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QFocusFrame* ring_;
};
