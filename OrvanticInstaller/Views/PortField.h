#pragma once

#include "Config/Lang.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// An integer entry for a TCP port (90 wide, plain digits, never a grouping separator) with a dot beside it: red
// with the tooltip "in use" ("kullanımda") while something listens on the port, green with "free" ("boş") when
// nothing does, and in the secondary colour with "checking" ("denetleniyor") while that is not known yet. It shows
// what it is given; it never probes.
class PortField : public QWidget {
    Q_OBJECT

public:
    explicit PortField(QWidget* parent = nullptr);

    // Shows value, unless the user is typing a number that is not one yet.
    void setValue(int value);

    // Shows whether something listens on the port; absent while that is being looked at. The tooltip is in lang.
    void setBusy(std::optional<bool> busy, Lang lang);
    std::optional<bool> shownBusy() const { return busy_; }

    // The number entry: the part that takes the focus.
    QLineEdit* edit() const { return edit_; }

Q_SIGNALS:
    // The user typed a complete number.
    void edited(int value);

private:
    void showBusy();

    QLineEdit* edit_;
    QLabel* dot_;
    int value_ = -1;
    std::optional<bool> busy_;
    Lang lang_ = Lang::en;
};
