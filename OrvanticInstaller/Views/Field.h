#pragma once

#include <QWidget>

#include <optional>

class QLabel;

// A labelled form row: the label (170 wide) and the control on one line, a help line under the control, and a red
// problem line under that while there is a problem.
class Field : public QWidget {
    Q_OBJECT

public:
    // content: the control of the row (taken over as a child).
    explicit Field(QWidget* content, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setHelp(const QString& help);
    void setProblem(const std::optional<QString>& problem);

    QWidget* content() const { return content_; }
    QLabel* labelWidget() const { return label_; }
    QLabel* helpWidget() const { return help_; }
    QLabel* problemWidget() const { return problem_; }

    static constexpr int labelWidth = 170;
    static constexpr int indent = 178;

private:
    QWidget* content_;
    QLabel* label_;
    QLabel* help_;
    QLabel* problem_;
};
