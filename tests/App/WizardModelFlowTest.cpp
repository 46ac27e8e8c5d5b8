// The wizard's page flows, titles and labels, per-page validation, maintenance mode and the language rule.
#include "Environment/Checks.h"
#include "ModelTestSupport.h"

#include <QHostAddress>
#include <QMetaEnum>
#include <QTcpServer>

#include <tuple>

using ModelTest::Fixture;
using Page = WizardModel::Page;

namespace {

// One row of the walk. The texts are UTF-8 literals, so they are compared through fromUtf8, and
// canGoBack tells whether the page offers the way back. Rows have to stand in the order the wizard
// shows its pages, as each one is held against the page that is open at that moment.
struct PageTexts {
    Page page;
    const char* titleTR;
    const char* titleEN;
    const char* labelTR;
    const char* labelEN;
    bool canGoBack;
};

// Reads the page's title and forward label in both languages, leaving the model in English.
void expectTexts(WizardModel& model, const PageTexts& want) {
    SCOPED_TRACE(QMetaEnum::fromType<Page>().valueToKey(int(want.page)));
    // A failed ASSERT returns from this helper and not from the test that called it, so the caller
    // goes on with its next step.
    ASSERT_EQ(model.page(), want.page);
    model.setLang(Lang::tr);
    EXPECT_EQ(model.title(model.page()), QString::fromUtf8(want.titleTR));
    EXPECT_EQ(model.nextLabel(), QString::fromUtf8(want.labelTR));
    model.setLang(Lang::en);
    EXPECT_EQ(model.title(model.page()), QString::fromUtf8(want.titleEN));
    EXPECT_EQ(model.nextLabel(), QString::fromUtf8(want.labelEN));
    EXPECT_EQ(model.canGoBack(), want.canGoBack);
    // The index and the open page have to agree: looking up the index in the page list must give
    // the same page.
    EXPECT_EQ(model.pages().at(model.index()), want.page);
}

// Not checking is not enough by itself, as it also fits a model whose checks were not started. A
// Docker result has to be there too.
bool checksDone(WizardModel& model) {
    return !model.checking() && model.docker().has_value();
}

} // namespace

class WizardModelFlow : public Fixture {};

TEST_F(WizardModelFlow, FreshInstallWalksEveryPageToFinish) {
    // The script uses relative paths, so deploy/docker/.env lands in the installation folder
    // because the script runs with that folder as its working directory.
    const QString payload =
        ModelTest::makePayload(path("payload"), "echo '==> [1/1] Working'\n"
                                                "mkdir -p deploy/docker\n"
                                                "echo ORVANTIC_SECRET_KEY=k > deploy/docker/.env\n");
    auto model = makeModel(payload);
    // Eight pages are in the table below; the ninth is the finish page, which is checked after the
    // loop.
    EXPECT_EQ(model->pages().size(), 9);
    EXPECT_EQ(model->index(), 0);
    EXPECT_FALSE(model->existing());
    EXPECT_EQ(model->version(), QStringLiteral("1.4.2"));
    EXPECT_EQ(model->license(), QStringLiteral("Türkçe lisans\n---\nEnglish licence\n"));
    EXPECT_EQ(model->config().dir, TestSupport::home() + QStringLiteral("/orvantic"));

    // The finish page is left out on purpose: going forward from it closes the app, while each row
    // here stands for a page that leads to another one.
    const PageTexts flow[] = {
        {Page::welcome, "Hoş geldiniz", "Welcome", "İleri", "Continue", false},
        {Page::checks, "Ön kontroller", "Checks", "İleri", "Continue", true},
        {Page::license, "Lisans", "Licence", "Kabul ediyorum", "I agree", true},
        {Page::folder, "Klasör", "Folder", "İleri", "Continue", true},
        {Page::settings, "Ayarlar", "Settings", "İleri", "Continue", true},
        {Page::admin, "İlk yönetici", "First admin", "İleri", "Continue", true},
        {Page::summary, "Kurulacaklar", "Summary", "Kur", "Install", true},
        {Page::progress, "Kurulum", "Installing", "İleri", "Continue", false},
    };
    // One walk: a step that fails ends it, as the steps after it build on it.
    for (const PageTexts& step : flow) {
        SCOPED_TRACE(step.titleEN);
        expectTexts(*model, step);
        // Does on each page what a user must do before going on. Pages under default need no
        // input, so the model's initial values have to pass there.
        switch (step.page) {
        case Page::checks:
            EXPECT_FALSE(model->canGoNext()); // before the first check
            model->runChecks();
            // The checks answer later, not within runChecks(), so the gate is read again once a
            // result has arrived.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return checksDone(*model); }));
            EXPECT_TRUE(model->canGoNext());
            break;
        case Page::license:
            EXPECT_FALSE(model->canGoNext());
            model->setAccepted(true);
            EXPECT_TRUE(model->canGoNext());
            break;
        case Page::folder:
            // Replaces the default folder under the home folder, so the run that the summary page
            // starts writes into this test's own folder.
            model->editConfig([&](InstallConfig& c) { c.dir = path("install"); });
            break;
        case Page::settings:
            // The settings page stops on a busy port, so the default ports would make the test
            // depend on what else runs on the machine. The tie fills both ports from one pair.
            model->editConfig([](InstallConfig& c) { std::tie(c.port, c.grpcPort) = TestSupport::freePorts(); });
            break;
        case Page::progress:
            EXPECT_FALSE(model->canGoNext());
            // The progress page is left by the run itself. The continue then skips the next()
            // below, which would already act on the finish page and ask the desktop to quit, and
            // the count of quits after the loop would be wrong.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return model->page() == Page::finish && !model->busy(); }));
            continue;
        default:
            break;
        }
        const int before = model->index();
        model->next();
        // Validation may still be going on when next() returns, so problems and index are read
        // once the model has settled.
        ASSERT_TRUE(ModelTest::settled(*model));
        EXPECT_TRUE(model->problems().isEmpty()) << model->problems().value(0).en.toStdString();
        if (step.page != Page::progress) {
            EXPECT_EQ(model->index(), before + 1);
        }
    }
    expectTexts(*model, {Page::finish, "Bitti", "Finish", "Kapat", "Close", false});
    EXPECT_TRUE(model->outcome() && model->outcome()->isSuccess());
    // Reaching the finish page must not close the app; the next() that follows does, once, and the
    // page stays where it is.
    EXPECT_EQ(desktop.quits, 0);
    model->next();
    EXPECT_EQ(desktop.quits, 1);
    EXPECT_EQ(model->page(), Page::finish);
}

TEST_F(WizardModelFlow, RememberedInstallationOpensMaintenanceAndWalksItsPages) {
    const QString dir = TestSupport::home() + QStringLiteral("/orvantic");
    // The installation has to be on disk before the model is made: nothing later in the test tells
    // the model about it, and the next lines expect it to be found already.
    ModelTest::writeInstallation(dir, 9100, 9101, QStringLiteral("ABCD-EFGH-JKMN"));
    auto model = makeModel(ModelTest::makePayload(path("payload"), "exit 0\n"));

    ASSERT_TRUE(model->existing());
    EXPECT_EQ(model->page(), Page::maintenance);
    // Maintenance has its own list of five pages. Welcome, licence, folder, settings and admin are
    // gone from it, as the folder and its settings come from the installation.
    EXPECT_EQ(model->pages(),
              (QList<Page>{Page::maintenance, Page::checks, Page::summary, Page::progress, Page::finish}));
    EXPECT_EQ(model->config().action, Action::update);
    EXPECT_EQ(model->config().dir, dir);
    EXPECT_EQ(model->config().port, 9100);
    EXPECT_EQ(model->config().grpcPort, 9101);
    EXPECT_FALSE(model->config().composeProject);

    expectTexts(*model, {Page::maintenance, "Bakım", "Maintenance", "İleri", "Continue", false});
    model->next();
    expectTexts(*model, {Page::checks, "Ön kontroller", "Checks", "İleri", "Continue", true});
    model->back();
    EXPECT_EQ(model->page(), Page::maintenance);
    // The first next() goes from maintenance to the checks again; the second one is the refused
    // one.
    model->next();
    model->next(); // no forward before Docker was found running
    EXPECT_EQ(model->page(), Page::checks);
    model->runChecks();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return checksDone(*model); }));
    model->next();
    expectTexts(*model, {Page::summary, "Kurulacaklar", "Summary", "Güncelle", "Update", true});

    // What each action does to the texts: the forward label of the summary page and the title of
    // the progress page both follow the action in the config.
    const struct {
        Action action;
        const char *labelTR, *labelEN, *progressTR, *progressEN;
    } actions[] = {
        {Action::install, "Kur", "Install", "Kurulum", "Installing"},
        {Action::update, "Güncelle", "Update", "Güncelleme", "Updating"},
        {Action::repair, "Onar", "Repair", "Onarım", "Repairing"},
        {Action::uninstall, "Kaldır", "Uninstall", "Kaldırma", "Removing"},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.labelEN);
        // The action is changed while the summary page stays open, so the label has to be worked
        // out anew at each call and not kept from when the page was opened.
        model->editConfig([&](InstallConfig& c) { c.action = a.action; });
        for (Lang lang : Lang::allCases()) {
            model->setLang(lang);
            EXPECT_EQ(model->nextLabel(), QString::fromUtf8(lang == Lang::tr ? a.labelTR : a.labelEN));
            // title() takes the page as an argument, so the progress page's title can be read here
            // without starting a run.
            EXPECT_EQ(model->title(Page::progress), QString::fromUtf8(lang == Lang::tr ? a.progressTR : a.progressEN));
        }
    }

    model->leaveMaintenance();
    EXPECT_FALSE(model->existing());
    EXPECT_EQ(model->page(), Page::welcome);
    EXPECT_EQ(model->pages().size(), 9);
    // The loop left the action at uninstall and the ports at 9100 and 9101. Equality with a newly
    // built config shows that all of that is dropped. The language is taken from the model, as the
    // loop leaves it at the last one in allCases().
    EXPECT_EQ(model->config(), InstallConfig(dir, model->lang()));
}

TEST_F(WizardModelFlow, EnterMaintenanceDropsOnlyTheDefaultProjectName) {
    // The project name "orvantic" counts as the default and is stored as no name; another name,
    // such as "acme-load", is kept as it is.
    const struct {
        QString project;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("orvantic"), std::nullopt},
        {QStringLiteral("acme-load"), QStringLiteral("acme-load")},
    };
    // Both rows use one model. The first leaves the project name unset, so the name expected in
    // the second can come from the second call alone.
    auto model = makeModel(std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project.toStdString());
        // A problem is planted first, so that the empty list further down shows that entering
        // maintenance clears what an earlier page left.
        model->setProblems({Problem{Problem::Field::dir, QStringLiteral("x"), QStringLiteral("x")}});
        model->enterMaintenance(ExistingInstall{path("x"), QStringLiteral("1.0.0"), 9200, 9201, QString(), c.project});
        EXPECT_EQ(model->config().composeProject, c.expected) << c.project.toStdString();
        EXPECT_EQ(model->config().dir, path("x"));
        EXPECT_EQ(model->config().port, 9200);
        EXPECT_EQ(model->config().action, Action::update);
        EXPECT_TRUE(model->problems().isEmpty());
        EXPECT_EQ(model->page(), Page::maintenance);
    }
}

TEST_F(WizardModelFlow, EachPageIsBlockedOnlyByItsOwnFields) {
    // Port 0 lets the system pick a free port, and listening keeps it taken. The server has to
    // live until the last row has run, as several rows rely on the port being busy.
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
    const int busyPort = busy.serverPort();

    // Each row spoils a config that is valid otherwise, so the outcome can be put down to the
    // values in edit. The "ignores" rows hold bad values that belong to other pages and must not
    // stop this one.
    const struct {
        const char* name;
        Page page;
        std::function<void(InstallConfig&)> edit;
        QString confirm;
        QStringList fields; // the problems that keep the wizard on the page; none means it moves on
    } cases[] = {
        {"settings ignores a bad e-mail",
         Page::settings,
         [](InstallConfig& c) { c.adminEmail = QStringLiteral("not-an-address"); },
         {},
         {}},
        {"settings ignores a relative folder",
         Page::settings,
         [](InstallConfig& c) { c.dir = QStringLiteral("relative"); },
         {},
         {}},
        {"settings stops on runners", Page::settings, [](InstallConfig& c) { c.runners = 0; }, {}, {"runners"}},
        {"settings stops on a busy port", Page::settings, [&](InstallConfig& c) { c.port = busyPort; }, {}, {"port"}},
        {"settings stops on the Redad port",
         Page::settings,
         [](InstallConfig& c) {
             // The clash lies within the config: no program has to listen on the port. The row
             // reads grpcPort, so the ports must be set before edit runs.
             c.tower = true;
             c.towerPort = c.grpcPort;
         },
         {},
         {"towerPort"}},
        {"admin ignores a busy port", Page::admin, [&](InstallConfig& c) { c.port = busyPort; }, {}, {}},
        {"admin ignores runners", Page::admin, [](InstallConfig& c) { c.runners = 99; }, {}, {}},
        {"admin stops on the e-mail",
         Page::admin,
         [](InstallConfig& c) {
             // Password and confirmation match here, which leaves the e-mail address as the one
             // thing to complain about.
             c.adminEmail = QStringLiteral("nobody");
             c.adminPassword = QStringLiteral("long enough");
         },
         QStringLiteral("long enough"),
         {"adminEmail"}},
        {"admin stops on the confirmation",
         Page::admin,
         [](InstallConfig& c) {
             // E-mail address and password are both acceptable here, so the confirmation
             // "different" is what stops the page.
             c.adminEmail = QStringLiteral("ada@example.com");
             c.adminPassword = QStringLiteral("long enough");
         },
         QStringLiteral("different"),
         {"adminConfirm"}},
        {"folder ignores ports and admin",
         Page::folder,
         [&](InstallConfig& c) {
             c.port = busyPort;
             c.adminEmail = QStringLiteral("nobody");
         },
         {},
         {}},
        {"folder stops on a relative path",
         Page::folder,
         [](InstallConfig& c) { c.dir = QStringLiteral("rel/x"); },
         {},
         {"dir"}},
        {"folder stops on a system folder",
         Page::folder,
         [](InstallConfig& c) { c.dir = QStringLiteral("/usr/local/orvantic"); },
         {},
         {"dir"}},
    };
    // Being a lambda, it keeps a failed ASSERT within its row: the remaining rows still run. Each
    // row gets a new model, so no bad value is carried over.
    const auto check = [&](const auto& c) {
        auto model = makeModel(std::nullopt);
        model->editConfig([&](InstallConfig& cfg) {
            // The valid values go in first and edit comes last, so that a row can override them or
            // build on them.
            cfg.dir = path("fresh");
            std::tie(cfg.port, cfg.grpcPort) = TestSupport::freePorts();
            c.edit(cfg);
        });
        model->setConfirm(c.confirm);
        // Jumps straight to the page, so the pages before it do not get to refuse the row's bad
        // value.
        model->setPage(c.page);
        model->next();
        ASSERT_TRUE(ModelTest::settled(*model));
        QStringList fields;
        for (const Problem& p : model->problems())
            fields << Problem::key(p.field);
        // The lists are compared whole: a further problem fails the row just as a missing one
        // does.
        EXPECT_EQ(fields, c.fields);
        // A page that passes moves on by one. Settings is at index 4, after welcome, checks,
        // licence and folder: with no fields expected the index becomes 5, and with "runners"
        // expected it stays 4.
        const int expectedIndex = model->pages().indexOf(c.page) + (c.fields.isEmpty() ? 1 : 0);
        EXPECT_EQ(model->index(), expectedIndex);
        // first() needs a list that is not empty. What is checked is that the text of a listed
        // problem can also be found by its field.
        if (!c.fields.isEmpty()) {
            EXPECT_TRUE(model->problem(model->problems().first().field).has_value());
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(WizardModelFlow, FolderPageExpandsTheTildeBeforeValidating) {
    const QString home = TestSupport::home();
    // A tilde counts when it stands alone or is followed by a slash. Inside a path it is an
    // ordinary character, and with an unknown user's name it stays as typed, which leaves a
    // relative path that the page refuses.
    const struct {
        QString typed;
        QString stored;
        bool blocked;
    } cases[] = {
        {QStringLiteral("~/tilde-install"), home + QStringLiteral("/tilde-install"), false},
        {QStringLiteral("~"), home, true}, // the home folder itself is never the installation folder
        {QStringLiteral("/abs/~/x"), QStringLiteral("/abs/~/x"), false},
        {QStringLiteral("~no-such-user-7x/x"), QStringLiteral("~no-such-user-7x/x"), true},
    };
    const auto check = [&](const auto& c) {
        auto model = makeModel(std::nullopt);
        model->setPage(Page::folder);
        model->editConfig([&](InstallConfig& cfg) { cfg.dir = c.typed; });
        model->next();
        ASSERT_TRUE(ModelTest::settled(*model));
        // The stored folder is checked on blocked rows as well: for "~" the page stays, but the
        // config already holds the expanded home folder.
        EXPECT_EQ(model->config().dir, c.stored);
        EXPECT_EQ(model->page(), c.blocked ? Page::folder : Page::settings);
        EXPECT_EQ(model->problem(Problem::Field::dir).has_value(), c.blocked);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        check(c);
    }
}

TEST_F(WizardModelFlow, MaintenanceRefusesAnInstallationInTheHomeFolder) {
    const QString home = TestSupport::home();
    auto model = makeModel(std::nullopt, Lang::tr);
    model->enterMaintenance(ExistingInstall{home, QStringLiteral("1.0.0"), 9200, 9201, QString()});
    // One model serves all three actions. This works because each refusal leaves it on the
    // maintenance page, where the next action starts again.
    for (const Action action : {Action::update, Action::repair, Action::uninstall}) {
        SCOPED_TRACE(action.rawValue().toStdString());
        model->editConfig([action](InstallConfig& c) { c.action = action; });
        model->next();
        EXPECT_EQ(model->page(), Page::maintenance);
        // problem() gives the text in the wizard's language, which is why this model is made in
        // Turkish.
        EXPECT_EQ(model->problem(Problem::Field::dir),
                  QStringLiteral("Kök klasör, ana klasörünüz ya da onu içeren bir klasör kurulum klasörü olamaz; ana "
                                 "klasörünüzün içinde bir klasör seçin."));
    }
    // An installation in a folder of its own goes on to the checks.
    model->enterMaintenance(ExistingInstall{path("x"), QStringLiteral("1.0.0"), 9200, 9201, QString()});
    // The result is read right after next(), with no wait as on the folder page, so the
    // maintenance page has to answer within the call.
    model->next();
    EXPECT_TRUE(model->problems().isEmpty());
    EXPECT_EQ(model->page(), Page::checks);
}

TEST_F(WizardModelFlow, FolderWithAnInstallationOffersMaintenance) {
    const QString dir = path("has-one");
    // The version given here is the one that has to turn up in the problem's text further down.
    ModelTest::writeInstallation(dir, 8470, 8471, QString(), QString(), QStringLiteral("1.2.3"));
    auto model = makeModel(std::nullopt);
    model->setPage(Page::folder);
    model->editConfig([&](InstallConfig& c) { c.dir = dir; });
    model->next();
    ASSERT_TRUE(ModelTest::settled(*model));
    EXPECT_EQ(model->page(), Page::folder);
    // Asserted, as first() on an empty list is undefined. The find has a field of its own,
    // existing, and is not reported as a bad dir.
    ASSERT_EQ(model->problems().size(), 1);
    const Problem& p = model->problems().first();
    EXPECT_EQ(p.field, Problem::Field::existing);
    EXPECT_EQ(p.en, QStringLiteral("Orvantic 1.2.3 is already installed in this folder. Switch to maintenance to "
                                   "update, repair or uninstall it."));
    EXPECT_EQ(p.tr, QStringLiteral("Bu klasörde Orvantic 1.2.3 zaten kurulu. Güncellemek, onarmak ya da kaldırmak "
                                   "için bakım sayfasına geçin."));
    // Going back drops the problem along with the page, so it is not shown again on the licence
    // page.
    model->back();
    EXPECT_TRUE(model->problems().isEmpty());
    EXPECT_EQ(model->page(), Page::license);
}

TEST_F(WizardModelFlow, ProductLanguageFollowsUntilTheUserPicksIt) {
    auto model = makeModel(std::nullopt, Lang::tr);
    EXPECT_EQ(model->config().uiLang, Lang::tr);
    // The steps build on each other in one model. Without a pick the product follows the wizard to
    // en and back to tr. Picking tr then holds while the wizard goes to en, also in the step
    // without a new pick, and picking en holds while the wizard goes to tr.
    const struct {
        std::optional<Lang> pick; // the settings page's choice, made before the wizard's language changes
        Lang wizard;
        Lang product;
    } steps[] = {
        {std::nullopt, Lang::en, Lang::en}, {std::nullopt, Lang::tr, Lang::tr}, {Lang::tr, Lang::en, Lang::tr},
        {std::nullopt, Lang::en, Lang::tr}, {Lang::en, Lang::tr, Lang::en},
    };
    for (const auto& s : steps) {
        // s refers into the array, so its distance from the start is the row's index; adding one
        // counts the steps from 1.
        SCOPED_TRACE(testing::Message() << "step " << (&s - steps) + 1);
        if (s.pick)
            model->chooseProductLang(*s.pick);
        model->setLang(s.wizard);
        EXPECT_EQ(model->lang(), s.wizard);
        EXPECT_EQ(model->config().uiLang, s.product);
    }
    EXPECT_TRUE(model->uiLangTouched());
    model->leaveMaintenance();
    EXPECT_TRUE(model->uiLangTouched());
    // The config is built anew in the wizard's language: the last step left the product at en and
    // the wizard at tr, and now the product is tr, while the mark that the user picked a language
    // stays.
    EXPECT_EQ(model->config().uiLang, Lang::tr);
}

TEST_F(WizardModelFlow, ChecksGateFollowsDockerAndTheSystemVersion) {
    // Passing takes both a running Docker and a new enough system: 14.0.0 and 15.1 pass, 13.6.9
    // does not. No Docker state at all, as before the first check, blocks too. The LL in 8LL << 30
    // is needed, as 8,589,934,592 does not fit a 32-bit int.
    const struct {
        const char* osVersion;
        std::optional<Checks::DockerState> docker;
        bool pass;
    } cases[] = {
        {"14.0.0", std::nullopt, false},
        {"14.0.0", Checks::DockerState::notRunning(QStringLiteral("down")), false},
        {"14.0.0", Checks::DockerState::missing(), false},
        {"14.0.0", Checks::DockerState::running(DockerInfo{8, 8LL << 30, QStringLiteral("28.0.0"), {}}), true},
        {"15.1", Checks::DockerState::running(DockerInfo{8, 8LL << 30, QStringLiteral("28.0.0"), {}}), true},
        {"13.6.9", Checks::DockerState::running(DockerInfo{8, 8LL << 30, QStringLiteral("28.0.0"), {}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.osVersion);
        // The version is read once, when the model is made.
        qputenv("ORVANTIC_MACOS_VERSION", c.osVersion);
        auto model = makeModel(std::nullopt);
        qunsetenv("ORVANTIC_MACOS_VERSION");
        model->setPage(Page::checks);
        // The state is put in directly, so the row does not depend on whether Docker runs on this
        // machine.
        model->setDocker(c.docker);
        EXPECT_EQ(model->checksPass(), c.pass) << c.osVersion;
        EXPECT_EQ(model->canGoNext(), c.pass) << c.osVersion;
    }
    qunsetenv("ORVANTIC_MACOS_VERSION");
}

TEST_F(WizardModelFlow, ButtonsDoNothingWhereTheyAreNotOffered) {
    // Most rows expect the page to stay. The licence row with the box accepted and the admin row
    // going back do move, which shows that the calls work where they are offered.
    const struct {
        Page page;
        bool accepted;
        bool forward; // next() or back()
        Page expected;
    } cases[] = {
        {Page::license, false, true, Page::license},   {Page::license, true, true, Page::folder},
        {Page::checks, false, true, Page::checks},     {Page::progress, true, true, Page::progress},
        {Page::progress, true, false, Page::progress}, {Page::finish, true, false, Page::finish},
        {Page::welcome, true, false, Page::welcome},   {Page::admin, true, false, Page::settings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << QMetaEnum::fromType<Page>().valueToKey(int(c.page))
                                        << (c.forward ? ", next" : ", back"));
        auto model = makeModel(std::nullopt);
        model->setPage(c.page);
        model->setAccepted(c.accepted);
        // Planted so that the empty list below shows that next() and back() clear old problems
        // even where the page does not change.
        model->setProblems({Problem{Problem::Field::port, QStringLiteral("x"), QStringLiteral("x")}});
        // No wait is needed: the forward rows start from licence, checks and progress, and none of
        // them has fields to validate.
        c.forward ? model->next() : model->back();
        EXPECT_EQ(model->page(), c.expected);
        EXPECT_TRUE(model->problems().isEmpty());
        EXPECT_EQ(desktop.quits, 0);
    }
}

TEST_F(WizardModelFlow, SettersAnnounceRealChangesOnly) {
    auto model = makeModel(std::nullopt);
    QList<WizardModel::Property> seen;
    // Connected after the model is made, so what it announces while being set up is not recorded.
    // Without a receiver object the lambda runs within the emitting call, which keeps the list in
    // call order.
    QObject::connect(model.get(), &WizardModel::changed, [&](WizardModel::Property p) { seen << p; });
    // These four calls pass the values the model already has, and each must stay silent.
    model->setAccepted(false);
    model->setPage(Page::welcome);
    model->setConfig(model->config());
    model->setReportEmail(QString());
    EXPECT_TRUE(seen.isEmpty());
    model->setAccepted(true);
    model->setReportEmail(QStringLiteral("a@b.c"));
    // An edit is announced as a change of the whole config, not of the single value. The 7 has to
    // differ from the default number of runners, or there would be no change.
    model->editConfig([](InstallConfig& c) { c.runners = 7; });
    model->setDockerBusy(QStringLiteral("busy"));
    EXPECT_EQ(seen, (QList<WizardModel::Property>{WizardModel::Property::accepted, WizardModel::Property::reportEmail,
                                                  WizardModel::Property::config, WizardModel::Property::dockerBusy}));
}
