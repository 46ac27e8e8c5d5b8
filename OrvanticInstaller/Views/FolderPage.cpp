/*
 * Lets the user type or choose the installation folder and shows what the model reports about it.
 * Edits go straight into the model's configuration; sync then reads back the folder, its problems
 * and its contents, and shows or hides the notes to match. installationInFolder decides both
 * whether the maintenance button is visible and what a click on it opens, so the two follow the
 * same rule.
 */
#include "FolderPage.h"

#include "Bind.h"
#include "Spinner.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FolderPage::FolderPage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), intro_(Theme::wrappingLabel(Theme::Text::body)), folder_(new QLineEdit),
      choose_(new QPushButton), spinner_(new Spinner),
      dirProblem_(Theme::wrappingLabel(Theme::Text::callout, Theme::Tone::red)),
      existingProblem_(Theme::wrappingLabel(Theme::Text::callout, Theme::Tone::orange)),
      othersNote_(Theme::wrappingLabel(Theme::Text::callout, Theme::Tone::orange)), maintenance_(new QPushButton),
      footer_(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::secondary)) {
    intro_->setObjectName(QStringLiteral("intro"));
    folder_->setObjectName(QStringLiteral("folder"));
    folder_->setFont(Theme::mono(Theme::Text::body));
    choose_->setObjectName(QStringLiteral("choose"));
    spinner_->setObjectName(QStringLiteral("folderSpinner"));
    dirProblem_->setObjectName(QStringLiteral("dirProblem"));
    existingProblem_->setObjectName(QStringLiteral("existingProblem"));
    othersNote_->setObjectName(QStringLiteral("othersNote"));
    maintenance_->setObjectName(QStringLiteral("switchToMaintenance"));
    footer_->setObjectName(QStringLiteral("footer"));

    auto* column = Theme::column(this, Theme::Space::group);
    column->addWidget(intro_);
    auto* row = new QHBoxLayout;
    row->setSpacing(Theme::Space::related);
    // Only the field has a stretch factor, so it takes the spare width while the button and
    // spinner keep their size.
    row->addWidget(folder_, 1);
    row->addWidget(choose_);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    column->addWidget(dirProblem_);
    column->addWidget(existingProblem_);
    column->addWidget(othersNote_);
    column->addWidget(maintenance_, 0, Qt::AlignLeft);
    column->addWidget(footer_);
    column->addStretch(1);
    // These start hidden because the constructor does not call sync; until the first sync there is
    // nothing to report, and empty lines would take up space.
    spinner_->hide();
    dirProblem_->hide();
    existingProblem_->hide();
    othersNote_->hide();
    maintenance_->hide();

    // textEdited fires for the user's edits only, not when sync sets the text, so writing the
    // model's value into the field does not come back as an edit. The inner lambda holds text by
    // reference and must run before editConfig returns.
    connect(folder_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.editConfig([&text](InstallConfig& c) { c.dir = text; }); });
    connect(choose_, &QPushButton::clicked, &model_, &WizardModel::chooseFolder);
    connect(maintenance_, &QPushButton::clicked, this, [this] {
        // Asked again at the moment of the click, so nothing happens if the installation is no
        // longer reported. found is a copy, so it stays valid while the model changes state.
        if (const std::optional<ExistingInstall> found = installationInFolder())
            model_.enterMaintenance(*found);
    });
}

// Needs both the "existing" problem and a folder result. Even then install can be empty, for a
// problem that comes without a usable installation, and the maintenance button stays hidden.
std::optional<ExistingInstall> FolderPage::installationInFolder() const {
    if (!model_.problem(Problem::Field::existing) || !model_.folder())
        return std::nullopt;
    return model_.folder()->install;
}

void FolderPage::sync() {
    Bind::text(intro_, t(QStringLiteral("Orvantic'ın dosyaları ve ayarları (deploy/docker/.env) bu klasöre kurulur. "
                                        "Veriler Docker birimlerinde tutulur."),
                         QStringLiteral("Orvantic's files and settings (deploy/docker/.env) go into this folder. "
                                        "The data lives in Docker volumes.")));
    Bind::text(folder_, model_.config().dir);
    // The field has no visible title: it is announced by the page's.
    Bind::name(folder_, model_.title(WizardModel::Page::folder));
    Bind::text(choose_, t(QStringLiteral("Seç…"), QStringLiteral("Choose…")));
    Bind::visible(spinner_, model_.busy());

    const std::optional<QString> dir = model_.problem(Problem::Field::dir);
    Bind::text(dirProblem_, dir.value_or(QString()));
    Bind::visible(dirProblem_, dir.has_value());
    const std::optional<QString> existing = model_.problem(Problem::Field::existing);
    Bind::text(existingProblem_, existing.value_or(QString()));
    Bind::visible(existingProblem_, existing.has_value());
    // A folder that holds other files is fine: the installation adds its own beside them and never touches them.
    const QStringList others =
        model_.folder() && !model_.folder()->install && !dir && !existing ? model_.folder()->others : QStringList();
    // At most three names are listed: four files a, b, c, d give "a, b, c, …", while exactly three
    // give "a, b, c" with no ellipsis. mid() simply returns fewer when the list is shorter.
    QString shown = QStringList(others.mid(0, 3)).join(QStringLiteral(", "));
    if (others.size() > 3)
        shown += QStringLiteral(", …");
    Bind::text(othersNote_, t(QStringLiteral("Bu klasörde başka dosyalar da var (") + shown +
                                  QStringLiteral("). Orvantic onlara dokunmaz; kaldırırken de silinmezler."),
                              QStringLiteral("This folder already holds other files (") + shown +
                                  QStringLiteral("). Orvantic leaves them alone, and removing it keeps them.")));
    // others is left empty while either problem is shown or an installation was found, so this
    // note never competes with those messages.
    Bind::visible(othersNote_, !others.isEmpty());
    Bind::text(maintenance_, t(QStringLiteral("Bakıma geç"), QStringLiteral("Switch to maintenance")));
    Bind::visible(maintenance_, installationInFolder().has_value());

    Bind::text(footer_, t(QStringLiteral("Varsayılan: ~/orvantic. Sonra güncellemek ve kaldırmak için bu sihirbazı "
                                         "yeniden açın."),
                          QStringLiteral("Default: ~/orvantic. Open this wizard again later to update or uninstall.")));
}
