/*
 * Builds three alternative result views once, stacks them in a scrolling column, and on each sync
 * shows exactly one of them. sync picks the view from the model's outcome and configured action,
 * then calls the matching sync method to fill it; the line about a cut log is updated whichever
 * view is shown. The builders leave the texts out and the sync methods supply them, so a change of
 * language shows with the next sync. Buttons call the model directly, and the page keeps no result
 * of its own.
 */
#include "FinishPage.h"

#include "Bind.h"
#include "Disclosure.h"
#include "Installation/InstallInfo.h"
#include "LinkButton.h"
#include "LogView.h"
#include "ReportBox.h"
#include "ScrollColumn.h"
#include "SymbolLabel.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The details pane is kept between these two heights. The log below has only a minimum, so it may
// grow.
constexpr int infoMinimumHeight = 70;
constexpr int infoMaximumHeight = 130;
constexpr int logMinimumHeight = 160;

// The setup code's box: the accent at opacity 0.1 behind it, rounded.
class TintedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is looked up from the current palette at each paint and not stored, so a changed
    // palette shows with the next repaint.
    void paintEvent(QPaintEvent*) override {
        Theme::paintRoundedBox(this, 6, Theme::surface(Theme::Surface::accentBox, palette()));
    }
};

// The button starts with no parent and no text. Adding its row to a view's layout gives it a
// parent, which then owns it; the sync methods set the text in the current language.
QPushButton* button(const char* name) {
    auto* b = new QPushButton;
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* named(QLabel* label, const char* name) {
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The stretch at the end takes the spare width, so the widgets stay together on the left at their
// own size. The caller must add the returned row to a layout, which then owns it.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setSpacing(Theme::Space::related);
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch(1);
    return row;
}

// "<b>prefix</b>text", the text in the given family when one is given.
QString boldPrefixed(const QString& prefix, const QString& text, const QString& family = QString()) {
    // Text and prefix are escaped before the tags go around them, because the result is shown as
    // rich text. A message with "a < b" in it therefore appears literally, and cannot open a tag
    // of its own.
    QString body = text.toHtmlEscaped();
    if (!family.isEmpty())
        body = QStringLiteral("<span style=\"font-family:'%1'\">%2</span>").arg(family.toHtmlEscaped(), body);
    return QStringLiteral("<b>") + prefix.toHtmlEscaped() + QStringLiteral("</b>") + body;
}

} // namespace

// All three views exist from the start, so the sync methods can use their widgets without null
// checks. Only visibility changes later, which also keeps the scroll column's order fixed: the
// three views, the log-cut line, then a stretch that keeps the content at the top.
FinishPage::FinishPage(WizardModel& model, QWidget* parent) : PageView(model, parent) {
    // The failure view with its report box and log is taller than the page: the page scrolls.
    scroll_ = new ScrollColumn;
    scroll_->setObjectName(QStringLiteral("finishScroll"));
    auto* views = scroll_->column();
    views->setSpacing(Theme::Space::group);
    views->addWidget(ready_ = buildReady());
    views->addWidget(removal_ = buildRemoval());
    views->addWidget(failure_ = buildFailure());
    // Whatever the outcome, a log that could not be written to the end is said.
    logCut_ = named(Theme::wrappingLabel(Theme::Text::callout, Theme::Tone::orange), "logCut");
    Theme::makeSelectable(logCut_);
    views->addWidget(logCut_);
    views->addStretch(1);
    Theme::column(this, 0)->addWidget(scroll_);
}

void FinishPage::appeared() {
    // Whatever was scrolled on an earlier visit, the page opens at its top.
    scroll_->scrollToTop();
}

// Assembles the ready view from top to bottom: title, address, setup code, installation details,
// buttons and footer. The code box and the details section are widgets of their own, so that
// syncReady can hide each with everything inside it.
QWidget* FinishPage::buildReady() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("readyView"));
    auto* layout = Theme::column(view, Theme::Space::group);

    readyTitle_ = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), Theme::Text::headline, Theme::Tone::green);
    readyTitle_->setObjectName(QStringLiteral("readyTitle"));
    address_ = named(Theme::label(Theme::Text::title3), "address");
    address_->setFont(Theme::mono(Theme::Text::title3));
    Theme::makeSelectable(address_);

    codeBox_ = new TintedBox;
    codeBox_->setObjectName(QStringLiteral("setupCodeBox"));
    auto* box = Theme::column(codeBox_, Theme::Space::tight, Theme::Space::group);
    codeIntro_ = named(Theme::wrappingLabel(Theme::Text::body), "setupCodeIntro");
    code_ = named(Theme::label(Theme::Text::title3), "setupCode");
    code_->setFont(Theme::mono(Theme::Text::title3, QFont::DemiBold));
    Theme::makeSelectable(code_);
    copyCode_ = button("copySetupCode");
    box->addWidget(codeIntro_);
    box->addLayout(buttonRow({code_, copyCode_}));

    infoSection_ = new QWidget;
    infoSection_->setObjectName(QStringLiteral("installInfoSection"));
    // Tight spacing holds the intro, the pane and the file path together as one block, while the
    // view around them uses the wider group spacing.
    auto* info = Theme::column(infoSection_, Theme::Space::tight);
    infoIntro_ = named(Theme::wrappingLabel(Theme::Text::callout), "installInfoIntro");
    info_ = new TextPane(Theme::mono(Theme::Text::caption), infoMinimumHeight, infoMaximumHeight);
    info_->setObjectName(QStringLiteral("installInfo"));
    infoPath_ = named(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::secondary), "installInfoPath");
    Theme::makeSelectable(infoPath_);
    info->addWidget(infoIntro_);
    info->addWidget(info_);
    info->addWidget(infoPath_);

    open_ = button("openOrvantic");
    Theme::makeProminent(open_);
    copyInfo_ = button("copyInstallInfo");
    showInfo_ = button("showInstallInfo");
    // Three buttons carry the name showLog, one in each view, so a lookup by name has to start
    // from the view and not from the page.
    readyShowLog_ = button("showLog");
    footer_ = named(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::secondary), "footer");

    layout->addWidget(readyTitle_);
    layout->addWidget(address_);
    layout->addWidget(codeBox_);
    layout->addWidget(infoSection_);
    layout->addLayout(buttonRow({open_, copyInfo_, showInfo_, readyShowLog_}));
    layout->addWidget(footer_);

    // The slots belong to the model, so Qt drops these connections by itself when either the
    // button or the model is destroyed.
    connect(copyCode_, &QPushButton::clicked, &model_, &WizardModel::copySetupCode);
    connect(open_, &QPushButton::clicked, &model_, &WizardModel::openOrvantic);
    connect(copyInfo_, &QPushButton::clicked, &model_, &WizardModel::copyInstallInfo);
    connect(showInfo_, &QPushButton::clicked, &model_, &WizardModel::showInstallInfo);
    connect(readyShowLog_, &QPushButton::clicked, &model_, &WizardModel::showLog);
    return view;
}

// The view has one text label for all outcomes of a removal; syncRemoval chooses the wording.
QWidget* FinishPage::buildRemoval() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("removalView"));
    auto* layout = Theme::column(view, Theme::Space::group);
    removedTitle_ = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), Theme::Text::headline, Theme::Tone::green);
    removedTitle_->setObjectName(QStringLiteral("removedTitle"));
    removedText_ = named(Theme::wrappingLabel(Theme::Text::body), "removedText");
    removalShowLog_ = button("showLog");
    layout->addWidget(removedTitle_);
    layout->addWidget(removedText_);
    layout->addLayout(buttonRow({removalShowLog_}));
    connect(removalShowLog_, &QPushButton::clicked, &model_, &WizardModel::showLog);
    return view;
}

// Assembles the failure view: what went wrong, the fix and code, the support address, the files,
// the report box, and last the log inside a collapsible section.
QWidget* FinishPage::buildFailure() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("failureView"));
    auto* layout = Theme::column(view, Theme::Space::group);

    failedTitle_ = new SymbolLabel(QStringLiteral("xmark.octagon.fill"), Theme::Text::headline, Theme::Tone::red);
    failedTitle_->setObjectName(QStringLiteral("failedTitle"));
    failedTitle_->setWordWrap(true);
    message_ = named(Theme::wrappingLabel(Theme::Text::body), "failureMessage");
    Theme::makeSelectable(message_);
    fix_ = named(Theme::wrappingLabel(Theme::Text::body), "failureFix");
    errorCode_ = named(Theme::wrappingLabel(Theme::Text::body), "failureCode");
    for (QLabel* l : {fix_, errorCode_}) {
        // Both labels receive HTML from boldPrefixed. The format is set explicitly so that showing
        // it does not depend on Qt's guess whether a text is rich.
        l->setTextFormat(Qt::RichText);
        Theme::makeSelectable(l);
    }

    help_ = named(Theme::label(Theme::Text::callout), "supportHelp");
    mail_ = new LinkButton;
    mail_->setObjectName(QStringLiteral("mailSupport"));
    mail_->setFont(Theme::font(Theme::Text::callout));
    auto* helpRow = new QHBoxLayout;
    helpRow->setSpacing(Theme::Space::tight);
    helpRow->addWidget(help_);
    helpRow->addWidget(mail_);
    helpRow->addStretch(1);

    failureShowLog_ = button("showLog");
    showReport_ = button("showReport");
    reportPath_ = named(Theme::wrappingLabel(Theme::Text::caption, Theme::Tone::secondary), "reportPath");
    Theme::makeSelectable(reportPath_);
    reportBox_ = new ReportBox(model_);
    log_ = new LogView;
    log_->setObjectName(QStringLiteral("log"));
    log_->setMinimumHeight(logMinimumHeight);
    // The limit comes from the model's own constant, so the view and the model cannot drift apart
    // when it is changed.
    log_->setMaximumLines(int(WizardModel::maxLines));
    // The disclosure wraps the log, but log_ is kept as well, because syncFailure fills the log
    // directly and uses details_ only for the title and the open state.
    details_ = new Disclosure(log_);
    details_->setObjectName(QStringLiteral("details"));

    layout->addWidget(failedTitle_);
    layout->addWidget(message_);
    layout->addWidget(fix_);
    layout->addWidget(errorCode_);
    layout->addLayout(helpRow);
    // A nested column with tight spacing keeps the report's path close under the buttons; placed
    // straight in the outer layout it would get the wider group gap.
    auto* files = new QVBoxLayout;
    files->setSpacing(Theme::Space::tight);
    files->addLayout(buttonRow({failureShowLog_, showReport_}));
    files->addWidget(reportPath_);
    layout->addLayout(files);
    layout->addWidget(reportBox_);
    layout->addWidget(details_);

    connect(mail_, &QAbstractButton::clicked, &model_, &WizardModel::mailSupport);
    connect(failureShowLog_, &QPushButton::clicked, &model_, &WizardModel::showLog);
    connect(showReport_, &QPushButton::clicked, &model_, &WizardModel::showReport);
    // The open state lives in the model: a toggle is stored there, and syncFailure applies it back
    // to the disclosure.
    connect(details_, &Disclosure::toggled, &model_, &WizardModel::setShowDetails);
    return view;
}

// Failure is tested first, so an uninstall that failed shows the failure view and not the removal
// view. With no outcome yet, failed is false and the configured action alone decides between
// removal and ready. The flags exclude each other, so one view is visible at a time.
void FinishPage::sync() {
    const auto& outcome = model_.outcome();
    const bool failed = outcome && !outcome->isSuccess();
    const bool removed = !failed && model_.config().action == Action::uninstall;
    Bind::visible(ready_, !failed && !removed);
    Bind::visible(removal_, removed);
    Bind::visible(failure_, failed);
    if (failed)
        syncFailure(outcome->failure);
    else if (removed)
        syncRemoval();
    else
        syncReady();
    // Handled outside the branches because a log can be cut short after a success as well as after
    // a failure. Without a cut the text is emptied along with hiding the line.
    const std::optional<ScriptRunner::LogCut>& cut = model_.logCut();
    Bind::visible(logCut_, cut.has_value());
    Bind::text(logCut_, cut ? cut->summary(model_.lang()) : QString());
}

void FinishPage::syncReady() {
    readyTitle_->setText(t(QStringLiteral("Orvantic hazır."), QStringLiteral("Orvantic is ready.")));
    Bind::text(address_, model_.orvanticURL());

    const QString& code = model_.setupCode();
    // An empty setup code means there is nothing to ask the user for, so the whole box goes,
    // including its intro and copy button.
    Bind::visible(codeBox_, !code.isEmpty());
    Bind::text(codeIntro_, t(QStringLiteral("İlk açılışta yönetici hesabını oluşturun. Ekran bu kodu soracak:"),
                             QStringLiteral("Create the admin account when you first open it. The screen asks for "
                                            "this code:")));
    Bind::text(code_, code);
    Bind::text(copyCode_, t(QStringLiteral("Kopyala"), QStringLiteral("Copy")));

    const QString& info = model_.installInfo();
    // One flag governs the details section and the two buttons that act on the details, so neither
    // button is offered without them. The open and log buttons stay in either case.
    const bool hasInfo = !info.isEmpty();
    Bind::visible(infoSection_, hasInfo);
    Bind::text(infoIntro_, t(QStringLiteral("Kurulum bilgileri (adres, anahtarların yeri, yedek komutu):"),
                             QStringLiteral("Installation details (address, where the keys are, the backup "
                                            "command):")));
    info_->setText(info);
    // The details pane is announced by the line above it, without its colon.
    Bind::name(info_->textView(), t(QStringLiteral("Kurulum bilgileri"), QStringLiteral("Installation details")));
    // The path is worked out from the configured folder and not read from the details text, so it
    // follows the model's folder.
    Bind::text(infoPath_,
               t(QStringLiteral("Bu bilgiler şu dosyada da duruyor (yalnız sizin okuyabileceğiniz izinle): "),
                 QStringLiteral("This is also saved in (readable only by you): ")) +
                   InstallInfo::path(model_.config().dir));

    Bind::text(open_, t(QStringLiteral("Orvantic'ı aç"), QStringLiteral("Open Orvantic")));
    Bind::text(copyInfo_, t(QStringLiteral("Bilgileri kopyala"), QStringLiteral("Copy the details")));
    Bind::text(showInfo_, t(QStringLiteral("Dosyayı göster"), QStringLiteral("Show the file")));
    Bind::visible(copyInfo_, hasInfo);
    Bind::visible(showInfo_, hasInfo);
    Bind::text(readyShowLog_, t(QStringLiteral("Günlüğü göster"), QStringLiteral("Show log")));
    Bind::text(footer_, t(QStringLiteral("Güncellemek ya da kaldırmak için bu sihirbazı yeniden açın."),
                          QStringLiteral("Open this wizard again to update or uninstall.")));
}

// Picks the removed text by cases in order: data kept, folder still being checked, folder left in
// place, folder gone. While the check runs the text stays empty, and a later sync fills it in.
void FinishPage::syncRemoval() {
    removedTitle_->setText(t(QStringLiteral("Orvantic kaldırıldı."), QStringLiteral("Orvantic has been removed.")));
    QString text;
    // Tested before busy() because this message does not depend on what the folder check finds, so
    // it can be shown at once.
    if (model_.config().keepData) {
        text = t(QStringLiteral("Veriler ve ayarlar duruyor: aynı klasöre yeniden kurarsanız kaldığınız yerden devam "
                                "eder."),
                 QStringLiteral("Data and settings are kept: install into the same folder again to pick up where "
                                "you left off."));
    } else if (model_.busy()) {
        // Whether the folder stayed is being looked at.
    } else if (model_.folder() && model_.folder()->exists && model_.engine()) {
        // The path named is the one in the engine's configuration, not the model's current one,
        // which is why the condition also requires an engine.
        const QString& dir = model_.engine()->config().dir;
        text =
            t(QStringLiteral("Veriler ve anahtarlar silindi. Klasör başka dosyalar da içerdiği için yerinde "
                             "bırakıldı: ") +
                  dir,
              QStringLiteral("The data and keys were deleted. The folder holds other files too and was kept: ") + dir);
    } else {
        text = t(QStringLiteral("Veriler, anahtarlar ve klasör silindi."),
                 QStringLiteral("The data, keys and folder were deleted."));
    }
    Bind::text(removedText_, text);
    Bind::text(removalShowLog_, t(QStringLiteral("Günlüğü göster"), QStringLiteral("Show log")));
}

// Fills the failure view. The reference points into the model's outcome, so it must not be kept
// beyond this call.
void FinishPage::syncFailure(const Failure& failure) {
    failedTitle_->setText(t(QStringLiteral("İşlem tamamlanamadı"), QStringLiteral("It did not complete")));
    Bind::text(message_, failure.message);

    // Fix and code are optional: each line is hidden when its string is empty, so no bold prefix
    // is left standing alone.
    Bind::visible(fix_, !failure.fix.isEmpty());
    Bind::text(fix_, boldPrefixed(t(QStringLiteral("Çözüm: "), QStringLiteral("Fix: ")), failure.fix));
    // The label's own text is HTML, so the accessible name is set separately from the plain
    // strings, without tags or escapes.
    Bind::name(fix_, t(QStringLiteral("Çözüm: "), QStringLiteral("Fix: ")) + failure.fix);
    Bind::visible(errorCode_, !failure.code.isEmpty());
    // Passing a font family makes boldPrefixed wrap the code in a span of that family; the fix
    // above passes none and keeps the label's font.
    Bind::text(errorCode_, boldPrefixed(t(QStringLiteral("Hata kodu: "), QStringLiteral("Error code: ")), failure.code,
                                        Theme::mono(Theme::Text::body).family()));
    Bind::name(errorCode_, t(QStringLiteral("Hata kodu: "), QStringLiteral("Error code: ")) + failure.code);

    Bind::text(help_, t(QStringLiteral("Çözemezseniz günlüğü kopyalayıp gönderin:"),
                        QStringLiteral("If you cannot fix it, copy the log and send it to")));
    Bind::text(mail_, model_.supportEmail());
    Bind::text(failureShowLog_, t(QStringLiteral("Günlüğü göster"), QStringLiteral("Show log")));
    // Where the saved report is, for a user who would rather attach it to an e-mail than send it.
    const std::optional<QString>& file = model_.reportFile();
    // The button and the path depend on the same file, so they appear and disappear together.
    Bind::visible(showReport_, file.has_value());
    Bind::visible(reportPath_, file.has_value());
    Bind::text(showReport_, t(QStringLiteral("Raporu göster"), QStringLiteral("Show report")));
    Bind::text(reportPath_,
               file ? t(QStringLiteral("Rapor dosyası: "), QStringLiteral("Report file: ")) + *file : QString());

    // While the report is being built the box is shown busy.
    const bool reportShown = model_.report().has_value() || model_.busy();
    // The box is synced only while it is shown; a hidden one keeps its earlier content until it is
    // needed again.
    Bind::visible(reportBox_, reportShown);
    if (reportShown)
        reportBox_->sync();

    details_->setTitle(t(QStringLiteral("Ayrıntılar"), QStringLiteral("Details")), model_.lang());
    Bind::name(log_->textView(), t(QStringLiteral("Ayrıntılar"), QStringLiteral("Details")));
    // The states are compared first, so a sync that follows the user's own toggle finds them equal
    // and leaves the disclosure alone.
    if (details_->isExpanded() != model_.showDetails())
        details_->setExpanded(model_.showDetails());
    // The lines are passed on even while the details are collapsed, so the log is already filled
    // when the user opens them.
    log_->setLines(model_.lines(), model_.linesTotal());
}
