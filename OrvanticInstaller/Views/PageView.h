#pragma once

#include "Model/WizardModel.h"

#include <QWidget>

// A page of the wizard. It keeps no state: it builds its widgets once, and sync() re-reads the model into them.
// Edits go straight into the model through its setters and actions.
class PageView : public QWidget {
    Q_OBJECT

public:
    explicit PageView(WizardModel& model, QWidget* parent = nullptr) : QWidget(parent), model_(model) {}

    // Re-reads everything the page shows from the model.
    virtual void sync() = 0;
    // The page has just become the one shown (after its sync).
    virtual void appeared() {}

protected:
    // Picks the Turkish or the English text by the wizard's language.
    QString t(const QString& trText, const QString& enText) const { return model_.lang().t(trText, enText); }

    WizardModel& model_;
};
