#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// An integer entry for a TCP port (90 wide, plain digits, never a grouping separator) with a dot beside it: red
// with the tooltip "in use" while something listens on the port, green with "free" otherwise. The port is probed
// every time the value is shown.
class PortField : public QWidget {
    Q_OBJECT

public:
    using Probe = std::function<bool(int)>;

    explicit PortField(QWidget* parent = nullptr);

    // Shows value (unless the user is typing a number that is not one yet) and probes it.
    void setValue(int value);
    int value() const { return value_; }

    // The busy test; PortProbe::isBusy unless replaced.
    void setProbe(Probe probe) { probe_ = std::move(probe); }

    QLineEdit* edit() const { return edit_; }
    QLabel* dot() const { return dot_; }
    bool shownBusy() const { return busy_; }

Q_SIGNALS:
    // The user typed a complete number.
    void edited(int value);

private:
    void showProbe();

    QLineEdit* edit_;
    QLabel* dot_;
    Probe probe_;
    int value_ = -1;
    bool busy_ = false;
};
