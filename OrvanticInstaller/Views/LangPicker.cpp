/*
 * Shows the model's language in a labelled combo box and writes the user's pick back to the model.
 * Each entry carries its Lang value as item data, which the handler reads and sync uses to select
 * the current entry.
 */
#include "LangPicker.h"

#include "Bind.h"
#include "Model/WizardModel.h"
#include "Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

LangPicker::LangPicker(WizardModel& model, QWidget* parent)
    : QWidget(parent), model_(model), label_(Theme::label(Theme::Text::body)), menu_(new QComboBox) {
    setFixedWidth(240);
    menu_->setObjectName(QStringLiteral("langMenu"));
    addOptions(menu_);
    label_->setBuddy(menu_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::related);
    row->addWidget(label_);
    row->addWidget(menu_, 1);
    // activated fires only for a choice by the user, so the selection made in sync does not call
    // setLang again.
    connect(menu_, &QComboBox::activated, this,
            [this](int i) { model_.setLang(Lang(Lang::Value(menu_->itemData(i).toInt()))); });
    sync();
}

void LangPicker::addOptions(QComboBox* menu) {
    for (const Lang::Value lang : Lang::allCases())
        menu->addItem(Lang(lang).displayName(), int(lang));
}

void LangPicker::sync() {
    const QString title = model_.lang().t(QStringLiteral("Dil"), QStringLiteral("Language"));
    Bind::text(label_, title);
    Bind::name(menu_, title);
    Bind::currentData(menu_, int(model_.lang()));
}
