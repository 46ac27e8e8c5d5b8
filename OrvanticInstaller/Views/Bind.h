#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

// What a view's sync writes into its widgets: only what changed, with the widget's signals blocked, so a sync never
// writes back into the model and never moves a cursor the user is typing at.
namespace Bind {

inline void text(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

inline void text(QAbstractButton* button, const QString& text) {
    if (button->text() != text)
        button->setText(text);
}

inline void text(QLineEdit* edit, const QString& text) {
    if (edit->text() == text)
        return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

inline void checked(QAbstractButton* button, bool on) {
    if (button->isChecked() == on)
        return;
    const QSignalBlocker block(button);
    button->setChecked(on);
}

inline void currentData(QComboBox* combo, const QVariant& data) {
    const int i = combo->findData(data);
    if (i < 0 || combo->currentIndex() == i)
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(i);
}

inline void visible(QWidget* widget, bool visible) {
    if (widget->isHidden() == visible)
        widget->setVisible(visible);
}

inline void enabled(QWidget* widget, bool enabled) {
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
}

// The accessible name a screen reader announces (and tests find the control by).
inline void name(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

} // namespace Bind
