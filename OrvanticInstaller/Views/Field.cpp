/*
 * Stacks a form row in one column: label and content on the first line, then a help line and a
 * problem line indented to the same left edge. The setters fill these lines through Bind, and
 * setLabel also names the control. Clicks on the label reach the control through the event filter
 * that the constructor installs.
 */
#include "Field.h"

#include "Bind.h"
#include "Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

Field::Field(QWidget* content, QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control ? control : content),
      label_(Theme::label(Theme::Text::body, Theme::Tone::primary, this)),
      help_(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::secondary, this)),
      problem_(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::red, this)) {
    label_->setFixedWidth(labelWidth);
    label_->setBuddy(control_);
    label_->installEventFilter(this);
    label_->setObjectName(QStringLiteral("label"));
    help_->setObjectName(QStringLiteral("help"));
    problem_->setObjectName(QStringLiteral("problem"));

    auto* column = Theme::column(this, Theme::Space::tight);

    // The control starts where the help and problem lines do.
    auto* row = new QHBoxLayout;
    // indent is labelWidth plus Theme::Space::related, so this gap comes out as exactly that
    // spacing and follows it if it changes.
    row->setSpacing(indent - labelWidth);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(content, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);

    for (QLabel* line : {help_, problem_}) {
        auto* indented = new QHBoxLayout;
        indented->setContentsMargins(indent, 0, 0, 0);
        indented->setSpacing(0);
        indented->addWidget(line, 1);
        column->addLayout(indented);
    }
    problem_->hide();
}

void Field::setLabel(const QString& label) {
    Bind::text(label_, label);
    Bind::name(control_, label);
}

bool Field::eventFilter(QObject* watched, QEvent* event) {
    if (watched != label_ || event->type() != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The button must be released over the label: dragging off it before letting go cancels the
    // click. A disabled control gets neither focus nor toggle.
    if (mouse->button() != Qt::LeftButton || !label_->rect().contains(mouse->position().toPoint()) ||
        !control_->isEnabled())
        return false;
    auto* box = qobject_cast<QAbstractButton*>(control_);
    if (box && box->isCheckable()) {
        box->setFocus(Qt::MouseFocusReason);
        // click() rather than setChecked(), so that clicked is emitted and its handlers run as for
        // a press on the box itself.
        box->click();
    } else {
        control_->setFocus(Qt::MouseFocusReason);
    }
    return true;
}

void Field::setHelp(const QString& help) {
    Bind::text(help_, help);
}

void Field::setProblem(const std::optional<QString>& problem) {
    Bind::text(problem_, problem.value_or(QString()));
    Bind::visible(problem_, problem.has_value());
}
