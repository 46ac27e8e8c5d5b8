// The summary page: its rows for each action in both languages, and the command line that runs.
#include "Views/SummaryPage.h"

#include "ViewTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

using namespace ViewTest;
using Page = WizardModel::Page;
using Rows = QList<std::pair<QString, QString>>;

namespace {

// One run of the maintenance test: the language, the choice made in the wizard, and what the page
// must then show.
struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    Lang lang;
    Action action;
    bool keepData;
    Rows rows; // after the folder row
    // What follows the install folder in the command line; the folder is put in front when
    // comparing, since it is known only at run time.
    QString commandEnd;
};

using TestSupport::PrintTo; // cases are listed by name

} // namespace

// summary is null until openSummary() has run, and the other helpers read through it, so each test
// opens the page first.
class SummaryPageTest : public Window {
protected:
    void openSummary(Lang lang = Lang::en) {
        summary = openOn<SummaryPage>(Page::summary, lang);
        ASSERT_NE(summary, nullptr);
    }
    // t() takes the Turkish text first and the English second. The key follows the model's current
    // language, so one check serves both.
    QString folderKey() const { return model->lang().t(QStringLiteral("Klasör"), QStringLiteral("Folder")); }
    Rows shownRows() const { return WizardWindow::summaryRows(*summary); }
    QString shownCommand() const { return WizardWindow::summaryCommand(*summary); }
    // The first row's value (the folder's), and the command line.
    QTextEdit* folderValue() const { return summary->findChild<QTextEdit*>(QStringLiteral("summaryValue")); }
    QTextEdit* commandView() const { return summary->findChild<QTextEdit*>(QStringLiteral("command")); }

    SummaryPage* summary = nullptr;
};

TEST_F(SummaryPageTest, AFreshInstallListsEverySettingAndTheCommand) {
    for (const Lang lang : {Lang::en, Lang::tr}) {
        SCOPED_TRACE(lang.rawValue().toStdString());
        openSummary(lang);
        const QString dir = TestSupport::home() + QStringLiteral("/orvantic");
        // The lists are compared whole, so the order of the rows counts as much as their text.
        const Rows expected =
            lang == Lang::en
                ? Rows{{QStringLiteral("Folder"), dir},
                       {QStringLiteral("Version"), QStringLiteral("1.4.2")},
                       {QStringLiteral("Address"), QStringLiteral("http://localhost:8470")},
                       {QStringLiteral("Runner port"), QStringLiteral("8471")},
                       {QStringLiteral("Runners"), QStringLiteral("2")},
                       {QStringLiteral("Interface language"), QStringLiteral("English")},
                       {QStringLiteral("Demo target"), QStringLiteral("on")},
                       {QStringLiteral("Redad"), QStringLiteral("off")},
                       {QStringLiteral("One-click updater"), QStringLiteral("off")},
                       {QStringLiteral("First admin"), QStringLiteral("in the browser, with the setup code")}}
                : Rows{{QStringLiteral("Klasör"), dir},
                       {QStringLiteral("Sürüm"), QStringLiteral("1.4.2")},
                       {QStringLiteral("Adres"), QStringLiteral("http://localhost:8470")},
                       {QStringLiteral("Runner portu"), QStringLiteral("8471")},
                       {QStringLiteral("Runner sayısı"), QStringLiteral("2")},
                       {QStringLiteral("Arayüz dili"), QStringLiteral("Türkçe")},
                       {QStringLiteral("Demo hedefi"), QStringLiteral("açık")},
                       {QStringLiteral("Redad"), QStringLiteral("kapalı")},
                       {QStringLiteral("Tek tıkla güncelleme"), QStringLiteral("kapalı")},
                       {QStringLiteral("İlk yönetici"), QStringLiteral("tarayıcıda, kurulum koduyla")}};
        EXPECT_EQ(shownRows(), expected);
        EXPECT_EQ(summary->findChild<QLabel*>(QStringLiteral("commandCaption"))->text(),
                  lang.t(QStringLiteral("Çalışacak komut"), QStringLiteral("The command that runs")));
        // The command is the same in both languages. Version, interface language and first admin
        // have rows above but add no option here, while the two ports appear in both places.
        EXPECT_EQ(shownCommand(),
                  dir + QStringLiteral("/install.sh docker --yes --port 8470 --grpc-port 8471 --runners 2 --with-demo "
                                       "--tower off --updater off"));
        // The values and the command can be selected and copied, and a value is announced by its key.
        for (QTextEdit* text : {folderValue(), commandView()}) {
            EXPECT_TRUE(text->isReadOnly());
            EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
        EXPECT_EQ(shownNamed<QTextEdit>(summary, folderKey()), folderValue());
        // The line breaks only between words, and what is copied is exactly the command.
        QTextEdit* command = commandView();
        // The click gives the command the focus; selecting and copying then go through the
        // keyboard, as a user would do it. The clipboard must match the command exactly, so the
        // wrapped lines may not bring newlines with them.
        QTest::mouseClick(command->viewport(), Qt::LeftButton);
        QTest::keyClick(command, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(command, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), shownCommand());
        const QTextBlock block = command->document()->firstBlock();
        // Without a second line the loop below would check nothing and still pass.
        ASSERT_GT(block.layout()->lineCount(), 1);
        // Starts at 1 because the first line has no character before it. For the others,
        // textStart() - 1 is the last character of the line above: if a line starts at 40,
        // character 39 must be a space.
        for (int line = 1; line < block.layout()->lineCount(); ++line)
            EXPECT_EQ(block.text().at(block.layout()->lineAt(line).textStart() - 1), QLatin1Char(' ')) << line;
        // The view goes before the model, so the model is not destroyed under a live view. The
        // next pass then opens the page anew in the other language, and openSummary() sets summary
        // again.
        view.reset();
        model.reset();
    }
}

TEST_F(SummaryPageTest, RedadAndTheAdminShowTheirValuesButNeverThePassword) {
    openSummary();
    // The settings change while the page is already open, so this also checks that the rows and
    // the command follow the model without the page being opened again.
    model->editConfig([](InstallConfig& c) {
        c.tower = true;
        c.towerPort = 4400;
        c.updater = true;
        c.demo = false;
        c.adminEmail = QStringLiteral("ops@example.org");
        c.adminPassword = QStringLiteral("pass word!");
        c.version = QStringLiteral("2.0.0");
    });
    settle();
    const Rows rows = shownRows();
    // Guards the indexes below. The order is that of a fresh install: 0 folder, 1 version, 6 demo,
    // 7 Redad, 8 updater, 9 first admin.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[1].second, QStringLiteral("2.0.0"));
    EXPECT_EQ(rows[6].second, QStringLiteral("off"));
    // The port is shown only together with "on"; the fresh install above shows a plain "off".
    EXPECT_EQ(rows[7].second, QStringLiteral("on (4400)"));
    EXPECT_EQ(rows[8].second, QStringLiteral("on"));
    EXPECT_EQ(rows[9].second, QStringLiteral("ops@example.org"));
    const QString command = shownCommand();
    // Only the end is compared, but in order: --no-demo takes the place of --with-demo, and the
    // options for the Redad port, the admin and the version come after the updater.
    EXPECT_TRUE(command.endsWith(QStringLiteral(
        "--no-demo --tower on --updater on --tower-port 4400 --admin-email ops@example.org --version 2.0.0")))
        << command.toStdString();
    // "pass" is the start of the password set above, so this catches the value, and also any
    // option with "pass" in its name.
    EXPECT_FALSE(command.contains(QStringLiteral("pass")));
}

// Adds the table's parameter to the fixture, so openSummary() and the other helpers work here as
// well.
class SummaryOfMaintenance : public SummaryPageTest, public testing::WithParamInterface<Case> {};

TEST_P(SummaryOfMaintenance, ShowsTheActionRows) {
    const Case& x = GetParam();
    openSummary(x.lang);
    const QString dir = path("installed");
    // 1.2.3 is the installed version and becomes the left side of "1.2.3 → 1.4.2" in the update
    // rows. The ports are known here too, but the expected maintenance commands carry no port
    // options.
    model->enterMaintenance(
        ExistingInstall{dir, QStringLiteral("1.2.3"), 8470, 8471, QString(), QStringLiteral("orvantic")});
    model->editConfig([&x](InstallConfig& c) {
        c.action = x.action;
        c.keepData = x.keepData;
    });
    // Asks for the summary again once maintenance mode, action and keepData are all in place, so
    // that the rows are read from the finished choice.
    model->setPage(Page::summary);
    settle();
    // The folder row is the same for all cases and is added here, so an update shows two rows in
    // total and an uninstall three.
    EXPECT_EQ(shownRows(), (Rows{{folderKey(), dir}} + x.rows));
    EXPECT_EQ(shownCommand(), dir + x.commandEnd);
}

// Each action appears in both languages, and uninstall with the data both kept and deleted. Update
// and repair expect the same command and differ only in their row; --purge is expected only for
// uninstall with keepData false. The lambda at the end turns each case's name into the test's
// name.
INSTANTIATE_TEST_SUITE_P(
    Actions, SummaryOfMaintenance,
    testing::Values(
        Case{"updateEn",
             Lang::en,
             Action::update,
             true,
             {{QStringLiteral("Action"), QStringLiteral("update 1.2.3 → 1.4.2; settings and data stay")}},
             QStringLiteral("/install.sh docker --yes")},
        Case{"updateTr",
             Lang::tr,
             Action::update,
             true,
             {{QStringLiteral("İşlem"), QStringLiteral("1.2.3 → 1.4.2 güncelleme; ayarlar ve veriler kalır")}},
             QStringLiteral("/install.sh docker --yes")},
        Case{"repairEn",
             Lang::en,
             Action::repair,
             true,
             {{QStringLiteral("Action"),
               QStringLiteral("Repair: the install script runs again with the current settings")}},
             QStringLiteral("/install.sh docker --yes")},
        Case{"repairTr",
             Lang::tr,
             Action::repair,
             true,
             {{QStringLiteral("İşlem"), QStringLiteral("Onarım: kurulum betiği mevcut ayarlarla yeniden çalışır")}},
             QStringLiteral("/install.sh docker --yes")},
        Case{
            "uninstallKeepEn",
            Lang::en,
            Action::uninstall,
            true,
            {{QStringLiteral("Action"), QStringLiteral("Uninstall")}, {QStringLiteral("Data"), QStringLiteral("kept")}},
            QStringLiteral("/uninstall.sh docker --yes")},
        Case{"uninstallPurgeEn",
             Lang::en,
             Action::uninstall,
             false,
             {{QStringLiteral("Action"), QStringLiteral("Uninstall")},
              {QStringLiteral("Data"), QStringLiteral("DELETED (cannot be undone)")}},
             QStringLiteral("/uninstall.sh docker --yes --purge")},
        Case{"uninstallPurgeTr",
             Lang::tr,
             Action::uninstall,
             false,
             {{QStringLiteral("İşlem"), QStringLiteral("Kaldırma")},
              {QStringLiteral("Veriler"), QStringLiteral("SİLİNİR (geri alınamaz)")}},
             QStringLiteral("/uninstall.sh docker --yes --purge")},
        Case{"uninstallKeepTr",
             Lang::tr,
             Action::uninstall,
             true,
             {{QStringLiteral("İşlem"), QStringLiteral("Kaldırma")},
              {QStringLiteral("Veriler"), QStringLiteral("saklanır")}},
             QStringLiteral("/uninstall.sh docker --yes")}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(SummaryPageTest, ALongFolderWrapsInsideThePage) {
    openSummary();
    // The path has no spaces, so unlike the command it cannot rely on breaks between words.
    const QString deep = QStringLiteral("/Users/someone/") + QString(20, QLatin1Char('x')) +
                         QStringLiteral("/projects/load-testing/installations/orvantic-for-the-team");
    model->editConfig([&deep](InstallConfig& c) { c.dir = deep; });
    settle();
    QTextEdit* folder = folderValue();
    // The full path has to come back unchanged: not shortened, and with no line breaks added by
    // the wrapping.
    EXPECT_EQ(folder->toPlainText(), deep);
    // Position and size are mapped to the page's coordinates, since a widget's own rectangle says
    // nothing about where it ends on the page.
    const QRect onPage(folder->mapTo(summary, QPoint(0, 0)), folder->size());
    EXPECT_LE(onPage.right(), summary->width());
    EXPECT_GE(folder->height(), 2 * folder->fontMetrics().height());
    // The command starts with the folder, so a long path stretches it as well, and it has to stay
    // inside the page too.
    const QRect command(commandView()->mapTo(summary, QPoint(0, 0)), commandView()->size());
    EXPECT_LE(command.right(), summary->width());
}
