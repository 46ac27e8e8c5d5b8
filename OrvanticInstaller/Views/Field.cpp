#include "Field.h"

#include "Bind.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Field::Field(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), label_(Theme::label(Theme::Text::body, Theme::Tone::primary, this)),
      help_(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::secondary, this)),
      problem_(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::red, this)) {
    label_->setFixedWidth(labelWidth);
    label_->setBuddy(content_);
    help_->setObjectName(QStringLiteral("help"));
    problem_->setObjectName(QStringLiteral("problem"));

    auto* column = Theme::column(this, 3);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(content_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);

    for (QLabel* line : {help_, problem_}) {
        auto* indented = new QHBoxLayout;
        indented->setContentsMargins(indent, 0, 0, 0);
        indented->addWidget(line, 1);
        column->addLayout(indented);
    }
    problem_->hide();
}

void Field::setLabel(const QString& label) {
    Bind::text(label_, label);
    // The control is announced by its label (a control made of several parts: the part that takes the focus).
    Bind::name(content_->focusProxy() ? content_->focusProxy() : content_, label);
}

void Field::setHelp(const QString& help) {
    Bind::text(help_, help);
}

void Field::setProblem(const std::optional<QString>& problem) {
    Bind::text(problem_, problem.value_or(QString()));
    Bind::visible(problem_, problem.has_value());
}
