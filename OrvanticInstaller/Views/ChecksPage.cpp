/*
 * Presents the environment checks as rows, with a progress line and a set of Docker buttons below
 * them. The page decides nothing about the Mac itself: the model holds the results, CheckRows
 * turns them into a state and texts, and sync() writes those into the widgets. Button clicks go
 * directly to the model's slots. appeared() starts the checks when there is no complete, passing
 * result yet.
 */
#include "ChecksPage.h"

#include "Bind.h"
#include "CheckRow.h"
#include "Environment/CheckRows.h"
#include "Environment/Checks.h"
#include "Spinner.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Kind = Checks::DockerState::Kind;

// Created without a parent; the page's layout takes the row over when it is added.
CheckRow* checkRow(const char* name) {
    auto* row = new CheckRow;
    row->setObjectName(QString::fromLatin1(name));
    return row;
}

QPushButton* button(const char* name, bool prominent = false) {
    auto* b = new QPushButton;
    b->setObjectName(QString::fromLatin1(name));
    if (prominent)
        Theme::makeProminent(b);
    return b;
}

} // namespace

ChecksPage::ChecksPage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), macOS_(checkRow("macOSRow")), processor_(checkRow("processorRow")),
      dockerRow_(checkRow("dockerRow")), resources_(checkRow("resourcesRow")), disk_(checkRow("diskRow")),
      busyLine_(new QWidget), busyText_(Theme::wrappingLabel(Theme::Text::callout)), buttons_(new QWidget),
      install_(button("installDocker", true)), downloadPage_(button("downloadPage")),
      start_(button("startDocker", true)), retry_(button("retry")) {
    auto* column = Theme::column(this, Theme::Space::group);
    for (CheckRow* row : {macOS_, processor_, dockerRow_, resources_, disk_})
        column->addWidget(row);

    busyLine_->setObjectName(QStringLiteral("busyLine"));
    busyText_->setObjectName(QStringLiteral("busyText"));
    // The spinner in a box as wide as the rows' symbols, so its text starts where theirs does.
    auto* busy = new QHBoxLayout(busyLine_);
    busy->setContentsMargins(0, 0, 0, 0);
    // The same gap a CheckRow leaves between its status box and its texts.
    busy->setSpacing(CheckRow::textIndent - CheckRow::statusBox);
    auto* spinnerBox = new QWidget;
    spinnerBox->setFixedWidth(CheckRow::statusBox);
    auto* centred = new QHBoxLayout(spinnerBox);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setSpacing(0);
    centred->addWidget(new Spinner, 0, Qt::AlignCenter);
    busy->addWidget(spinnerBox, 0, Qt::AlignVCenter);
    busy->addWidget(busyText_, 1, Qt::AlignVCenter);
    column->addWidget(busyLine_);

    buttons_->setObjectName(QStringLiteral("dockerButtons"));
    // Under the rows' texts, which they act on.
    auto* row = new QHBoxLayout(buttons_);
    // The left margin equals the rows' text indent, which is the symbol box plus the gap after it.
    row->setContentsMargins(CheckRow::textIndent, 0, 0, 0);
    row->setSpacing(Theme::Space::related);
    for (QPushButton* b : {install_, downloadPage_, start_, retry_})
        row->addWidget(b);
    row->addStretch(1);
    column->addWidget(buttons_);
    column->addStretch(1);

    connect(install_, &QPushButton::clicked, &model_, &WizardModel::installDocker);
    connect(downloadPage_, &QPushButton::clicked, &model_, &WizardModel::openDownloadPage);
    connect(start_, &QPushButton::clicked, &model_, &WizardModel::startDockerDesktop);
    connect(retry_, &QPushButton::clicked, &model_, &WizardModel::runChecks);
}

// With Docker unknown, or known with a check failing, the checks run again; once Docker is known
// and everything passes, returning to the page keeps the results.
void ChecksPage::appeared() {
    if (!(model_.docker() && model_.checksPass()))
        model_.runChecks();
}

void ChecksPage::sync() {
    syncMacOS();
    processor_->set(CheckRows::processor(model_.appleSilicon(), model_.lang()));
    syncDockerRow();

    // Empty until Docker's state is known, which differs from a known state of kind missing. Each
    // use below tests for a value before it reads one.
    const auto& docker = model_.docker();
    const bool running = docker && docker->isRunning();
    // Docker's resource figures are read only while it runs; otherwise the row is hidden and keeps
    // its last texts.
    if (running)
        syncResources(docker->info);
    Bind::visible(resources_, running);

    // The free space may be unknown; the row then stays hidden rather than showing a made-up
    // figure.
    if (const auto free = model_.freeDiskGB())
        syncDisk(*free);
    Bind::visible(disk_, model_.freeDiskGB().has_value());

    const auto& busy = model_.dockerBusy();
    Bind::text(busyText_, busy.value_or(QString()));
    Bind::visible(busyLine_, busy.has_value());

    syncButtons();
}

void ChecksPage::syncMacOS() {
    macOS_->set(CheckRows::macOS(model_.osVersion(), model_.lang()));
}

void ChecksPage::syncDockerRow() {
    dockerRow_->set(CheckRows::docker(model_.docker(), model_.checking(), model_.lang()));
}

void ChecksPage::syncResources(const DockerInfo& info) {
    resources_->set(CheckRows::resources(info, model_.lang()));
}

void ChecksPage::syncDisk(double freeGB) {
    disk_->set(CheckRows::disk(freeGB, model_.lang()));
}

void ChecksPage::syncButtons() {
    const auto& docker = model_.docker();
    Bind::text(install_, t(QStringLiteral("Docker'ı benim için kur"), QStringLiteral("Install Docker for me")));
    Bind::text(downloadPage_, t(QStringLiteral("İndirme sayfasını aç"), QStringLiteral("Open the download page")));
    Bind::text(start_, t(QStringLiteral("Docker'ı başlat"), QStringLiteral("Start Docker")));
    Bind::text(retry_, t(QStringLiteral("Yeniden dene"), QStringLiteral("Retry")));

    // Before the first result docker is empty, so none of the four buttons shows. Kind missing
    // brings up install and download, kind notRunning brings up start, and retry joins whenever a
    // known Docker comes with a check that does not pass.
    const bool missing = docker && docker->kind == Kind::missing;
    Bind::visible(install_, missing);
    Bind::visible(downloadPage_, missing);
    Bind::visible(start_, docker && docker->kind == Kind::notRunning);
    Bind::visible(retry_, docker && !model_.checksPass());
    // While Docker Desktop is being installed or started, every button of the row waits.
    Bind::enabled(buttons_, !model_.dockerBusy());
    // Compares retry's own enabled flag, leaving out the state of the box around it. Plain
    // isEnabled() is false whenever the box is disabled, so Bind::enabled() could skip switching
    // retry off and leave it clickable once the box is enabled again. If checking is true and the
    // flag is still on, the two are equal and the flag is turned off.
    if (retry_->isEnabledTo(buttons_) == model_.checking())
        retry_->setEnabled(!model_.checking());
}
