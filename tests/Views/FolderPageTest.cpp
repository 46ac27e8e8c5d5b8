// The folder page: its texts, the folder field and "Choose…", the folder's problems and the way to maintenance.
#include "Views/FolderPage.h"

#include "ViewTestSupport.h"
#include "Views/Spinner.h"
#include "Views/Theme.h"

#include <QLineEdit>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

// Each string is compared whole with what the page shows, so a change of wording on the page needs
// the same change here. The name ends up in the generated test's name, so it has to be unique and
// made of plain letters or digits.
struct Texts {
    const char* name;
    Lang lang;
    QString intro;
    QString choose;
    QString footer;
    QString maintenance;
    QString existing; // the model's "existing" problem for version 1.2.3
};

using TestSupport::PrintTo; // cases are listed by name

} // namespace

// The lookups below go through the folder pointer, so a test calls openFolder before it uses any
// of them. They search by object name on each call, which makes those names part of what the tests
// rely on.
class FolderPageTest : public Window {
protected:
    // The page is kept in a member instead of being returned because ASSERT_NE can only be used in
    // a function returning void.
    void openFolder(Lang lang = Lang::en) {
        folder = openOn<FolderPage>(Page::folder, lang);
        ASSERT_NE(folder, nullptr);
    }
    // On return the worker has finished and the widgets have caught up, so a test can check the
    // page right away. The click may turn the page or leave it with a problem; both are valid
    // outcomes here.
    void forward() {
        QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
        ASSERT_TRUE(ModelTest::settled(*model)); // the folder is looked at on a worker
        settle();
    }
    QLineEdit* folderField() const { return folder->findChild<QLineEdit*>(QStringLiteral("folder")); }
    QPushButton* chooseButton() const { return folder->findChild<QPushButton*>(QStringLiteral("choose")); }
    QPushButton* maintenanceButton() const {
        return folder->findChild<QPushButton*>(QStringLiteral("switchToMaintenance"));
    }
    Spinner* spinner() const { return folder->findChild<Spinner*>(QStringLiteral("folderSpinner")); }

    FolderPage* folder = nullptr;
};

class FolderPageTexts : public FolderPageTest, public testing::WithParamInterface<Texts> {};

TEST_P(FolderPageTexts, ShowTheFolderAndOfferMaintenanceForAnInstallationInIt) {
    const Texts& x = GetParam();
    openFolder(x.lang);
    // The whole list is compared in order: a label too many fails just like a missing one. After
    // the forward click below, the problem has to stand between the intro and the footer.
    EXPECT_EQ(shownTexts(folder), QStringList({x.intro, x.footer}));
    EXPECT_EQ(shownButtons(folder), QStringList({x.choose}));
    // The field shows the default with the home folder written out, while the footer names it with
    // a tilde.
    EXPECT_EQ(folderField()->text(), TestSupport::home() + QStringLiteral("/orvantic"));
    EXPECT_EQ(folderField()->accessibleName(), model->title(Page::folder));

    const QString dir = path("installed");
    // The installation must be on disk before forward() makes the model look. No version is
    // passed, so the 1.2.3 in the expected text has to match what this helper writes.
    ModelTest::writeInstallation(dir, 8470, 8471, QStringLiteral("CODE-1"));
    retype(folderField(), dir);
    forward();
    EXPECT_EQ(model->page(), Page::folder);
    EXPECT_EQ(shownTexts(folder), QStringList({x.intro, x.existing, x.footer}));
    // An installation found is orange, while a folder that cannot be used is red. The colour is
    // worked out from the page's own palette, so the check doesn't depend on a fixed colour value.
    EXPECT_EQ(folder->findChild<QLabel*>(QStringLiteral("existingProblem"))->palette().color(QPalette::WindowText),
              Theme::color(Theme::Tone::orange, folder->palette()));
    EXPECT_EQ(shownButtons(folder), QStringList({x.choose, x.maintenance}));

    // Found by its translated label, so this also proves that the button with this text is the one
    // that switches.
    QTest::mouseClick(shownNamed<QPushButton>(folder, x.maintenance), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->page(), Page::maintenance);
    ASSERT_TRUE(model->existing());
    EXPECT_EQ(model->existing()->dir, dir);
    EXPECT_EQ(model->existing()->setupCode, QStringLiteral("CODE-1"));
    // The switch preselects updating, although the message offers repair and uninstall too.
    EXPECT_EQ(model->config().action, Action::update);
}

// Each entry runs the test once; the lambda at the end names the runs "en" and "tr".
INSTANTIATE_TEST_SUITE_P(
    Langs, FolderPageTexts,
    testing::Values(
        Texts{"en", Lang::en,
              QStringLiteral("Orvantic's files and settings (deploy/docker/.env) go into this folder. The data lives "
                             "in Docker volumes."),
              QStringLiteral("Choose…"),
              QStringLiteral("Default: ~/orvantic. Open this wizard again later to update or uninstall."),
              QStringLiteral("Switch to maintenance"),
              QStringLiteral("Orvantic 1.2.3 is already installed in this folder. Switch to maintenance to update, "
                             "repair or uninstall it.")},
        Texts{"tr", Lang::tr,
              QStringLiteral("Orvantic'ın dosyaları ve ayarları (deploy/docker/.env) bu klasöre kurulur. Veriler "
                             "Docker birimlerinde tutulur."),
              QStringLiteral("Seç…"),
              QStringLiteral("Varsayılan: ~/orvantic. Sonra güncellemek ve kaldırmak için bu sihirbazı yeniden açın."),
              QStringLiteral("Bakıma geç"),
              QStringLiteral("Bu klasörde Orvantic 1.2.3 zaten kurulu. Güncellemek, onarmak ya da kaldırmak için "
                             "bakım sayfasına geçin.")}),
    [](const testing::TestParamInfo<Texts>& info) { return std::string(info.param.name); });

TEST_F(FolderPageTest, TheFieldEditsTheFolderAsTypedAndChooseSetsIt) {
    openFolder();
    // Tilde and space reach the model untouched; the path is expanded only later, by the forward
    // button.
    retype(folderField(), QStringLiteral("~/else where"));
    EXPECT_EQ(model->config().dir, QStringLiteral("~/else where"));

    // One folder is queued for the first click. Nothing is queued again before the second click,
    // which stands for a cancelled panel.
    desktop.folders = {path("chosen")};
    QTest::mouseClick(chooseButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(desktop.folderRequests.size(), 1);
    EXPECT_EQ(model->config().dir, path("chosen"));
    EXPECT_EQ(folderField()->text(), path("chosen"));

    // Cancelling the panel leaves the folder as it was.
    QTest::mouseClick(chooseButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->config().dir, path("chosen"));
}

TEST_F(FolderPageTest, AFolderProblemShowsInRedUntilTheNextTry) {
    openFolder();
    retype(folderField(), QStringLiteral("relative/folder"));
    forward();
    EXPECT_EQ(model->page(), Page::folder);
    auto* problem = folder->findChild<QLabel*>(QStringLiteral("dirProblem"));
    EXPECT_TRUE(shown(problem));
    EXPECT_EQ(problem->text(), QStringLiteral("The folder must be a full path."));
    EXPECT_EQ(problem->palette().color(QPalette::WindowText), Theme::color(Theme::Tone::red, folder->palette()));
    EXPECT_FALSE(shown(maintenanceButton()));

    // The home folder is a full path, so it passes the rule that stopped "relative/folder" and
    // meets the next one. The same label must now carry the new text.
    retype(folderField(), TestSupport::home());
    forward();
    EXPECT_EQ(model->page(), Page::folder);
    EXPECT_TRUE(shown(problem));
    EXPECT_EQ(problem->text(), QStringLiteral("The root folder, your home folder or a folder that holds it cannot be "
                                              "the installation folder; pick a folder inside your home folder."));

    retype(folderField(), path("fresh"));
    forward();
    EXPECT_EQ(model->page(), Page::settings);
    // Back to the folder page, since a label on a page that isn't displayed would count as hidden
    // whatever its state.
    model->setPage(Page::folder);
    settle();
    EXPECT_FALSE(shown(problem));
}

// The problem belongs to the last forward click, the switch to the folder now in the field, so the
// two can disagree.
TEST_F(FolderPageTest, TheSwitchFollowsTheFolderWhileTheProblemStays) {
    openFolder();
    const QString name = QStringLiteral("orvantic-here");
    const QString dir = TestSupport::home() + QLatin1Char('/') + name;
    ModelTest::writeInstallation(dir, 8470, 8471, QStringLiteral("CODE-2"));
    // Typed with a tilde: the forward button stores the folder expanded and finds the installation there.
    retype(folderField(), QStringLiteral("~/") + name);
    forward();
    EXPECT_EQ(folderField()->text(), dir);
    EXPECT_TRUE(shown(maintenanceButton()));

    // Another folder: the problem's text stays, the switch goes.
    QTest::keyClicks(folderField(), QStringLiteral("-not"));
    // The field now ends in "orvantic-here-not", which isn't the folder the installation was
    // written to.
    settle();
    EXPECT_TRUE(shown(folder->findChild<QLabel*>(QStringLiteral("existingProblem"))));
    EXPECT_FALSE(shown(maintenanceButton()));

    // Back to the installation, this time typed with a tilde: the switch returns once the model has looked.
    retype(folderField(), QStringLiteral("~/") + name);
    // Forward isn't clicked this time, so the test polls, handling pending events on each round
    // until the button appears.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        settle();
        return shown(maintenanceButton());
    }));
    QTest::mouseClick(maintenanceButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(model->existing());
    EXPECT_EQ(model->existing()->dir, dir);
    // The switch stores the expanded path, although the field was last typed with a tilde.
    EXPECT_EQ(model->config().dir, dir);
}

TEST_F(FolderPageTest, SpinsWhileTheFolderIsLookedAt) {
    openFolder();
    // Busy is set by hand to hold the state still; a real look at a folder could end before the
    // spinner is checked.
    model->setBusy(true);
    settle();
    EXPECT_TRUE(shown(spinner()));
    EXPECT_FALSE(WizardWindow::forwardButton(*view)->isEnabled());
    model->setBusy(false);
    settle();
    EXPECT_FALSE(shown(spinner()));
    EXPECT_TRUE(WizardWindow::forwardButton(*view)->isEnabled());
}

// A folder that holds other files is fine, and the page says so before the run: the files are named, and kept.
// What stands in the payload's way is the folder's problem and keeps the page.
TEST_F(FolderPageTest, SaysWhenTheFolderHoldsOtherFilesAndRefusesANameTheUserHas) {
    openFolder();
    auto* note = folder->findChild<QLabel*>(QStringLiteral("othersNote"));
    ASSERT_NE(note, nullptr);
    const QString dir = path("papers");
    TestSupport::writeFile(dir + QStringLiteral("/thesis.txt"), "mine\n");
    // The note names top-level entries only: this file shows up as "photos", not as "x.jpg".
    TestSupport::writeFile(dir + QStringLiteral("/photos/x.jpg"), "mine\n");
    retype(folderField(), dir);
    // The note comes from typing alone, before any forward click.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        settle();
        return shown(note);
    }));
    EXPECT_EQ(note->text(),
              QStringLiteral("This folder already holds other files (photos, thesis.txt). Orvantic leaves "
                             "them alone, and removing it keeps them."));

    const QString taken = path("taken");
    // Unlike thesis.txt, this name is one the installation needs itself, so the folder is refused
    // instead of merely noted.
    TestSupport::writeFile(taken + QStringLiteral("/install.sh"), "echo my own script\n");
    retype(folderField(), taken);
    forward();
    EXPECT_EQ(model->page(), Page::folder);
    EXPECT_EQ(model->problem(Problem::Field::dir),
              taken + QStringLiteral("/install.sh is there already and is not Orvantic's; it is never overwritten."));
    // This folder holds a foreign file too, but the problem replaces the note, which would
    // otherwise call the folder fine.
    EXPECT_FALSE(shown(note));
}
