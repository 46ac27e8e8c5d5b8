#pragma once

#include "Theme.h"

#include <QWidget>

#include <optional>

class QLabel;

// A labelled form row: the label (170 wide) and the control on one line, a help line under the control, and a red
// problem line under that while there is a problem. Controls, help and problems start at indent, the value column
// the settings, admin and summary pages share.
class Field : public QWidget {
    Q_OBJECT

public:
    // content: what the row shows beside its label (taken over as a child). control: the part of it that takes the
    // focus (content itself when null); it is announced by the label, and a click on the label toggles it (an on/off
    // box) or gives it the focus (anything else).
    explicit Field(QWidget* content, QWidget* control = nullptr, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setHelp(const QString& help);
    void setProblem(const std::optional<QString>& problem);

    static constexpr int labelWidth = 170;
    static constexpr int indent = labelWidth + Theme::Space::related;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control_;
    QLabel* label_;
    QLabel* help_;
    QLabel* problem_;
};
