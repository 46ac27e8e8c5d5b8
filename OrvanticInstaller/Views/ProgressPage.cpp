#include "ProgressPage.h"

#include "Bind.h"
#include "BusyBar.h"
#include "Disclosure.h"
#include "LogView.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int logMinimumHeight = 230;

// A line of the page: what it says at the left, wrapping, and a short note at its right end.
QHBoxLayout* lineWithNote(QLabel* text, QLabel* note) {
    auto* line = new QHBoxLayout;
    line->setSpacing(Theme::Space::related);
    line->addWidget(text, 1);
    line->addWidget(note, 0, Qt::AlignRight | Qt::AlignTop);
    return line;
}
} // namespace

ProgressPage::ProgressPage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), step_(Theme::wrappingLabel(Theme::Text::headline)),
      count_(Theme::label(Theme::Text::callout, Theme::Tone::secondary)), bar_(new BusyBar),
      hint_(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::secondary)),
      elapsed_(Theme::label(Theme::Text::caption, Theme::Tone::secondary)), log_(new LogView),
      details_(new Disclosure(log_)), column_(new QVBoxLayout(this)),
      below_(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding)) {
    step_->setObjectName(QStringLiteral("step"));
    count_->setObjectName(QStringLiteral("stepCount"));
    hint_->setObjectName(QStringLiteral("hint"));
    elapsed_->setObjectName(QStringLiteral("elapsed"));
    log_->setObjectName(QStringLiteral("log"));
    log_->setMinimumHeight(logMinimumHeight);
    log_->setMaximumLines(int(WizardModel::maxLines));
    details_->setObjectName(QStringLiteral("details"));
    bar_->setObjectName(QStringLiteral("progressBar"));
    count_->hide();

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Theme::Space::group);
    column_->addLayout(lineWithNote(step_, count_));
    column_->addWidget(bar_);
    column_->addLayout(lineWithNote(hint_, elapsed_));
    column_->addWidget(details_, 0, Qt::AlignTop);
    column_->addItem(below_);

    connect(details_, &Disclosure::toggled, &model_, &WizardModel::setShowDetails);
}

QString ProgressPage::countText(const LogParser::StepCount& count, Lang lang) {
    const QString k = QString::number(count.number), n = QString::number(count.total);
    return lang.t(QStringLiteral("Adım ") + k + QLatin1Char('/') + n,
                  QStringLiteral("Step ") + k + QStringLiteral(" of ") + n);
}

QString ProgressPage::minutesAndSeconds(int seconds) {
    seconds = std::max(seconds, 0);
    return QString::number(seconds / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ProgressPage::sync() {
    const QString& step = model_.stepTitle();
    Bind::text(step_, step.isEmpty() ? t(QStringLiteral("Başlıyor…"), QStringLiteral("Starting…")) : step);
    // Counted steps fill the bar by the steps done; otherwise the segment sweeps.
    const std::optional<LogParser::StepCount>& count = model_.stepCount();
    Bind::visible(count_, count.has_value());
    Bind::text(count_, count ? countText(*count, model_.lang()) : QString());
    bar_->setFraction(count ? std::optional<double>(double(count->number - 1) / count->total) : std::nullopt);
    Bind::name(bar_, count ? count_->text() : step_->text());

    Bind::text(hint_, t(QStringLiteral("Görüntünün indirilmesi ilk kurulumda birkaç dakika sürebilir. Pencereyi "
                                       "kapatmayın."),
                        QStringLiteral("Pulling the image can take a few minutes the first time. Keep this window "
                                       "open.")));
    Bind::text(elapsed_, t(QStringLiteral("Geçen süre: "), QStringLiteral("Time elapsed: ")) +
                             minutesAndSeconds(model_.elapsedSeconds()));

    details_->setTitle(t(QStringLiteral("Ayrıntılar"), QStringLiteral("Details")), model_.lang());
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
