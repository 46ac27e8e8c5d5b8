/*
 * Builds the widgets of the maintenance screen once in the constructor and refreshes them from the
 * model in sync(). The radio buttons' click handlers only edit the model's config; the texts and
 * the rest of the page follow when sync() runs. Two button groups keep the action and the data
 * choice independent, so Uninstall and Keep can both be checked. sync() also works with no
 * installation present, and it sets the checked states through checkOnly, which covers an action
 * that has no button here.
 */
#include "MaintenancePage.h"

#include "Bind.h"
#include "LangPicker.h"
#include "LinkButton.h"
#include "Theme.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace {

constexpr int spacing = Theme::Space::group;
// The language picker stands apart from the choices: this gap and the column's spacing make a margin's width.
constexpr int pickerGap = Theme::Space::margin - spacing;
constexpr int dataIndent = Theme::Space::margin;

// Makes a radio button and puts it in the group, which handles exclusivity but does not own it.
// Ownership comes from the widget whose layout takes the button: when no layout is given, the
// caller must add it to one, as the constructor does with the data grid.
QRadioButton* radio(const QString& objectName, QButtonGroup* group, QLayout* layout = nullptr) {
    auto* button = new QRadioButton;
    button->setObjectName(objectName);
    button->setFont(Theme::font(Theme::Text::body));
    group->addButton(button);
    if (layout)
        layout->addWidget(button);
    return button;
}

// Checks exactly the given button of the group, or none (an exclusive group cannot uncheck its last button).
void checkOnly(QButtonGroup* group, QAbstractButton* checked) {
    // Lifted just for the loop and set again after it; left off, the user could check Update and
    // Repair together. A null checked matches no button, so each one is passed false.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        Bind::checked(button, button == checked);
    group->setExclusive(true);
}

} // namespace

MaintenancePage::MaintenancePage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), heading_(Theme::wrappingLabel(Theme::Text::body)),
      folder_(Theme::wrappingLabel(Theme::Text::body)),
      dirProblem_(Theme::wrappingLabel(Theme::Text::callout, Theme::Tone::red)), actions_(new QButtonGroup(this)),
      data_(new QWidget), dataLabel_(Theme::label(Theme::Text::body)), keep_(new QButtonGroup(this)),
      picker_(new LangPicker(model)), newInstall_(new LinkButton) {
    heading_->setObjectName(QStringLiteral("heading"));
    folder_->setObjectName(QStringLiteral("folder"));
    folder_->setFont(Theme::mono(Theme::Text::body));
    Theme::makeSelectable(folder_);
    // An empty folder still takes its line; a long one never widens the page.
    folder_->setMinimumHeight(QFontMetrics(folder_->font()).height());
    folder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);

    // Why the installation's folder cannot be worked on (the forward button's validation).
    dirProblem_->setObjectName(QStringLiteral("dirProblem"));

    auto* column = Theme::column(this, spacing);
    column->addWidget(heading_);
    column->addWidget(folder_);
    column->addWidget(dirProblem_);
    dirProblem_->hide();

    auto* actionsBox = new QWidget;
    actionsBox->setObjectName(QStringLiteral("actions"));
    auto* actionsColumn = Theme::column(actionsBox, Theme::Space::related);
    // The three buttons must exist before the clicked connections below, which fetch them through
    // actionButton.
    update_ = radio(QStringLiteral("update"), actions_, actionsColumn);
    repair_ = radio(QStringLiteral("repair"), actions_, actionsColumn);
    uninstall_ = radio(QStringLiteral("uninstall"), actions_, actionsColumn);
    column->addWidget(actionsBox);

    // The data choice: its label at the left of its two options, the whole indented.
    data_->setObjectName(QStringLiteral("dataChoice"));
    dataLabel_->setObjectName(QStringLiteral("dataLabel"));
    // The indent is the grid's left margin, inside data_, so hiding data_ takes the label, the
    // options and the indent away together.
    auto* dataGrid = new QGridLayout(data_);
    dataGrid->setContentsMargins(dataIndent, 0, 0, 0);
    dataGrid->setVerticalSpacing(Theme::Space::related);
    dataGrid->setHorizontalSpacing(Theme::Space::related);
    keepData_ = radio(QStringLiteral("keepData"), keep_);
    deleteData_ = radio(QStringLiteral("deleteData"), keep_);
    // The label sits in the row of the first option, so the two read on one line.
    dataGrid->addWidget(dataLabel_, 0, 0);
    dataGrid->addWidget(keepData_, 0, 1);
    dataGrid->addWidget(deleteData_, 1, 1);
    dataGrid->setColumnStretch(1, 1);
    dataLabel_->setBuddy(keepData_);
    column->addWidget(data_);

    column->addSpacing(pickerGap);
    picker_->setObjectName(QStringLiteral("langPicker"));
    column->addWidget(picker_, 0, Qt::AlignLeft);

    newInstall_->setObjectName(QStringLiteral("newInstall"));
    newInstall_->setFont(Theme::font(Theme::Text::body));
    column->addWidget(newInstall_, 0, Qt::AlignLeft);
    // The stretch takes the spare height, so the rows stay together at the top.
    column->addStretch(1);

    // clicked, not toggled: only the user's choice (mouse, Space, arrow keys) reaches the model, never a sync.
    for (const Action action : {Action::update, Action::repair, Action::uninstall})
        connect(actionButton(action), &QRadioButton::clicked, this,
                [this, action] { model_.editConfig([action](InstallConfig& c) { c.action = action; }); });
    connect(keepData_, &QRadioButton::clicked, this,
            [this] { model_.editConfig([](InstallConfig& c) { c.keepData = true; }); });
    connect(deleteData_, &QRadioButton::clicked, this,
            [this] { model_.editConfig([](InstallConfig& c) { c.keepData = false; }); });
    connect(newInstall_, &QAbstractButton::clicked, &model_, &WizardModel::leaveMaintenance);
}

// Maps an action to its radio button. Action::install has none on this page and gives null, which
// checkOnly accepts but a connect cannot use; the constructor therefore asks only for the other
// three.
QRadioButton* MaintenancePage::actionButton(Action action) const {
    switch (action) {
    case Action::update:
        return update_;
    case Action::repair:
        return repair_;
    case Action::uninstall:
        return uninstall_;
    case Action::install:
        break;
    }
    return nullptr;
}

void MaintenancePage::sync() {
    const std::optional<ExistingInstall>& existing = model_.existing();
    // With no existing installation the version and the folder come out as empty strings, so
    // nothing below dereferences an absent value.
    const QString installed = existing ? existing->version : QString();
    const QString version = model_.version();
    const InstallConfig& config = model_.config();

    Bind::text(heading_, t(QStringLiteral("Bu Mac'te Orvantic ") + installed + QStringLiteral(" kurulu:"),
                           QStringLiteral("Orvantic ") + installed + QStringLiteral(" is installed on this Mac:")));
    Bind::text(folder_, existing ? existing->dir : QString());
    // The text is cleared as well as the label hidden, so an old problem does not linger in it.
    const std::optional<QString> dirProblem = model_.problem(Problem::Field::dir);
    Bind::text(dirProblem_, dirProblem.value_or(QString()));
    Bind::visible(dirProblem_, dirProblem.has_value());

    // This version comes from the model, not from the installation found: with 1.2 installed and
    // 1.3 from model_.version(), the heading says 1.2 and this option 1.3.
    Bind::text(update_,
               t(QStringLiteral("Güncelle (") + version + QStringLiteral(" sürümüne; ayarlar ve veriler kalır)"),
                 QStringLiteral("Update (to ") + version + QStringLiteral("; settings and data stay)")));
    Bind::text(repair_, t(QStringLiteral("Onar (kapsayıcıları yeniden başlatır, eksikleri kurar)"),
                          QStringLiteral("Repair (restarts the containers, restores what is missing)")));
    Bind::text(uninstall_, t(QStringLiteral("Kaldır"), QStringLiteral("Uninstall")));
    // For Action::install this passes null, which leaves all three unchecked until the user picks
    // one.
    checkOnly(actions_, actionButton(config.action));

    // Hiding the data choice leaves keepData as it is, for a later uninstall.
    Bind::visible(data_, config.action == Action::uninstall);
    const QString dataTitle = t(QStringLiteral("Veriler"), QStringLiteral("Data"));
    Bind::text(dataLabel_, dataTitle);
    Bind::name(data_, dataTitle);
    Bind::text(keepData_,
               t(QStringLiteral("Sakla (testler, sonuçlar, ayarlar diskte kalır; sonra yeniden kurulabilir)"),
                 QStringLiteral("Keep (tests, results and settings stay on disk; you can reinstall later)")));
    Bind::text(deleteData_, t(QStringLiteral("Sil (tüm veriler, anahtarlar ve klasör silinir; geri alınamaz)"),
                              QStringLiteral("Delete (all data, keys and the folder are deleted; cannot be undone)")));
    // Set even while the data choice is hidden, so it is already right when uninstall is picked.
    checkOnly(keep_, config.keepData ? keepData_ : deleteData_);

    // The picker is a widget with its own sync(), so the page has to pass the refresh on.
    picker_->sync();
    Bind::text(newInstall_, t(QStringLiteral("Başka bir klasöre yeni kurulum"),
                              QStringLiteral("New installation in another folder")));
}
