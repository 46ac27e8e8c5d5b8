// The finish page: the ready, removal and failure views, and the failure report box.
#include "Installation/InstallInfo.h"
#include "ViewTestSupport.h"
#include "Views/Disclosure.h"
#include "Views/LinkButton.h"
#include "Views/LogView.h"
#include "Views/ReportBox.h"
#include "Views/SymbolLabel.h"
#include "Views/Theme.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cerrno>
#include <tuple>

using namespace ViewTest;
using Page = WizardModel::Page;
using Outcome = Engine::Outcome;

namespace {

// Puts the end of a run into the model and reads back what the finish page shows for it. finish()
// writes the folder, port, action and outcome and then opens the page; the action and outcome
// together select the ready, removal or failure view. Setup code, install info, report and log are
// set by the tests themselves and stay in the model from one case of a loop to the next, so a case
// must set or clear what it depends on. Clicks end in the test's desktop, which records what was
// copied, opened or revealed. The sample report's code can be changed to get a second, different
// report.
Report::Fields sampleReport(const QString& code = QStringLiteral("OV-1.4.2-L7")) {
    Report::Fields f;
    f.version = QStringLiteral("1.4.2");
    f.code = code;
    f.message = QStringLiteral("Port 8470 is in use.");
    f.logTail = QStringLiteral("==> [3] Starting\nERROR: Port 8470 is in use.");
    return f;
}

} // namespace

class FinishPageTest : public Window {
protected:
    void SetUp() override {
        // The base class prepares first; openPlain then makes the window and model that the tests
        // use.
        Window::SetUp();
        openPlain();
    }
    // The finish page after a run that ended with outcome, for action.
    void finish(const std::optional<Outcome>& outcome, Action action = Action::install, bool keepData = true) {
        model->editConfig([&](InstallConfig& c) {
            c.dir = path("inst");
            c.port = 8470;
            c.action = action;
            c.keepData = keepData;
        });
        // The outcome is in place before the page opens. When a loop calls finish() again the page
        // is already open, so there the view has to follow the new outcome without a change of
        // page.
        model->setOutcome(outcome);
        model->setPage(Page::finish);
        settle();
    }
    // Gives an empty string for a title that is missing or hidden, so comparing it with the
    // expected title also checks that it is shown.
    QString symbolText(const char* name) const {
        auto* label = page()->findChild<SymbolLabel*>(QString::fromLatin1(name));
        return shown(label) ? WizardWindow::symbolText(*label) : QString();
    }
    // Finds hidden labels too; tests use this to read the text of a label that is not shown.
    QLabel* label(const char* name) const { return page()->findChild<QLabel*>(QString::fromLatin1(name)); }
    // Searches for QAbstractButton, so that link buttons are found as well as push buttons. The
    // result is null when no shown button has the text, which one test uses to prove a button
    // absent.
    QAbstractButton* button(const QString& text) const { return shownNamed<QAbstractButton>(page(), text); }
    ReportBox* reportBox() const { return page()->findChild<ReportBox*>(); }
    // Searches inside the report box only, because the page has further widgets of the same kinds,
    // such as the second disclosure for the log.
    template <typename W> W* inBox(const char* name) const {
        return reportBox()->findChild<W*>(QString::fromLatin1(name));
    }
};

TEST_F(FinishPageTest, SuccessShowsTheReadyViewWithWhatThereIs) {
    // An empty setup code or install info means that the run left none, and its part of the page
    // must be hidden.
    struct Case {
        Lang lang;
        std::optional<Outcome> outcome;
        QString setupCode;
        QString installInfo;
        QString title;
        QStringList buttons;
        QString footer;
    };
    // The buttons come with what they act on: "Copy" with the setup code, "Copy the details" and
    // "Show the file" with the install info. With both there are five, with neither two, with the
    // info alone four.
    const QList<Case> cases = {
        {Lang::en,
         Outcome::success(),
         QStringLiteral("HWB5-RT3E"),
         QStringLiteral("Address: http://localhost:8470"),
         QStringLiteral("Orvantic is ready."),
         {QStringLiteral("Copy"), QStringLiteral("Open Orvantic"), QStringLiteral("Copy the details"),
          QStringLiteral("Show the file"), QStringLiteral("Show log")},
         QStringLiteral("Open this wizard again to update or uninstall.")},
        {Lang::tr,
         Outcome::success(),
         QString(),
         QString(),
         QStringLiteral("Orvantic hazır."),
         {QStringLiteral("Orvantic'ı aç"), QStringLiteral("Günlüğü göster")},
         QStringLiteral("Güncellemek ya da kaldırmak için bu sihirbazı yeniden açın.")},
        // No outcome at all reads as a success.
        {Lang::en,
         std::nullopt,
         QString(),
         QStringLiteral("Keys: ~/orvantic/keys"),
         QStringLiteral("Orvantic is ready."),
         {QStringLiteral("Open Orvantic"), QStringLiteral("Copy the details"), QStringLiteral("Show the file"),
          QStringLiteral("Show log")},
         QStringLiteral("Open this wizard again to update or uninstall.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        model->setLang(c.lang);
        // Set even when empty, as the value of the previous case would otherwise remain in the
        // model.
        model->setSetupCode(c.setupCode);
        model->setInstallInfo(c.installInfo);
        finish(c.outcome);
        EXPECT_EQ(symbolText("readyTitle"), c.title);
        EXPECT_EQ(label("address")->text(), QStringLiteral("http://localhost:8470"));
        EXPECT_EQ(shown(label("setupCode")), !c.setupCode.isEmpty());
        // Read whether shown or not: in the second case the hidden label must have lost the code
        // of the first.
        EXPECT_EQ(label("setupCode")->text(), c.setupCode);
        EXPECT_EQ(shown(page()->findChild<QWidget*>(QStringLiteral("installInfoSection"))), !c.installInfo.isEmpty());
        EXPECT_EQ(shownButtons(page()), c.buttons);
        EXPECT_EQ(label("footer")->text(), c.footer);
    }
    // The setup code and install-info texts, in both languages.
    model->setSetupCode(QStringLiteral("HWB5-RT3E"));
    // Changes the language of a page that is already open. The setup code was put back just above,
    // and the install info still stands from the last case, so both sections are visible.
    model->setLang(Lang::tr);
    settle();
    EXPECT_EQ(label("setupCodeIntro")->text(),
              QStringLiteral("İlk açılışta yönetici hesabını oluşturun. Ekran bu kodu soracak:"));
    EXPECT_EQ(label("installInfoIntro")->text(),
              QStringLiteral("Kurulum bilgileri (adres, anahtarların yeri, yedek komutu):"));
    EXPECT_EQ(label("installInfoPath")->text(),
              QStringLiteral("Bu bilgiler şu dosyada da duruyor (yalnız sizin okuyabileceğiniz izinle): ") +
                  InstallInfo::path(path("inst")));
    model->setLang(Lang::en);
    // Back to English on the same page: the sentence changes, the path after it does not.
    settle();
    EXPECT_EQ(label("setupCodeIntro")->text(),
              QStringLiteral("Create the admin account when you first open it. The screen asks for this code:"));
    EXPECT_EQ(label("installInfoPath")->text(),
              QStringLiteral("This is also saved in (readable only by you): ") + InstallInfo::path(path("inst")));
}

TEST_F(FinishPageTest, ReadyButtonsReachTheDesktop) {
    model->setSetupCode(QStringLiteral("HWB5-RT3E"));
    model->setInstallInfo(QStringLiteral("Address: http://localhost:8470"));
    // A plain path in the test's folder, for "Show log" to hand to the desktop.
    model->setLogURL(path("install.log"));
    finish(Outcome::success());
    QTest::mouseClick(button(QStringLiteral("Copy")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("Copy the details")), Qt::LeftButton);
    // The order of the list proves that "Copy" matched its own button and not "Copy the details",
    // which begins with the same word.
    EXPECT_EQ(desktop.copied,
              (QStringList{QStringLiteral("HWB5-RT3E"), QStringLiteral("Address: http://localhost:8470")}));
    QTest::mouseClick(button(QStringLiteral("Open Orvantic")), Qt::LeftButton);
    EXPECT_EQ(desktop.openedUrls, QList<QUrl>{QUrl(QStringLiteral("http://localhost:8470"))});
    QTest::mouseClick(button(QStringLiteral("Show the file")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("Show log")), Qt::LeftButton);
    // Both buttons reveal a file: first the install info in the folder that finish() set, then the
    // log.
    EXPECT_EQ(desktop.revealed, (QStringList{InstallInfo::path(path("inst")), path("install.log")}));
}

TEST_F(FinishPageTest, RemovalViewNeverShowsTheInstallation) {
    struct Case {
        Lang lang;
        bool keepData;
        QString title;
        QString text;
        QString showLog;
    };
    // What becomes of the data picks the sentence: kept data mentions installing again into the
    // same folder, deleted data says what is gone.
    const QList<Case> cases = {
        {Lang::en, true, QStringLiteral("Orvantic has been removed."),
         QStringLiteral(
             "Data and settings are kept: install into the same folder again to pick up where you left off."),
         QStringLiteral("Show log")},
        {Lang::tr, false, QStringLiteral("Orvantic kaldırıldı."),
         QStringLiteral("Veriler, anahtarlar ve klasör silindi."), QStringLiteral("Günlüğü göster")},
        {Lang::tr, true, QStringLiteral("Orvantic kaldırıldı."),
         QStringLiteral("Veriler ve ayarlar duruyor: aynı klasöre yeniden kurarsanız kaldığınız yerden devam eder."),
         QStringLiteral("Günlüğü göster")},
    };
    // Filled in although the action is a removal: the view has to hide them because of the action,
    // not because they are empty.
    model->setSetupCode(QStringLiteral("HWB5-RT3E"));
    model->setInstallInfo(QStringLiteral("Address: http://localhost:8470"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        model->setLang(c.lang);
        finish(Outcome::success(), Action::uninstall, c.keepData);
        EXPECT_EQ(symbolText("removedTitle"), c.title);
        EXPECT_EQ(label("removedText")->text(), c.text);
        // The list is complete, so neither the button that opens the application nor the copy
        // buttons may be left over from the ready view.
        EXPECT_EQ(shownButtons(page()), QStringList{c.showLog});
        EXPECT_FALSE(shown(label("address")));
        EXPECT_FALSE(shown(label("setupCode")));
        EXPECT_FALSE(shown(page()->findChild<QWidget*>(QStringLiteral("installInfoSection"))));
    }
    model->setLogURL(path("install.log"));
    // The last case left the window in Turkish, so the button has to be found by its Turkish text.
    QTest::mouseClick(button(QStringLiteral("Günlüğü göster")), Qt::LeftButton);
    EXPECT_EQ(desktop.revealed, QStringList{path("install.log")});
}

TEST_F(FinishPageTest, FailureViewShowsWhatTheFailureHas) {
    struct Case {
        Lang lang;
        Failure failure;
        bool report;
        QStringList texts;
        QStringList buttons;
    };
    // The address depends on the language and doubles as the text of the link, so it is needed
    // both in the button lists and to find the link.
    const QString email = Report::supportEmail(Lang::en);
    const QString emailTR = Report::supportEmail(Lang::tr);
    // From the barest failure to the fullest. A message alone gives the support link, the log
    // button and the details. A report adds the question, the send button and the preview, and it
    // does so in the second case even without an error code.
    const QList<Case> cases = {
        {Lang::en,
         Failure{QStringLiteral("Docker stopped."), QString(), QString()},
         false,
         {QStringLiteral("It did not complete"), QStringLiteral("Docker stopped."),
          QStringLiteral("If you cannot fix it, copy the log and send it to")},
         {email, QStringLiteral("Show log"), QStringLiteral("Details")}},
        {Lang::tr,
         Failure{QStringLiteral("Docker durdu."), QString(), QString()},
         true,
         {QStringLiteral("İşlem tamamlanamadı"), QStringLiteral("Docker durdu."),
          QStringLiteral("Çözemezseniz günlüğü kopyalayıp gönderin:"), Report::question(Lang::tr)},
         {emailTR, QStringLiteral("Günlüğü göster"), QStringLiteral("Hatayı gönder"),
          QStringLiteral("Gönderilecek içerik"), QStringLiteral("Ayrıntılar")}},
        {Lang::en,
         Failure{QStringLiteral("Port 8470 is in use."), QStringLiteral("Pick another port."),
                 QStringLiteral("OV-1.4.2-L7")},
         true,
         {QStringLiteral("It did not complete"), QStringLiteral("Port 8470 is in use."),
          QStringLiteral("If you cannot fix it, copy the log and send it to"), Report::question(Lang::en)},
         {email, QStringLiteral("Show log"), QStringLiteral("Send error report"), QStringLiteral("What is sent"),
          QStringLiteral("Details")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.message.toStdString());
        model->setLang(c.lang);
        // Cleared explicitly where the case has none, so that the report of an earlier case cannot
        // keep the box on the page.
        model->setReport(c.report ? std::optional(sampleReport()) : std::nullopt);
        finish(Outcome::failed(c.failure));
        for (const QString& text : c.texts)
            EXPECT_TRUE(shownNamed(page(), text)) << text.toStdString();
        // In the order of the page, with the support link first and the details last.
        EXPECT_EQ(shownButtons(page()), c.buttons);
        EXPECT_EQ(shown(reportBox()), c.report);
        // Fix and code have a line each, shown only when the failure brings them; the first two
        // cases have neither.
        EXPECT_EQ(shown(label("failureFix")), !c.failure.fix.isEmpty());
        EXPECT_EQ(shown(label("failureCode")), !c.failure.code.isEmpty());
    }
    // The prefixes are bold, the texts follow them directly; the code is monospaced.
    EXPECT_EQ(label("failureFix")->accessibleName(), QStringLiteral("Fix: Pick another port."));
    // The label holds rich text while its accessible name is plain, so that a screen reader is not
    // given the markup.
    EXPECT_TRUE(label("failureFix")->text().startsWith(QStringLiteral("<b>Fix: </b>Pick another port.")));
    EXPECT_EQ(label("failureCode")->accessibleName(), QStringLiteral("Error code: OV-1.4.2-L7"));
    EXPECT_TRUE(label("failureCode")->text().contains(QStringLiteral("font-family")));
    // Only the prefixes are translated. The fix belongs to the failure and stays as it was given,
    // here in English.
    model->setLang(Lang::tr);
    settle();
    EXPECT_EQ(label("failureFix")->accessibleName(), QStringLiteral("Çözüm: Pick another port."));
    EXPECT_EQ(label("failureCode")->accessibleName(), QStringLiteral("Hata kodu: OV-1.4.2-L7"));

    // The window is in Turkish by now, so the link carries the Turkish address.
    QTest::mouseClick(button(emailTR), Qt::LeftButton);
    // Fatal, since first() on the next line needs an entry.
    ASSERT_EQ(desktop.openedUrls.size(), 1);
    EXPECT_EQ(desktop.openedUrls.first().scheme(), QStringLiteral("mailto"));
}

TEST_F(FinishPageTest, SavedReportShowsWhereItIsAndCanBeRevealed) {
    // Only a path: the test creates no such file, and the page is expected to show what the model
    // names.
    const QString file = path("logs/report-20260101-120000.json");
    for (const auto& [lang, show, prefix] :
         {std::tuple{Lang::en, QStringLiteral("Show report"), QStringLiteral("Report file: ")},
          std::tuple{Lang::tr, QStringLiteral("Raporu göster"), QStringLiteral("Rapor dosyası: ")}}) {
        SCOPED_TRACE(show.toStdString());
        model->setLang(lang);
        model->setReport(sampleReport());
        model->setReportFile(file);
        // The report and its file are already set, so the first sight of the failure view includes
        // the path.
        finish(Outcome::failed(Failure{QStringLiteral("Port 8470 is in use."), QString(), QString()}));
        QAbstractButton* reveal = button(show);
        // Fatal, because the pointer is used directly below.
        ASSERT_NE(reveal, nullptr);
        // Beside the log's button.
        EXPECT_EQ(reveal->y(), button(Lang(lang).t(QStringLiteral("Günlüğü göster"), QStringLiteral("Show log")))->y());
        EXPECT_TRUE(shown(label("reportPath")));
        EXPECT_EQ(label("reportPath")->text(), prefix + file);
        // The list grows with each click; without this the second round would still hold the first
        // round's entry.
        desktop.revealed.clear();
        QTest::mouseClick(reveal, Qt::LeftButton);
        EXPECT_EQ(desktop.revealed, QStringList{file});
    }
    // A report that could not be saved has no place to show.
    model->setReportFile(std::nullopt);
    settle();
    // Asked for in Turkish, the language of the last round. In English the button would be absent
    // for the wrong reason.
    EXPECT_EQ(button(QStringLiteral("Raporu göster")), nullptr);
    EXPECT_FALSE(shown(label("reportPath")));
}

// A log that could not be written to the end is said under whatever the run's outcome shows, in the window's language.
TEST_F(FinishPageTest, ACutLogIsSaidWhateverTheOutcome) {
    // The number of bytes written and the error that stopped the writing. ENOSPC becomes the
    // system's "No space left on device" in the text.
    const ScriptRunner::LogCut full{524288, ENOSPC};
    // An error of 0 means that no write failed: the file was deleted during the run, and the text
    // says so instead of naming an error.
    const ScriptRunner::LogCut removed{1200, 0};
    const struct {
        const char* name;
        Lang lang;
        std::optional<Outcome> outcome;
        std::optional<ScriptRunner::LogCut> cut;
        QString text; // empty: no line
    } cases[] = {
        {"success, volume full", Lang::en, Outcome::success(), full,
         QStringLiteral("The log file is cut after 524288 bytes: No space left on device.")},
        {"failure, file removed", Lang::tr, Outcome::failed(Failure{QStringLiteral("x"), {}, {}}), removed,
         TestSupport::u8("Günlük dosyası 1200 bayttan sonra kesildi: işlem sırasında silindi.")},
        {"success, whole log", Lang::en, Outcome::success(), std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->setLang(c.lang);
        // Set in every case, also to nothing: the last one must lose the line that the two before
        // it showed.
        model->setLogCut(c.cut);
        finish(c.outcome);
        EXPECT_EQ(shown(label("logCut")), !c.text.isEmpty());
        // Without a cut the label is only required to be hidden; its text is left open.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(label("logCut")->text(), c.text);
        }
    }
}

TEST_F(FinishPageTest, SupportLinkFollowsItsSentenceAtTheRowsSpacing) {
    finish(Outcome::failed(Failure{QStringLiteral("Docker stopped."), QString(), QString()}));
    QLabel* help = label("supportHelp");
    QAbstractButton* mail = button(Report::supportEmail(Lang::en));
    ASSERT_TRUE(shown(help));
    ASSERT_NE(mail, nullptr);
    // The distance from the sentence's right edge to the link's left edge. Both are mapped to the
    // page, so the sum holds whatever widgets lie between: a label from 0 with width 300 needs the
    // link at 304.
    EXPECT_EQ(mail->mapTo(page(), QPoint()).x() - help->mapTo(page(), QPoint(help->width(), 0)).x(), 4);
    // The link's text starts at its own edge: the gap the eye sees is the row's.
    EXPECT_LE(mail->sizeHint().width(), mail->fontMetrics().horizontalAdvance(mail->text()) + 4);
}

TEST_F(FinishPageTest, FailurePageOpensAtItsTopWithAScrollBarOnlyWhenItDoesNotFit) {
    model->setReport(sampleReport());
    model->setReportFile(path("report.json"));
    // The log is closed, but report, saved file, fix and code are all there: the fullest failure
    // page that must still fit without scrolling.
    model->setShowDetails(false);
    finish(Outcome::failed(Failure{QStringLiteral("Port 8470 is in use."), QStringLiteral("Pick another port."),
                                   QStringLiteral("OV-1.4.2-L7")}));
    auto* scroll = page()->findChild<QScrollArea*>(QStringLiteral("finishScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    // Everything fits: no scroll bar, the content at its top.
    EXPECT_FALSE(shown(bar));
    // The content sits at 0 when scrolled to the top; scrolling down moves it to a negative
    // position.
    EXPECT_EQ(scroll->widget()->y(), 0);
    EXPECT_LE(scroll->widget()->height(), scroll->viewport()->height());

    // With the log open it does not: the bar shows, at the top.
    model->setShowDetails(true);
    // Fifty lines in an open log make the content taller than the viewport.
    model->setLines(QStringList(50, QStringLiteral("line")));
    settle();
    ASSERT_TRUE(shown(bar));
    // A maximum above 0 means that there is something to scroll to. Without it the value 0 on the
    // next line would say nothing.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    // Scrolled down, then shown again after another run's failure: at its top, bar and content.
    bar->setValue(bar->maximum());
    settle();
    // Goes away and comes back with the outcome unchanged, so a return to the top must come from
    // the page being shown again.
    model->setPage(Page::progress);
    settle();
    model->setPage(Page::finish);
    settle();
    EXPECT_EQ(bar->value(), 0);
    // Checked apart from the bar, as the content has a position of its own that must agree with
    // it.
    EXPECT_EQ(scroll->widget()->y(), 0);
}

TEST_F(FinishPageTest, EveryLinkIsUnderlinedInTheLinkColour) {
    finish(Outcome::failed(Failure{QStringLiteral("Docker stopped."), QString(), QString()}));
    // Brings in the maintenance page, which has a link too. The failure above is there for the
    // support link.
    model->enterMaintenance(ExistingInstall{path("inst"), QStringLiteral("1.2.0"), 8470, 8471, {}, {}});
    settle();
    // Searches the whole view and not page(), so links on pages that are not in front are
    // included.
    const QList<LinkButton*> links = view->findChildren<LinkButton*>();
    // A new link anywhere in the window changes the count and has to be considered here. Fatal, as
    // first() is used below.
    ASSERT_EQ(links.size(), 2); // the support address and the maintenance page's new installation
    for (const LinkButton* link : links) {
        EXPECT_TRUE(link->linkFont().underline()) << link->objectName().toStdString();
        // The link's font may add the underline but must keep the size of the widget's own font.
        EXPECT_EQ(link->linkFont().pixelSize(), link->font().pixelSize());
    }
    // What the link paints: its colour, the palette's link colour made readable, on the page.
    LinkButton* mail = links.first();
    // A fixed text, with the button resized to fit it, makes the picture independent of the
    // language's address and of the layout.
    mail->setText(QStringLiteral("support@example.com"));
    mail->resize(mail->sizeHint());
    const QImage image = mail->grab().toImage();
    const QColor link = Theme::color(Theme::Tone::link, mail->palette());
    // One pixel of exactly the link colour is enough. The edges of letters are blended with the
    // background, so most pixels of the text may differ from it.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixelColor(x, y) == link;
    EXPECT_TRUE(drawn);
}

TEST_F(FinishPageTest, ReportBoxWhileSendingSentAndFailed) {
    // The three values the model keeps about sending, and how the box must look for them.
    struct Case {
        bool sending;
        bool sent;
        std::optional<QString> result;
        bool fieldEnabled;
        bool spinner;
        QColor resultColor; // invalid: no result line
    };
    model->setReport(sampleReport());
    finish(Outcome::failed(Failure{QStringLiteral("Port 8470 is in use."), QString(), QStringLiteral("OV-1")}));
    // Both colours come from the box's own palette, so the test holds in a light and in a dark
    // setting.
    const QColor primary = reportBox()->palette().color(QPalette::WindowText);
    const QColor red = Theme::color(Theme::Tone::red, reportBox()->palette());
    // In the order a user could meet them. Field and button are enabled only when the report is
    // neither being sent nor already sent. The fifth case is a second try: the old error stays in
    // red beside the spinner until a new result replaces it.
    const QList<Case> cases = {
        {false, false, std::nullopt, true, false, QColor()},
        {true, false, std::nullopt, false, true, QColor()},
        {false, true, QStringLiteral("Your report number: R-17"), false, false, primary},
        {false, false, QStringLiteral("The report could not be sent."), true, false, red},
        {true, false, QStringLiteral("The report could not be sent."), false, true, red},
        {false, true, QStringLiteral("Your report number: R-18"), false, false, primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.value_or(QStringLiteral("no result")).toStdString());
        model->setReportSending(c.sending);
        model->setReportSent(c.sent);
        model->setReportResult(c.result);
        // Only the state after all three changes is compared, not the steps between them.
        settle();
        EXPECT_EQ(inBox<QLineEdit>("reportEmail")->isEnabled(), c.fieldEnabled);
        // Stays disabled after a success, so the same report cannot be sent twice from the box.
        EXPECT_EQ(inBox<QPushButton>("sendReport")->isEnabled(), c.fieldEnabled);
        EXPECT_EQ(shown(inBox<QWidget>("reportSpinner")), c.spinner);
        QLabel* result = inBox<QLabel>("reportResult");
        EXPECT_EQ(shown(result), c.result.has_value());
        if (c.result) {
            EXPECT_EQ(result->text(), *c.result);
            // Reads the colour through the label's foreground role, the one it draws its text
            // with, whichever role that is.
            EXPECT_EQ(result->palette().color(result->foregroundRole()), c.resultColor);
        }
    }
}

TEST_F(FinishPageTest, ReportBoxSendsWhatTheUserTypedAndShowsIt) {
    model->setReport(sampleReport());
    finish(Outcome::failed(Failure{QStringLiteral("Port 8470 is in use."), QString(), QStringLiteral("OV-1")}));
    auto* email = inBox<QLineEdit>("reportEmail");
    EXPECT_EQ(email->placeholderText(), QStringLiteral("E-mail (optional)"));
    EXPECT_EQ(email->accessibleName(), QStringLiteral("E-mail (optional)"));
    // Typed as key events, as a user would. The model must have the address straight away, without
    // a settle().
    QTest::keyClicks(email, QStringLiteral("me@example.com"));
    EXPECT_EQ(model->reportEmail(), QStringLiteral("me@example.com"));

    // The preview starts closed and shows the JSON that is sent, with the address typed.
    auto* preview = inBox<Disclosure>("reportPreview");
    EXPECT_FALSE(preview->isExpanded());
    QTest::mouseClick(header(preview), Qt::LeftButton);
    EXPECT_TRUE(preview->isExpanded());
    auto* json = inBox<TextPane>("reportJSON");
    EXPECT_TRUE(shown(json));
    // The pane must equal the model's JSON exactly, so that the user sees what is sent.
    EXPECT_EQ(WizardWindow::paneText(*json), model->reportJSON());
    EXPECT_TRUE(WizardWindow::paneText(*json).contains(QStringLiteral("me@example.com")));
    QTest::keyClick(email, Qt::Key_Backspace);
    settle();
    // The box keeps the preview open through its syncs, and its text follows the address.
    EXPECT_TRUE(preview->isExpanded());
    EXPECT_EQ(WizardWindow::paneText(*json), Report::json(sampleReport(), QStringLiteral("me@example.co")));

    // Sending to the closed local endpoint of the tests fails: red text, field and button enabled again.
    QTest::mouseClick(inBox<QPushButton>("sendReport"), Qt::LeftButton);
    // True right after the click, before a reply can have arrived.
    EXPECT_TRUE(model->reportSending());
    EXPECT_FALSE(email->isEnabled());
    // Waits for the result and not for a fixed time; sending ends with a result also when it
    // fails.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return model->reportResult().has_value(); }));
    settle();
    // After a failure the address can be corrected and the report sent again.
    EXPECT_TRUE(email->isEnabled());
    EXPECT_EQ(inBox<QLabel>("reportResult")->text(), *model->reportResult());

    // Another report closes the preview again.
    model->setReport(sampleReport(QStringLiteral("OV-2")));
    settle();
    // The new report differs from the old one only in its code, and that is enough for the box to
    // treat it as another.
    EXPECT_FALSE(preview->isExpanded());
}

TEST_F(FinishPageTest, DetailsStayOpenFromTheProgressPageToTheFinishPage) {
    // The empty line in the middle must survive: it shows up as the double line break in the text
    // compared below.
    model->setLines({QStringLiteral("==> [1] Checks"), QString(), QStringLiteral("ERROR: boom")});
    model->setPage(Page::progress);
    settle();
    // page() is the progress page here. The finish page has a disclosure with the same name, so
    // the later lookups find another widget.
    QTest::mouseClick(header(page()->findChild<Disclosure*>(QStringLiteral("details"))), Qt::LeftButton);
    // The open state is kept in the model, which is how it passes from one page to the other.
    EXPECT_TRUE(model->showDetails());

    finish(Outcome::failed(Failure{QStringLiteral("boom"), QString(), QString()}));
    auto* details = page()->findChild<Disclosure*>(QStringLiteral("details"));
    EXPECT_TRUE(details->isExpanded());
    auto* log = page()->findChild<LogView*>(QStringLiteral("log"));
    EXPECT_TRUE(shown(log));
    EXPECT_EQ(WizardWindow::logText(*log), QStringLiteral("==> [1] Checks\n\nERROR: boom"));
    // The log must keep a usable height next to the failure's other content.
    EXPECT_GE(log->height(), 160);

    // The same way back: closed on the finish page, the details must be closed on the progress
    // page too.
    QTest::mouseClick(header(details), Qt::LeftButton);
    EXPECT_FALSE(model->showDetails());
    model->setPage(Page::progress);
    settle();
    EXPECT_FALSE(page()->findChild<Disclosure*>(QStringLiteral("details"))->isExpanded());
}

TEST_F(FinishPageTest, TabFollowsTheReadingOrder) {
    model->setReport(sampleReport());
    finish(Outcome::failed(Failure{QStringLiteral("boom"), QString(), QStringLiteral("OV-1")}));
    // Opens the preview, since its text pane can only be reached by Tab while it is shown.
    QTest::mouseClick(header(inBox<Disclosure>("reportPreview")), Qt::LeftButton);
    view->activateWindow();
    QWidget* first = button(Report::supportEmail(Lang::en));
    first->setFocus(Qt::TabFocusReason);
    // One round of the page's focus chain, from the support link.
    QStringList order;
    QWidget* w = first;
    // Qt's focus chain is a ring through all widgets of the window, so the walk comes back to its
    // start and ends. It begins with a widget of the page, which is therefore recorded first.
    do {
        // The ring also holds hidden widgets, labels and the window's own buttons; only what Tab
        // can reach on this page counts.
        if (shown(w) && (w->focusPolicy() & Qt::TabFocus) && page()->isAncestorOf(w))
            order << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        w = w->nextInFocusChain();
    } while (w != first);
    // The name "disclosure" stands for two headers: the preview's, followed by its open text pane,
    // and at the end that of the details, which are closed.
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("mailSupport"), QStringLiteral("showLog"), QStringLiteral("reportEmail"),
                           QStringLiteral("sendReport"), QStringLiteral("disclosure"), QStringLiteral("paneText"),
                           QStringLiteral("disclosure")}));
}

TEST_F(FinishPageTest, ReportBoxIsBusyWhileTheReportIsBuilt) {
    // Busy without a report: the failure is already known while its report is still being put
    // together.
    model->setBusy(true);
    finish(Outcome::failed(Failure{QStringLiteral("Port 8470 is in use."), QString(), QString()}));
    // The box shows although there is no report yet. Without busy, such a failure has no box, as
    // the first case of the failure view shows.
    ASSERT_TRUE(shown(reportBox()));
    EXPECT_TRUE(shown(inBox<QWidget>("reportSpinner")));
    EXPECT_FALSE(inBox<QPushButton>("sendReport")->isEnabled());
    // The user cannot leave through the forward button before the report is there.
    EXPECT_FALSE(WizardWindow::forwardButton(*view)->isEnabled());

    // The report comes before the end of busy. The other way round there would be a moment with
    // neither, in which the box has no reason to be shown.
    model->setReport(sampleReport());
    model->setBusy(false);
    settle();
    EXPECT_FALSE(shown(inBox<QWidget>("reportSpinner")));
    EXPECT_TRUE(inBox<QPushButton>("sendReport")->isEnabled());
    EXPECT_TRUE(WizardWindow::forwardButton(*view)->isEnabled());
}
