#pragma once

#include "Config/Lang.h"

#include <QWidget>

class QToolButton;

// A disclosure group: a title with a turning arrow that shows or hides its content below it. Its header tells a
// screen reader whether it is expanded, in the language of its title.
class Disclosure : public QWidget {
    Q_OBJECT

public:
    // content: shown while expanded (taken over as a child).
    explicit Disclosure(QWidget* content, QWidget* parent = nullptr);

    // The title, and the language the header's state is described in.
    void setTitle(const QString& title, Lang lang);
    // Shows or hides the content without announcing it (a view's sync).
    void setExpanded(bool expanded);
    bool isExpanded() const;

    // What the header's accessible description says about its state.
    static QString stateText(bool expanded, Lang lang);

Q_SIGNALS:
    // The user opened or closed the group.
    void toggled(bool expanded);

private:
    void describe();

    QToolButton* header_;
    QWidget* content_;
    Lang lang_ = Lang::en;
};
