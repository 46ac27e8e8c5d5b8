/*
 * Joins a digits-only entry with a status dot. Typing goes out through edited() and leaves value_
 * alone; value_ changes only in setValue(), which rewrites the text where it differs, while
 * setBusy() updates the dot.
 */
#include "PortField.h"

#include "Bind.h"
#include "Theme.h"
#include "Util/Integer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

PortField::PortField(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), dot_(Theme::label(Theme::Text::caption)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::tight);
    edit_->setFixedWidth(90);
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edit_));
    dot_->setObjectName(QStringLiteral("dot"));
    dot_->setText(QStringLiteral("●"));
    row->addWidget(edit_);
    row->addWidget(dot_);
    // Paints the initial unknown state here, since a first setBusy() with the same state and
    // language returns early.
    showBusy();

    // textEdited fires for the user's typing but not for setText, so a number written by the
    // program is not reported back as an edit.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<int> v = Integer::parseInt(text, 0);
        if (v && *v != value_)
            Q_EMIT edited(*v);
    });
}

// Text that is no number is left alone while the entry has the focus, and replaced by value when
// it does not: an empty optional differs from every int.
void PortField::setValue(int value) {
    value_ = value;
    const std::optional<int> typed = Integer::parseInt(edit_->text(), 0);
    // Plain decimal digits whatever the locale: a port never shows a thousands separator.
    if (!(edit_->hasFocus() && !typed) && typed != value)
        Bind::text(edit_, QString::number(value));
}

void PortField::setBusy(std::optional<bool> busy, Lang lang) {
    if (busy == busy_ && lang == lang_)
        return;
    busy_ = busy;
    lang_ = lang;
    showBusy();
}

void PortField::showBusy() {
    if (!busy_) {
        Theme::setTone(dot_, Theme::Tone::secondary);
        dot_->setToolTip(lang_.t(QStringLiteral("denetleniyor"), QStringLiteral("checking")));
        return;
    }
    Theme::setTone(dot_, *busy_ ? Theme::Tone::red : Theme::Tone::green);
    dot_->setToolTip(*busy_ ? lang_.t(QStringLiteral("kullanımda"), QStringLiteral("in use"))
                            : lang_.t(QStringLiteral("boş"), QStringLiteral("free")));
}
