// The checks page: its rows and Docker buttons by the model's state, in both languages.
#include "Environment/DockerLocator.h"
#include "ViewTestSupport.h"
#include "Views/CheckRow.h"

using namespace ViewTest;
using Page = WizardModel::Page;
using State = CheckRow::State;
using DockerState = Checks::DockerState;

// Brings the wizard window to its checks page and reads back what the rows and the Docker buttons
// show. Some tests let the model run its own check against the fake Docker command and count its
// "info" calls. Others write a state straight into the model with setDocker, setChecking or
// setFreeDiskGB, after openOnChecks has waited for the first check, whose late result could
// otherwise replace that state. settle() stands between such a change and the reading of the
// widgets. Rows are found by object name, buttons by the text they show, so a button must be asked
// for in the window's current language.
class ChecksPageTest : public Window {
protected:
    // The variable belongs to the whole process, and a failed ASSERT leaves a test body early.
    // Clearing it here, and not at the end of the test that sets it, keeps a pretended macOS
    // version out of the tests that follow.
    void TearDown() override {
        qunsetenv("ORVANTIC_MACOS_VERSION");
        Window::TearDown();
    }
    // The window on the checks page, once the check its first visit started has ended.
    void openOnChecks(Lang lang = Lang::en) {
        // The view goes first, as it shows the model and must not outlive it. Both are dropped so
        // that openPlain starts with a new model: the macOS test calls this helper several times
        // and needs the version read again each time.
        view.reset();
        model.reset();
        openPlain(lang);
        model->setPage(Page::checks);
        // Both halves are needed: docker() is empty until there is a first result, and checking()
        // tells whether a run is still going on. A fatal assertion needs a function that returns
        // void, which is why this helper hands nothing back.
        ASSERT_TRUE(TestSupport::waitUntil([this] { return model->docker() && !model->checking(); }));
        settle();
    }
    // Searches the current page on each call, so it stays right after openOnChecks has made a new
    // window. findChild also returns hidden rows: a row that is found may still be invisible,
    // which is what shown() is for.
    CheckRow* row(const char* name) const { return page()->findChild<CheckRow*>(QString::fromLatin1(name)); }
    // Dereferences the row without a test, as detail() does, so the name must be that of a row the
    // page has.
    QString title(const char* name) const { return WizardWindow::checkTitle(*row(name)); }
    QString detail(const char* name) const { return WizardWindow::checkDetail(*row(name)); }
    QWidget* buttonRow() const { return page()->findChild<QWidget*>(QStringLiteral("dockerButtons")); }
    // Considers shown buttons only, so a test that clicks the result must first bring the model
    // into a state that shows that button.
    QPushButton* button(const QString& text) const { return shownNamed<QPushButton>(page(), text); }
};

TEST_F(ChecksPageTest, FirstVisitChecksAndComingBackAfterAPassDoesNot) {
    openPlain();
    // Entering the page starts the check. The expectations below follow without a waitUntil or
    // settle, so that they see the page before the result has come in.
    model->setPage(Page::checks);
    // Before the first result: the spinner, "Checking…", no buttons, no resources or disk rows.
    EXPECT_TRUE(model->checking());
    EXPECT_EQ(row("dockerRow")->state(), State::busy);
    EXPECT_EQ(detail("dockerRow"), QStringLiteral("Checking…"));
    EXPECT_TRUE(shownButtons(buttonRow()).isEmpty());
    EXPECT_FALSE(shown(row("resourcesRow")));

    ASSERT_TRUE(TestSupport::waitUntil([this] { return !model->checking(); }));
    settle();
    EXPECT_EQ(row("dockerRow")->state(), State::ok);
    EXPECT_EQ(detail("dockerRow"), QStringLiteral("Docker 28.5.1, Compose 2.40.0"));
    EXPECT_EQ(title("resourcesRow"), QStringLiteral("Resources: 8 CPUs, 16.0 GB RAM"));
    EXPECT_EQ(detail("resourcesRow"), QStringLiteral("Profile: Medium — up to 5,000 VUs, ~25,000 requests/s."));
    EXPECT_TRUE(shown(row("diskRow")));
    EXPECT_TRUE(shownButtons(buttonRow()).isEmpty());
    EXPECT_TRUE(WizardWindow::forwardButton(*view)->isEnabled());
    // One check makes one "info" call. The count is what shows below that coming back started no
    // second check, even one that had already ended.
    EXPECT_EQ(FakeDockerCommand::instance().calls(QStringLiteral("info")), 1);

    // Leaves by the forward button's way and comes back from the page after. The test of the
    // failing check goes the other way, back and then next, so both ways into the page are
    // covered.
    model->next();
    model->back();
    EXPECT_EQ(model->page(), Page::checks);
    EXPECT_FALSE(model->checking());
    EXPECT_EQ(FakeDockerCommand::instance().calls(QStringLiteral("info")), 1);
}

TEST_F(ChecksPageTest, ComingBackAfterAFailingCheckChecksAgain) {
    // Must come before openOnChecks, because the check starts as soon as the page is entered.
    FakeDockerCommand::instance().setRunning(false);
    openOnChecks();
    EXPECT_EQ(model->docker()->kind, DockerState::Kind::notRunning);
    EXPECT_EQ(row("dockerRow")->state(), State::fail);
    model->back();
    model->next();
    EXPECT_TRUE(model->checking());
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !model->checking(); }));
    // One call from the first visit and one from the return.
    EXPECT_EQ(FakeDockerCommand::instance().calls(QStringLiteral("info")), 2);
}

TEST_F(ChecksPageTest, DockerRowAndButtonsFollowTheDockerState) {
    // 17179869184 bytes are 16 × 1024³. Docker 27.0.3 differs from the 28.5.1 that the fake
    // command reports, so this version in the row can only come from the state set by hand.
    const DockerState running =
        DockerState::running(DockerInfo{8, 17179869184LL, QStringLiteral("27.0.3"), QStringLiteral("2.40.0")});
    const QString missingEN = QStringLiteral("Not installed. The button below can install it (it asks first); or "
                                             "install and start it yourself and press Retry.");
    const QString missingTR = QStringLiteral("Kurulu değil. Aşağıdaki düğme kurabilir (önce sorar); ya da kendiniz "
                                             "kurup açın ve Yeniden dene'ye basın.");
    const QString stoppedEN = QStringLiteral("Installed but not running. The button below starts it and waits until "
                                             "it is ready; or start it yourself and press Retry when the whale icon "
                                             "settles.");
    const QString stoppedTR = QStringLiteral("Kurulu ama çalışmıyor. Aşağıdaki düğme başlatıp hazır olmasını bekler; "
                                             "ya da kendiniz açın, balina simgesi durunca Yeniden dene'ye basın.");
    // One state of the model and what the page must show for it. An empty docker stands for no
    // result yet; an empty buttons list means that none may be shown.
    struct Case {
        Lang lang;
        std::optional<DockerState> docker;
        bool checking;
        State state;
        QString detail;
        QStringList buttons;
        bool retryEnabled;
    };
    // The Docker state picks the text and the buttons, checking picks the spinner and whether
    // Retry can be pressed. The fourth case shows the two apart: while a new check runs after "not
    // running", the row is busy but keeps the stopped text and both buttons, with Retry disabled.
    const QList<Case> cases = {
        {Lang::en,
         DockerState::missing(),
         false,
         State::fail,
         missingEN,
         {QStringLiteral("Install Docker for me"), QStringLiteral("Open the download page"), QStringLiteral("Retry")},
         true},
        {Lang::tr,
         DockerState::missing(),
         false,
         State::fail,
         missingTR,
         {QStringLiteral("Docker'ı benim için kur"), QStringLiteral("İndirme sayfasını aç"),
          QStringLiteral("Yeniden dene")},
         true},
        {Lang::en,
         DockerState::notRunning(QStringLiteral("daemon down")),
         false,
         State::fail,
         stoppedEN,
         {QStringLiteral("Start Docker"), QStringLiteral("Retry")},
         true},
        {Lang::tr,
         DockerState::notRunning(QStringLiteral("daemon down")),
         true,
         State::busy,
         stoppedTR,
         {QStringLiteral("Docker'ı başlat"), QStringLiteral("Yeniden dene")},
         false},
        {Lang::en, running, false, State::ok, QStringLiteral("Docker 27.0.3, Compose 2.40.0"), {}, true},
        {Lang::tr, std::nullopt, true, State::busy, QStringLiteral("Denetleniyor…"), {}, false},
    };
    openOnChecks();
    // The cases share one window, so each also tests the change from the one before: going from
    // the fourth to the fifth, the buttons have to disappear again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail.toStdString());
        model->setLang(c.lang);
        model->setDocker(c.docker);
        model->setChecking(c.checking);
        settle();
        EXPECT_EQ(title("dockerRow"), QStringLiteral("Docker Desktop"));
        EXPECT_EQ(row("dockerRow")->state(), c.state);
        EXPECT_EQ(detail("dockerRow"), c.detail);
        // Compares whole lists, so an extra button or a different order fails as well as a missing
        // one.
        EXPECT_EQ(shownButtons(buttonRow()), c.buttons);
        // Found by object name, as its text changes with the language. Where no button is shown,
        // as in the last two cases, retryEnabled is not compared.
        if (QPushButton* retry = page()->findChild<QPushButton*>(QStringLiteral("retry")); shown(retry)) {
            EXPECT_EQ(retry->isEnabled(), c.retryEnabled);
        }
    }
}

// Docker runs but without the Compose the payload's script needs (its lib/requirements.sh says which): the Docker
// row warns and says what to do, in the page's language; nothing else changes, the forward button stays enabled.
TEST_F(ChecksPageTest, ComposeMissingOrTooOldWarnsOnTheDockerRowWithoutBlocking) {
    // The minimum is inclusive: with 2.30 named, 2.29.9 warns and 2.30.0 passes. With Compose
    // broken, the text leaves out its version and ends the Docker part after 28.5.1. With no
    // minimum named, a missing Compose still warns, but without a number.
    const struct {
        const char* name;
        Lang lang;
        const char* minimum; // the payload's COMPOSE_MINIMUM; "" for no requirements file
        // Environment variables for the fake Docker command, name to value, set for this case
        // alone.
        QMap<QString, QString> docker;
        State state;
        QString detail;
    } cases[] = {
        {"too old",
         Lang::en,
         "2.30",
         {{QStringLiteral("FAKE_DOCKER_COMPOSE_VERSION"), QStringLiteral("2.29.9")}},
         State::warn,
         QStringLiteral("Docker 28.5.1, Compose 2.29.9. Docker Compose 2.30 or later is needed; update Docker "
                        "Desktop.")},
        {"missing, Turkish",
         Lang::tr,
         "2.30",
         {{QStringLiteral("FAKE_DOCKER_COMPOSE"), QStringLiteral("broken")}},
         State::warn,
         QStringLiteral("Docker 28.5.1. Docker Compose 2.30 ya da yenisi gerekir; Docker Desktop'u güncelleyin.")},
        {"missing, no minimum named",
         Lang::en,
         "",
         {{QStringLiteral("FAKE_DOCKER_COMPOSE"), QStringLiteral("broken")}},
         State::warn,
         QStringLiteral("Docker 28.5.1. Docker Compose is needed; update Docker Desktop.")},
        {"the minimum itself",
         Lang::en,
         "2.30",
         {{QStringLiteral("FAKE_DOCKER_COMPOSE_VERSION"), QStringLiteral("2.30.0")}},
         State::ok,
         QStringLiteral("Docker 28.5.1, Compose 2.30.0")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window opens, since the check that reads them starts with setPage.
        for (auto it = c.docker.begin(); it != c.docker.end(); ++it)
            qputenv(qPrintable(it.key()), it.value().toUtf8());
        // A folder of its own for each case, payload1 to payload4. The third case must find no
        // requirements file, and in a shared folder it would find the one the second case wrote.
        const QString payload = ModelTest::makePayload(path(QStringLiteral("payload%1").arg(++n)), "exit 0\n");
        // Tests the first character: for "" that is the terminating zero, so no file is written.
        if (*c.minimum)
            TestSupport::writeFile(payload + QStringLiteral("/lib/requirements.sh"),
                                   QByteArray("COMPOSE_MINIMUM=") + c.minimum + "\n");
        view.reset();
        model.reset();
        open(payload, c.lang);
        model->setPage(Page::checks);
        // The outcome is kept and asserted only after the variables are removed. An ASSERT here
        // would leave the test at once on a timeout, with the broken Compose still set for later
        // tests.
        const bool checked = TestSupport::waitUntil([this] { return model->docker() && !model->checking(); });
        for (auto it = c.docker.begin(); it != c.docker.end(); ++it)
            qunsetenv(qPrintable(it.key()));
        ASSERT_TRUE(checked);
        settle();
        EXPECT_EQ(title("dockerRow"), QStringLiteral("Docker Desktop"));
        EXPECT_EQ(row("dockerRow")->state(), c.state);
        EXPECT_EQ(detail("dockerRow"), c.detail);
        // The warning stays on its own row: resources are shown as after a pass, no Docker button
        // appears, and the user can go on.
        EXPECT_TRUE(shown(row("resourcesRow")));
        EXPECT_TRUE(shownButtons(buttonRow()).isEmpty());
        EXPECT_TRUE(WizardWindow::forwardButton(*view)->isEnabled());
    }
}

TEST_F(ChecksPageTest, ButtonsCallTheModel) {
    openOnChecks();
    // The fake Docker is running, which shows no buttons. The missing state is set by hand because
    // it shows all three that are clicked here.
    model->setDocker(DockerState::missing());
    settle();
    QTest::mouseClick(button(QStringLiteral("Open the download page")), Qt::LeftButton);
    // The test's desktop records the addresses it is asked to open, so the click can be checked by
    // its list.
    EXPECT_EQ(desktop.openedUrls, QList<QUrl>{DockerLocator::downloadPage()});
    QTest::mouseClick(button(QStringLiteral("Install Docker for me")), Qt::LeftButton);
    // Fatal, as first() below needs an entry. The answer "Cancel" also matters for the next step:
    // an installation under way would disable Retry.
    ASSERT_EQ(desktop.questions.size(), 1); // answered "Cancel"
    EXPECT_EQ(desktop.questions.first().message, QStringLiteral("Docker is not installed. May I install it for you?"));
    QTest::mouseClick(button(QStringLiteral("Retry")), Qt::LeftButton);
    EXPECT_TRUE(model->checking());
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !model->checking(); }));
    // One call from openOnChecks and one from Retry; the state set by hand adds none.
    EXPECT_EQ(FakeDockerCommand::instance().calls(QStringLiteral("info")), 2);
}

TEST_F(ChecksPageTest, WhileDockerIsBusyEveryButtonWaits) {
    openOnChecks();
    model->setDocker(DockerState::missing());
    model->setDockerBusy(QStringLiteral("Installing Docker Desktop (see the Terminal window)…"));
    settle();
    auto* busyText = page()->findChild<QLabel*>(QStringLiteral("busyText"));
    EXPECT_TRUE(shown(busyText));
    EXPECT_EQ(busyText->text(), QStringLiteral("Installing Docker Desktop (see the Terminal window)…"));
    // findChildren returns hidden buttons too, so a button that the missing state does not show
    // must be disabled as well.
    const QList<QPushButton*> buttons = buttonRow()->findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The click reaches a disabled button and must have no effect, which the empty list confirms.
    QTest::mouseClick(button(QStringLiteral("Open the download page")), Qt::LeftButton);
    EXPECT_TRUE(desktop.openedUrls.isEmpty());

    model->setDockerBusy(std::nullopt);
    settle();
    // Asks the same label as before: it is hidden when the work ends, not deleted.
    EXPECT_FALSE(shown(busyText));
    EXPECT_TRUE(button(QStringLiteral("Open the download page"))->isEnabled());
}

TEST_F(ChecksPageTest, MacOSBelow14FailsAndKeepsRetryEvenWithDockerRunning) {
    struct Case {
        Lang lang;
        QString required;
        QString retry;
    };
    for (const Case& c :
         {Case{Lang::en, QStringLiteral("macOS 14 (Sonoma) or later is required."), QStringLiteral("Retry")},
          Case{Lang::tr, QStringLiteral("macOS 14 (Sonoma) ya da yenisi gerekir."), QStringLiteral("Yeniden dene")}}) {
        // Set before openOnChecks, which makes the model. In the second round it also replaces the
        // 14.5 left by the first.
        qputenv("ORVANTIC_MACOS_VERSION", "13.6.9");
        openOnChecks(c.lang);
        // Docker is fine here, so the failed row, the Retry button and the disabled forward button
        // follow from the macOS version alone.
        EXPECT_TRUE(model->docker()->isRunning());
        EXPECT_EQ(row("macOSRow")->state(), State::fail);
        EXPECT_EQ(title("macOSRow"), QStringLiteral("macOS 13.6.9"));
        EXPECT_EQ(detail("macOSRow"), c.required);
        EXPECT_EQ(shownButtons(buttonRow()), QStringList{c.retry});
        EXPECT_FALSE(WizardWindow::forwardButton(*view)->isEnabled());

        // The model reads the version once, when it is made: a change later is not seen until the next start.
        qputenv("ORVANTIC_MACOS_VERSION", "14.5");
        // A change the page follows without a new model, so that the title is read after an update
        // and not merely left from before.
        model->setChecking(true);
        settle();
        EXPECT_EQ(title("macOSRow"), QStringLiteral("macOS 13.6.9"));
        model->setChecking(false);
        // Makes a new model, which now reads 14.5.
        openOnChecks(c.lang);
        EXPECT_EQ(row("macOSRow")->state(), State::ok);
        EXPECT_EQ(title("macOSRow"), QStringLiteral("macOS 14.5"));
        // A row that passes has nothing to explain, so its detail label is hidden.
        EXPECT_FALSE(shown(row("macOSRow")->findChild<QLabel*>(QStringLiteral("detail"))));
    }
}

TEST_F(ChecksPageTest, ResourcesProcessorAndDisk) {
    struct Case {
        Lang lang;
        qint64 cpus;
        qint64 memBytes;
        double freeGB;
        QString resources;
        State resourcesState;
        QString profile;
        State diskState;
        QString disk;
    };
    // Memory is counted in units of 1024³ bytes: 8268193792 gives 7.7. Disk space is rounded for
    // display but judged unrounded: 19.6 reads "20 GB free" and still warns, while 20.0 passes.
    // Turkish groups thousands with a point, as in 10.000, yet memory keeps its decimal point in
    // both languages.
    const QList<Case> cases = {
        {Lang::en, 1, 2147483648LL, 20.0, QStringLiteral("Resources: 1 CPUs, 2.0 GB RAM"), State::warn,
         QStringLiteral("The smallest profile (Trial) needs at least 2 CPUs and 4 GB: Docker Desktop → Settings → "
                        "Resources."),
         State::ok, QStringLiteral("20 GB free")},
        {Lang::en, 6, 8268193792LL, 19.6, QStringLiteral("Resources: 6 CPUs, 7.7 GB RAM"), State::ok,
         QStringLiteral("Profile: Small team — up to 2,000 VUs, ~10,000 requests/s."), State::warn,
         QStringLiteral("20 GB free — under 20 GB; results take space over time.")},
        {Lang::tr, 1, 2147483648LL, 244.6, QStringLiteral("Kaynaklar: 1 CPU, 2.0 GB RAM"), State::warn,
         QStringLiteral("En küçük profil (Deneme) için en az 2 CPU ve 4 GB gerekir: Docker Desktop → Settings → "
                        "Resources."),
         State::ok, QStringLiteral("245 GB boş")},
        {Lang::tr, 16, 34359738368LL, 12.2, QStringLiteral("Kaynaklar: 16 CPU, 32.0 GB RAM"), State::ok,
         QStringLiteral("Profil: Büyük — 10.000 VU'ya kadar, ~50.000 istek/sn."), State::warn,
         QStringLiteral("12 GB boş — 20 GB'dan az; sonuçlar zamanla yer kaplar.")},
    };
    openOnChecks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources.toStdString());
        model->setLang(c.lang);
        // The empty last value is the Compose version, which none of the rows read below shows.
        model->setDocker(DockerState::running(DockerInfo{c.cpus, c.memBytes, QStringLiteral("28.5.1"), {}}));
        model->setFreeDiskGB(c.freeGB);
        settle();
        EXPECT_EQ(title("resourcesRow"), c.resources);
        EXPECT_EQ(row("resourcesRow")->state(), c.resourcesState);
        EXPECT_EQ(detail("resourcesRow"), c.profile);
        EXPECT_EQ(title("diskRow"), QStringLiteral("Disk"));
        EXPECT_EQ(row("diskRow")->state(), c.diskState);
        EXPECT_EQ(detail("diskRow"), c.disk);
        // t() takes the Turkish text first, then the English.
        EXPECT_EQ(title("processorRow"), c.lang.t(QStringLiteral("İşlemci"), QStringLiteral("Processor")));
        // Depends on the machine the test runs on, so the expected text is chosen by the model's
        // answer, and that answer is then held against Platform.
        EXPECT_EQ(detail("processorRow"),
                  model->appleSilicon() ? QStringLiteral("Apple silicon") : QStringLiteral("Intel"));
        EXPECT_EQ(model->appleSilicon(), Platform::appleSilicon());
    }
    // Docker not running hides the resources row; an unmeasured disk hides the disk row.
    model->setDocker(DockerState::notRunning(QString()));
    model->setFreeDiskGB(std::nullopt);
    settle();
    EXPECT_FALSE(shown(row("resourcesRow")));
    EXPECT_FALSE(shown(row("diskRow")));
}
