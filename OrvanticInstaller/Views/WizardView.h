#pragma once

#include "Model/WizardModel.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class PageView;
class LangPicker;

// The wizard window's root view, fixed at 820 × 580: the sidebar with the pages of the current flow and their
// markers, the current page under its title, and the button row (copy log, back, forward). It keeps no state: it
// re-reads the model whenever a published property changes, and every button calls a model action. After a failed
// run the button row also offers to try again.
class WizardView : public QWidget {
    Q_OBJECT

public:
    explicit WizardView(WizardModel& model, QWidget* parent = nullptr);

    static constexpr int width = 820;
    static constexpr int height = 580;
    static constexpr int sidebarWidth = 210;

    // Re-reads the whole model (the window title, the sidebar, the buttons and the current page).
    void sync();

    PageView* currentPageView() const;

    // Return and Enter pressed in this control go to the control itself, not to the forward button.
    static void keepReturn(QWidget* control);

    // The window title for a language.
    static QString titleFor(Lang lang);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QWidget* buildSidebar();
    void syncSidebar();
    void syncButtons();
    void showPage();
    void adoptPalette();

    WizardModel& model_;
    QHash<WizardModel::Page, PageView*> pages_;
    QStackedWidget* stack_ = nullptr;
    QLabel* title_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<QWidget*> rows_;
    QList<WizardModel::Page> rowPages_;
    QLabel* version_ = nullptr;
    QPushButton* copyLog_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    QPushButton* forward_ = nullptr;
    std::optional<WizardModel::Page> shownPage_;
};
