#pragma once

#include <QWidget>

class QToolButton;

// A disclosure group: a title with a turning arrow that shows or hides its content below it.
class Disclosure : public QWidget {
    Q_OBJECT

public:
    // content: shown while expanded (taken over as a child).
    explicit Disclosure(QWidget* content, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Shows or hides the content without announcing it (a view's sync).
    void setExpanded(bool expanded);
    bool isExpanded() const;

    QToolButton* header() const { return header_; }
    QWidget* content() const { return content_; }

Q_SIGNALS:
    // The user opened or closed the group.
    void toggled(bool expanded);

private:
    QToolButton* header_;
    QWidget* content_;
};
