/*
 * Replaces Qt's accessibility interface for non-editable combo boxes with one that reports the
 * given name and the current choice separately. install() registers factory() with Qt, which calls
 * it when an interface is needed; factory() answers for matching widgets and leaves the others to
 * Qt. The interface keeps no copy of the widget's state and reads it afresh on each query.
 */
#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

class MenuAccessible : public QAccessibleWidget {
public:
    explicit MenuAccessible(QComboBox* menu) : QAccessibleWidget(menu, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            // With the accessible name "Language" and the choice "English", the name is "Language"
            // and the value "English"; without an accessible name both are "English".
            return menu()->accessibleName().isEmpty() ? menu()->currentText() : menu()->accessibleName();
        case QAccessible::Value:
            return menu()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        const bool open = menu()->view() && menu()->view()->isVisible();
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }

    // The list of choices, as the toolkit's own interface offers it.
    int childCount() const override { return menu()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && menu()->view() ? QAccessible::queryAccessibleInterface(menu()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Compares the objects behind the interfaces, since the view is the only child and has
        // index 0.
        return child && menu()->view() && child->object() == menu()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            menu()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast holds because the constructor takes nothing but a QComboBox.
    QComboBox* menu() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Editable combo boxes fall through to nullptr, which lets Qt go on looking for another
    // interface.
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        if (auto* menu = qobject_cast<QComboBox*>(object); menu && !menu->isEditable())
            return new MenuAccessible(menu);
    return nullptr;
}

} // namespace

namespace Accessibility {

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace Accessibility
