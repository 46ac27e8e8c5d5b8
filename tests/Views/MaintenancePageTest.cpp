// The maintenance page: the installation shown, the action and data choices, the way back to a fresh install.
#include "ViewTestSupport.h"
#include "Views/Theme.h"

#include <QComboBox>
#include <QRadioButton>

using namespace ViewTest;
using Page = WizardModel::Page;

// Each test starts with a Turkish window that is not yet on the maintenance page. The lookups
// search the current page, so they find their widgets only after enter() or another switch to that
// page.
class MaintenancePageTest : public Window {
protected:
    void SetUp() override {
        // GoogleTest calls only this override, so the base class has to be set up from here, and
        // before open() uses it.
        Window::SetUp();
        open(ModelTest::makePayload(path(QStringLiteral("payload")), "exit 0\n"), Lang::tr);
    }
    void enter() {
        // The folder and version given here are the ones the texts are compared with below.
        model->enterMaintenance(
            ExistingInstall{QStringLiteral("/Users/you/orvantic"), QStringLiteral("1.2.3"), 8470, 8471, QString()});
        settle();
    }
    QRadioButton* radio(const char* name) const { return page()->findChild<QRadioButton*>(QString::fromLatin1(name)); }
    // A click on the button's own text (a radio button stretched across the page takes no clicks beyond it).
    static void click(QAbstractButton* button) {
        // Checking first matters because a hidden or absent button could not take the click, and a
        // later comparison would fail with a less clear message.
        ASSERT_TRUE(shown(button));
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
        settle();
    }
    QWidget* dataChoice() const { return page()->findChild<QWidget*>(QStringLiteral("dataChoice")); }
};

TEST_F(MaintenancePageTest, TextsFollowThePicker) {
    enter();
    const struct {
        Lang lang;
        QStringList texts;
        QStringList buttons;
    } cases[] = {
        {Lang::tr,
         {QStringLiteral("Bu Mac'te Orvantic 1.2.3 kurulu:"), QStringLiteral("/Users/you/orvantic"),
          QStringLiteral("Dil")},
         {QStringLiteral("Güncelle (1.4.2 sürümüne; ayarlar ve veriler kalır)"),
          QStringLiteral("Onar (kapsayıcıları yeniden başlatır, eksikleri kurar)"), QStringLiteral("Kaldır"),
          QStringLiteral("Başka bir klasöre yeni kurulum")}},
        {Lang::en,
         {QStringLiteral("Orvantic 1.2.3 is installed on this Mac:"), QStringLiteral("/Users/you/orvantic"),
          QStringLiteral("Language")},
         {QStringLiteral("Update (to 1.4.2; settings and data stay)"),
          QStringLiteral("Repair (restarts the containers, restores what is missing)"), QStringLiteral("Uninstall"),
          QStringLiteral("New installation in another folder")}},
    };
    // Looked up once and used for both languages, so the picker has to survive the change it
    // causes.
    QComboBox* menu = page()->findChild<QComboBox*>(QStringLiteral("langMenu"));
    for (const auto& c : cases) {
        // The first case is the language the window opened in, so the picker is used only to get
        // from Turkish to English.
        if (model->lang() != c.lang)
            pickNextLanguage(menu);
        EXPECT_EQ(model->lang(), c.lang);
        // Whole lists are compared, so a missing text, an extra one or a changed order fails. This
        // also shows that the data choice adds nothing while it is hidden.
        EXPECT_EQ(shownTexts(page()), c.texts);
        EXPECT_EQ(shownButtons(page()), c.buttons);
        EXPECT_TRUE(radio("update")->isChecked());
        EXPECT_FALSE(shown(dataChoice()));
    }
}

TEST_F(MaintenancePageTest, UninstallRevealsTheDataChoiceAndHidingKeepsIt) {
    enter();
    click(radio("uninstall"));
    EXPECT_EQ(model->config().action, Action::uninstall);
    ASSERT_TRUE(shown(dataChoice()));
    EXPECT_EQ(dataChoice()->accessibleName(), QStringLiteral("Veriler"));
    EXPECT_TRUE(shownTexts(page()).contains(QStringLiteral("Veriler")));
    EXPECT_EQ(radio("keepData")->text(),
              QStringLiteral("Sakla (testler, sonuçlar, ayarlar diskte kalır; sonra yeniden kurulabilir)"));
    EXPECT_EQ(radio("deleteData")->text(),
              QStringLiteral("Sil (tüm veriler, anahtarlar ve klasör silinir; geri alınamaz)"));
    // Keeping the data is the starting choice; deleting takes a click of its own.
    EXPECT_TRUE(radio("keepData")->isChecked());
    EXPECT_EQ(WizardWindow::forwardButton(*view)->text(), QStringLiteral("İleri"));

    model->setLang(Lang::en);
    settle();
    EXPECT_EQ(dataChoice()->accessibleName(), QStringLiteral("Data"));
    EXPECT_EQ(radio("keepData")->text(),
              QStringLiteral("Keep (tests, results and settings stay on disk; you can reinstall later)"));
    EXPECT_EQ(radio("deleteData")->text(),
              QStringLiteral("Delete (all data, keys and the folder are deleted; cannot be undone)"));

    click(radio("deleteData"));
    EXPECT_FALSE(model->config().keepData);

    // Leaving uninstall hides the data choice but does not reset it: keepData stays false in the
    // configuration.
    click(radio("update"));
    EXPECT_EQ(model->config().action, Action::update);
    EXPECT_FALSE(shown(dataChoice()));
    EXPECT_FALSE(model->config().keepData);

    // Arrow keys move through the actions as clicks do.
    radio("update")->setFocus();
    QTest::keyClick(radio("update"), Qt::Key_Down);
    // The second key goes to "repair" because the first one moved there. Two steps down lead from
    // update over repair to uninstall.
    QTest::keyClick(radio("repair"), Qt::Key_Down);
    settle();
    EXPECT_EQ(model->config().action, Action::uninstall);
    ASSERT_TRUE(shown(dataChoice()));
    // Back on uninstall, the buttons must show the deletion chosen earlier, not the starting
    // choice.
    EXPECT_TRUE(radio("deleteData")->isChecked());
    EXPECT_FALSE(radio("keepData")->isChecked());
}

// Goes to the page by setPage() instead of enterMaintenance(), so there is no installation to
// describe.
TEST_F(MaintenancePageTest, WithoutARecordedInstallationVersionAndFolderAreEmpty) {
    model->setLang(Lang::en);
    model->setPage(Page::maintenance);
    settle();
    ASSERT_EQ(page()->objectName(), QStringLiteral("maintenancePage"));
    const QLabel* folder = page()->findChild<QLabel*>(QStringLiteral("folder"));
    // The empty version leaves two spaces between "Orvantic" and "is". The empty folder label is
    // not in this list, which is why it is checked separately below.
    EXPECT_EQ(shownTexts(page()),
              (QStringList{QStringLiteral("Orvantic  is installed on this Mac:"), QStringLiteral("Language")}));
    EXPECT_TRUE(shown(folder));
    // An empty folder label still takes up height, so its row does not collapse.
    EXPECT_GT(folder->height(), 0);
}

TEST_F(MaintenancePageTest, NewInstallationLeavesMaintenance) {
    enter();
    // Chosen first so that the action is no longer the starting one, and its return to install can
    // be seen.
    click(radio("repair"));
    click(page()->findChild<QAbstractButton*>(QStringLiteral("newInstall")));
    settle();
    EXPECT_EQ(model->page(), Page::welcome);
    EXPECT_FALSE(model->existing().has_value());
    EXPECT_EQ(model->config().action, Action::install);
    EXPECT_EQ(page()->objectName(), QStringLiteral("welcomePage"));
}

TEST_F(MaintenancePageTest, AFolderProblemShowsUnderTheFolder) {
    // The home folder itself is not accepted as an installation folder, which makes it a simple
    // way to get a problem.
    model->enterMaintenance(ExistingInstall{TestSupport::home(), QStringLiteral("1.2.3"), 8470, 8471, QString()});
    settle();
    auto* problem = page()->findChild<QLabel*>(QStringLiteral("dirProblem"));
    // The problem is not shown on arrival. It appears only once the user tries to go forward, and
    // that attempt must leave the wizard on this page.
    EXPECT_FALSE(shown(problem));
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->page(), Page::maintenance);
    ASSERT_TRUE(shown(problem));
    EXPECT_EQ(problem->text(), QStringLiteral("Kök klasör, ana klasörünüz ya da onu içeren bir klasör kurulum klasörü "
                                              "olamaz; ana klasörünüzün içinde bir klasör seçin."));
    // The expected red is worked out from the page's own palette, so the comparison does not
    // depend on one fixed colour value.
    EXPECT_EQ(problem->palette().color(QPalette::WindowText), Theme::color(Theme::Tone::red, page()->palette()));
}
