/*
 * Builds the first page's widgets once, without text, and fills in the words separately, so that a
 * change of language needs new text but no new layout. The constructor stacks an introduction,
 * three requirement lines with symbols, the language picker and a hint. sync() then takes the
 * version and language from the model, writes the texts and passes the call on to the picker.
 * Until sync() has run, the labels made here have nothing to show.
 */
#include "WelcomePage.h"

#include "Bind.h"
#include "LangPicker.h"
#include "SymbolLabel.h"
#include "Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int spacing = Theme::Space::group;
// The language picker stands apart from the list above it: this gap and the column's spacing make a margin's width.
constexpr int pickerGap = Theme::Space::margin - spacing;
} // namespace

// The widgets start without a parent. Adding them to a column gives them one, and Qt then deletes
// them with the page.
WelcomePage::WelcomePage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), intro_(Theme::wrappingLabel(Theme::Text::body)),
      docker_(new SymbolLabel(QStringLiteral("shippingbox"), Theme::Text::body, Theme::Tone::secondary)),
      internet_(new SymbolLabel(QStringLiteral("network"), Theme::Text::body, Theme::Tone::secondary)),
      time_(new SymbolLabel(QStringLiteral("clock"), Theme::Text::body, Theme::Tone::secondary)),
      picker_(new LangPicker(model)), hint_(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::secondary)) {
    intro_->setObjectName(QStringLiteral("intro"));
    docker_->setObjectName(QStringLiteral("needsDocker"));
    internet_->setObjectName(QStringLiteral("needsInternet"));
    time_->setObjectName(QStringLiteral("needsTime"));
    picker_->setObjectName(QStringLiteral("langPicker"));
    hint_->setObjectName(QStringLiteral("langHint"));

    auto* column = Theme::column(this, spacing);
    column->addWidget(intro_);

    // The three requirements get a container of their own so that they can stand closer together
    // (related) than the blocks of the page (group).
    auto* needs = new QWidget;
    needs->setObjectName(QStringLiteral("needs"));
    auto* needsColumn = Theme::column(needs, Theme::Space::related);
    for (SymbolLabel* need : {docker_, internet_, time_}) {
        need->setWordWrap(true);
        needsColumn->addWidget(need);
    }
    column->addWidget(needs);

    // A spacer item takes no spacing of its own: the gap and the spacing after it.
    column->addSpacing(pickerGap);
    // Without the alignment the layout would stretch the picker across the whole column.
    column->addWidget(picker_, 0, Qt::AlignLeft);
    column->addWidget(hint_);
    // The stretch takes the spare height, so the content stays together at the top.
    column->addStretch(1);
}

// Safe to repeat: it replaces texts and creates nothing. The version is joined into the sentence
// of both languages before t() picks one of them.
void WelcomePage::sync() {
    const QString version = model_.version();
    Bind::text(intro_, t(QStringLiteral("Bu sihirbaz Orvantic ") + version +
                             QStringLiteral(" sürümünü bu Mac'e Docker Desktop üzerinde kurar."),
                         QStringLiteral("This wizard installs Orvantic ") + version +
                             QStringLiteral(" on this Mac, on Docker Desktop.")));
    docker_->setText(t(QStringLiteral("Orvantic Docker Desktop üzerinde çalışır. Sonraki sayfa bu Mac'i kontrol eder; "
                                      "Docker eksikse onayınızla kurar ya da başlatır."),
                       QStringLiteral("Orvantic runs on Docker Desktop. The next page checks this Mac; if Docker is "
                                      "missing it installs or starts it after you agree.")));
    internet_->setText(t(QStringLiteral("İnternet bağlantısı: Orvantic görüntüsü Docker Hub'dan indirilir."),
                         QStringLiteral("An internet connection: the Orvantic image is pulled from Docker Hub.")));
    time_->setText(t(QStringLiteral("Yaklaşık 5 dakika."), QStringLiteral("About 5 minutes.")));
    picker_->sync();
    Bind::text(hint_, t(QStringLiteral("Sihirbazın dili. Orvantic arayüzünün dili Ayarlar'da."),
                        QStringLiteral("The wizard's language. Orvantic's own language is under Settings.")));
}
