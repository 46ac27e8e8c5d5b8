#include "ProgressPage.h"

#include "Bind.h"
#include "BusyBar.h"
#include "Disclosure.h"
#include "LogView.h"
#include "Theme.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int logMinimumHeight = 230;
}

ProgressPage::ProgressPage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), step_(Theme::wrappingLabel(Theme::Text::headline)),
      hint_(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::secondary)), log_(new LogView),
      details_(new Disclosure(log_)), column_(new QVBoxLayout(this)),
      below_(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding)) {
    step_->setObjectName(QStringLiteral("step"));
    hint_->setObjectName(QStringLiteral("hint"));
    log_->setObjectName(QStringLiteral("log"));
    log_->setMinimumHeight(logMinimumHeight);
    log_->setMaximumLines(int(WizardModel::maxLines));
    details_->setObjectName(QStringLiteral("details"));
    auto* bar = new BusyBar;
    bar->setObjectName(QStringLiteral("progressBar"));

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    column_->addWidget(step_);
    column_->addWidget(bar);
    column_->addWidget(hint_);
    column_->addWidget(details_, 0, Qt::AlignTop);
    column_->addItem(below_);

    connect(details_, &Disclosure::toggled, &model_, &WizardModel::setShowDetails);
}

void ProgressPage::sync() {
    const QString& step = model_.stepTitle();
    Bind::text(step_, step.isEmpty() ? t(QStringLiteral("Başlıyor…"), QStringLiteral("Starting…")) : step);
    Bind::text(hint_, t(QStringLiteral("Görüntünün indirilmesi ilk kurulumda birkaç dakika sürebilir. Pencereyi "
                                       "kapatmayın."),
                        QStringLiteral("Pulling the image can take a few minutes the first time. Keep this window "
                                       "open.")));
    details_->setTitle(t(QStringLiteral("Ayrıntılar"), QStringLiteral("Details")));
    // The log is announced by the heading it sits under.
    Bind::name(log_->textView(), t(QStringLiteral("Ayrıntılar"), QStringLiteral("Details")));

    const bool open = model_.showDetails();
    if (details_->isExpanded() != open)
        details_->setExpanded(open);
    // Open, the log takes the rest of the page; closed, the space below takes it.
    const int index = column_->indexOf(details_);
    if ((column_->stretch(index) > 0) != open) {
        column_->setStretch(index, open ? 1 : 0);
        column_->setAlignment(details_, open ? Qt::Alignment() : Qt::AlignTop);
        below_->changeSize(0, 0, QSizePolicy::Minimum, open ? QSizePolicy::Minimum : QSizePolicy::Expanding);
        column_->invalidate();
    }
    // Appends only what is new since the last batch (the model counts every line it was given). A closed log is
    // not fed at all: opening it catches up in one go.
    if (open)
        log_->setLines(model_.lines(), model_.linesTotal());
}
