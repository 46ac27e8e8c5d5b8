// The settings page: its rows in both languages, the port fields with their dots, the runners stepper, the product's
// language, the toggles and Redad's port, and the problems under their rows.
#include "Views/SettingsPage.h"

#include "ViewTestSupport.h"
#include "Views/Field.h"
#include "Views/PortField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QSpinBox>
#include <QTcpServer>

#include <iterator>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

struct Row {
    QString label;
    QString help;
};

// One language's expected page. The name becomes the last part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct Texts {
    const char* name;
    Lang lang;
    QList<Row> rows; // in page order, the web port's help for port 8470
};

using TestSupport::PrintTo; // cases are listed by name

} // namespace

// Holds the lookups the tests share. They all start from the settings page, so openSettings() must
// come first; until then the pointer is null.
class SettingsPageTest : public Window {
protected:
    void openSettings(Lang lang = Lang::en) {
        settings = openOn<SettingsPage>(Page::settings, lang);
        ASSERT_NE(settings, nullptr);
    }
    // The rows' fields, in page order.
    static constexpr const char* fields[] = {"portField", "grpcPortField", "runnersField", "uiLangField",
                                             "demoField", "towerField",    "updaterField"};
    Field* field(const char* name) const { return settings->findChild<Field*>(QString::fromLatin1(name)); }
    // The port fields ("port", "grpcPort", "towerPort") and the other controls, by their names.
    PortField* port(const char* name) const { return settings->findChild<PortField*>(QString::fromLatin1(name)); }
    // Finds a control by both type and name, and gives null if either does not match. The type
    // cannot be deduced from the arguments, so callers name it: control<QSpinBox>("runners").
    template <typename W> W* control(const char* name) const {
        return settings->findChild<W*>(QString::fromLatin1(name));
    }
    QCheckBox* toggle(const char* name) const { return control<QCheckBox>(name); }
    // The namespace has to be written out, because this member hides the function of the same
    // name. The result is empty when the row shows no problem.
    std::optional<QString> shownProblem(const char* row) const { return ViewTest::shownProblem(field(row)); }

    SettingsPage* settings = nullptr;
};

// Adds the language parameter in a class of its own, so the tests on the base fixture stay
// ordinary ones without a parameter.
class SettingsPageTexts : public SettingsPageTest, public testing::WithParamInterface<Texts> {};

TEST_P(SettingsPageTexts, EveryRowHasItsLabelHelpAndAccessibleName) {
    const Texts& x = GetParam();
    openSettings(x.lang);
    // The loop below uses one index for both lists, so their lengths must agree before it starts.
    ASSERT_EQ(x.rows.size(), int(std::size(fields)));
    // Counts the rows really on the page, so a row added there but not listed in this test is
    // noticed.
    ASSERT_EQ(settings->findChildren<Field*>().size(), int(std::size(fields)));
    for (int row = 0; row < int(std::size(fields)); ++row) {
        Field* f = field(fields[row]);
        ASSERT_NE(f, nullptr) << row;
        EXPECT_TRUE(shown(f));
        EXPECT_EQ(fieldLine(f, "label")->text(), x.rows[row].label) << row;
        EXPECT_EQ(fieldLine(f, "help")->text(), x.rows[row].help) << row;
        EXPECT_FALSE(shown(fieldLine(f, "problem"))) << row;
    }
    // The controls are announced by their rows' labels; the toggles have no text of their own.
    EXPECT_EQ(shownNamed<QLineEdit>(settings, x.rows[0].label), port("port")->edit());
    EXPECT_EQ(shownNamed<QLineEdit>(settings, x.rows[1].label), port("grpcPort")->edit());
    EXPECT_EQ(shownNamed<QSpinBox>(settings, x.rows[2].label), control<QSpinBox>("runners"));
    EXPECT_EQ(shownNamed<QComboBox>(settings, x.rows[3].label), control<QComboBox>("uiLang"));
    // The numbers are positions in the list of fields: 4 is the demo row, 5 the tower row and 6
    // the updater row. Moving a row on the page means changing them here too.
    for (const auto& [row, name] : {std::pair{4, "demo"}, std::pair{5, "tower"}, std::pair{6, "updater"}}) {
        ASSERT_NE(toggle(name), nullptr) << name;
        EXPECT_EQ(shownNamed<QCheckBox>(settings, x.rows[row].label), toggle(name)) << row;
        EXPECT_TRUE(toggle(name)->text().isEmpty()) << row;
    }
    // The language options read the same in both languages.
    QComboBox* uiLang = control<QComboBox>("uiLang");
    EXPECT_EQ(uiLang->itemText(0), QStringLiteral("Türkçe"));
    EXPECT_EQ(uiLang->itemText(1), QStringLiteral("English"));
    // Until the user chooses otherwise, the product's language starts as the wizard's.
    EXPECT_EQ(uiLang->currentText(), x.lang.displayName());
}

// Runs the test once for each language, for example as
// Langs/SettingsPageTexts.EveryRowHasItsLabelHelpAndAccessibleName/en. The rows must stand in the
// same order as the list of fields.
INSTANTIATE_TEST_SUITE_P(
    Langs, SettingsPageTexts,
    testing::Values(
        Texts{
            "en",
            Lang::en,
            {{QStringLiteral("Web port"),
              QStringLiteral("The address you open: http://localhost:8470. Green dot: the port is free.")},
             {QStringLiteral("Runner port (gRPC)"), QStringLiteral("The port runners connect to the controller on.")},
             {QStringLiteral("Runners"), QStringLiteral("Containers that generate the load; 1–4 is enough on a Mac.")},
             {QStringLiteral("Interface language"),
              QStringLiteral("Orvantic starts in this language; each user can change it later.")},
             {QStringLiteral("Demo target"),
              QStringLiteral("Installs a small sample app so you can run a first test right away.")},
             {QStringLiteral("Redad (server metrics)"),
              QStringLiteral("Receives your servers' CPU/memory metrics over OTLP during tests.")},
             {QStringLiteral("One-click updater"),
              QStringLiteral("Installs new releases with one click inside Orvantic (a small helper with Docker "
                             "socket access).")}}},
        Texts{"tr",
              Lang::tr,
              {{QStringLiteral("Web portu"),
                QStringLiteral("Tarayıcıda açılan adres: http://localhost:8470. Yeşil nokta: port boş.")},
               {QStringLiteral("Runner portu (gRPC)"), QStringLiteral("Runner'ların denetleyiciye bağlandığı port.")},
               {QStringLiteral("Runner sayısı"),
                QStringLiteral("Yükü üreten kapsayıcı sayısı; bu Mac için 1–4 yeterli.")},
               {QStringLiteral("Arayüz dili"),
                QStringLiteral("Orvantic ilk açıldığında bu dilde başlar; sonra her kullanıcı değiştirebilir.")},
               {QStringLiteral("Demo hedefi"),
                QStringLiteral("İlk testi hemen çalıştırmak için küçük bir örnek uygulama kurar.")},
               {QStringLiteral("Redad (sunucu metrikleri)"),
                QStringLiteral("Test sırasında sunucularınızın CPU/bellek metriklerini OTLP ile alır.")},
               {QStringLiteral("Tek tıkla güncelleme"),
                QStringLiteral("Yeni sürümü Orvantic'ın içinden tek tıkla kurar (Docker soketine erişen küçük bir "
                               "yardımcı).")}}}),
    [](const testing::TestParamInfo<Texts>& info) { return std::string(info.param.name); });

TEST_F(SettingsPageTest, ABusyWebPortShowsARedDotAndTheHelpNamesIt) {
    openSettings();
    QTcpServer listening;
    // Port 0 lets the system pick an unused one. The server keeps listening until the test ends,
    // so that port stays taken while it is probed.
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost, 0));
    const QString busy = QString::number(listening.serverPort());
    PortField* web = port("port");
    QLabel* dot = web->findChild<QLabel*>(QStringLiteral("dot"));

    // The model probes the port on a worker once the typing has paused; the dot shows its answer.
    retype(web->edit(), busy);
    // The setting changes with the typing and does not wait for the probe, so it is checked before
    // the wait.
    EXPECT_EQ(model->config().port, listening.serverPort());
    // The shown state is optional: no value equals neither true nor false, so a missing answer
    // cannot pass for a free port here or in the wait below.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return web->shownBusy() == std::optional<bool>(true); }));
    EXPECT_EQ(dot->toolTip(), QStringLiteral("in use"));
    // The help follows the port typed, not the default, even though that port is busy.
    EXPECT_EQ(fieldLine(field("portField"), "help")->text(), QStringLiteral("The address you open: http://localhost:") +
                                                                 busy +
                                                                 QStringLiteral(". Green dot: the port is free."));

    // The server above still holds its port, so the dot can only turn to free by following the new
    // number.
    const int free = TestSupport::freePorts().first;
    retype(web->edit(), QString::number(free));
    EXPECT_EQ(model->config().port, free);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return web->shownBusy() == std::optional<bool>(false); }));
    EXPECT_EQ(dot->toolTip(), QStringLiteral("free"));
}

TEST_F(SettingsPageTest, TheRunnersStepperStopsAtOneAndAtSixtyFour) {
    openSettings();
    QSpinBox* runners = control<QSpinBox>("runners");
    // The presses must end at 1 and go no further.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(runners, Qt::Key_Down);
    EXPECT_EQ(model->config().runners, 1);
    EXPECT_EQ(runners->text(), QStringLiteral("1"));

    // Selects the old number so that the typed digits replace it instead of joining it.
    QTest::keyClick(runners, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(runners, QStringLiteral("63"));
    EXPECT_EQ(model->config().runners, 63);
    // From 63 the first press reaches 64, and the other two must change nothing.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(runners, Qt::Key_Up);
    EXPECT_EQ(model->config().runners, 64);
    EXPECT_EQ(runners->text(), QStringLiteral("64"));
}

TEST_F(SettingsPageTest, RedadShowsItsPortOnlyWhileOnAndOffKeepsThePort) {
    openSettings();
    QCheckBox* tower = toggle("tower");
    QLabel* towerPortLabel = control<QLabel>("towerPortLabel");
    PortField* towerPort = port("towerPort");
    ASSERT_NE(towerPortLabel, nullptr);
    ASSERT_NE(towerPort, nullptr);
    EXPECT_FALSE(shown(towerPortLabel));
    EXPECT_FALSE(shown(towerPort));

    // Space switches the focused kind of control, a check box, as a click would; the port and its
    // label appear only after that.
    QTest::keyClick(tower, Qt::Key_Space);
    settle();
    EXPECT_TRUE(model->config().tower);
    EXPECT_TRUE(shown(towerPortLabel));
    EXPECT_EQ(towerPortLabel->text(), QStringLiteral("port"));
    ASSERT_TRUE(shown(towerPort));
    EXPECT_EQ(towerPort->edit()->text(), QStringLiteral("4318"));
    retype(towerPort->edit(), QStringLiteral("4400"));
    EXPECT_EQ(model->config().towerPort, 4400);

    // Switching off hides the port again but leaves 4400 in the configuration, so it is not lost
    // while the row is off.
    QTest::keyClick(tower, Qt::Key_Space);
    settle();
    EXPECT_FALSE(model->config().tower);
    EXPECT_FALSE(shown(towerPortLabel));
    EXPECT_FALSE(shown(towerPort));
    EXPECT_EQ(model->config().towerPort, 4400);

    // The other two toggles edit their own settings.
    QTest::keyClick(toggle("demo"), Qt::Key_Space);
    QTest::keyClick(toggle("updater"), Qt::Key_Space);
    // Demo starts switched on and the updater off, so one key press each gives opposite results.
    EXPECT_FALSE(model->config().demo);
    EXPECT_TRUE(model->config().updater);
}

TEST_F(SettingsPageTest, ClickingARowsLabelTogglesItsBoxOrFocusesItsControl) {
    openSettings(Lang::tr);
    // Qt reports a focus widget only within the active window, so the focus checks below depend on
    // this call.
    QApplication::setActiveWindow(view.get());
    const auto clickLabel = [this](const char* row) {
        QLabel* label = fieldLine(field(row), "label");
        // On the text, near its start, where the eye reads the row's name.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, label->height() / 2));
        settle();
    };
    const struct {
        const char* row;
        // A plain function pointer is enough, since the lambdas in the table capture nothing. It
        // lets one loop read a different setting for each row.
        bool (*value)(const InstallConfig&);
        const char* box;
    } toggles[] = {
        {"demoField", [](const InstallConfig& c) { return c.demo; }, "demo"},
        {"towerField", [](const InstallConfig& c) { return c.tower; }, "tower"},
        {"updaterField", [](const InstallConfig& c) { return c.updater; }, "updater"},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.row);
        QCheckBox* box = toggle(t.box);
        ASSERT_NE(box, nullptr);
        // The rows do not all start in the same state, so the test compares with the value found
        // rather than a fixed one: the first click must reverse it and the second restore it.
        const bool before = t.value(model->config());
        clickLabel(t.row);
        EXPECT_EQ(t.value(model->config()), !before);
        EXPECT_EQ(box->isChecked(), !before);
        EXPECT_EQ(QApplication::focusWidget(), box);
        clickLabel(t.row);
        EXPECT_EQ(t.value(model->config()), before);
        // The box is announced by its row's label and stays beside the other rows' controls.
        EXPECT_EQ(box->accessibleName(), fieldLine(field(t.row), "label")->text());
        // Both left edges are converted to the settings page's coordinates, so the box must line
        // up with the web port's edit field.
        EXPECT_EQ(box->mapTo(settings, QPoint()).x(), port("port")->edit()->mapTo(settings, QPoint()).x());
    }
    // Any other row's label takes the user to its control.
    clickLabel("portField");
    EXPECT_EQ(QApplication::focusWidget(), port("port")->edit());
    clickLabel("runnersField");
    EXPECT_EQ(QApplication::focusWidget(), control<QSpinBox>("runners"));
    // Clicking the port's label moves the focus but must not change the port.
    EXPECT_EQ(model->config().port, 8470);
}

TEST_F(SettingsPageTest, ChoosingTheProductLanguageKeepsItWhenTheWizardLanguageChanges) {
    openSettings(Lang::en);
    QComboBox* menu = control<QComboBox>("uiLang");
    // Turkish is the first option and English the second, so one step up from English selects
    // Turkish.
    QTest::keyClick(menu, Qt::Key_Up);
    settle();
    EXPECT_EQ(model->config().uiLang, Lang::tr);
    EXPECT_TRUE(model->uiLangTouched());

    model->setLang(Lang::tr);
    // The step to Turkish alone would prove nothing, as it matches the choice already made.
    // Returning to English is what would overwrite it if the choice were not kept.
    model->setLang(Lang::en);
    settle();
    EXPECT_EQ(model->config().uiLang, Lang::tr);
    EXPECT_EQ(menu->currentText(), QStringLiteral("Türkçe"));
    // The page's texts follow the wizard's language, not the product's.
    EXPECT_EQ(fieldLine(field("uiLangField"), "label")->text(), QStringLiteral("Interface language"));
}

TEST_F(SettingsPageTest, TabWalksTheControlsInReadingOrder) {
    openSettings();
    // Redad's port is shown only while the toggle is on, and Tab passes over hidden controls, so
    // it must be switched on to take its place in the order.
    model->editConfig([](InstallConfig& c) { c.tower = true; });
    settle();
    QApplication::setActiveWindow(view.get());
    port("port")->edit()->setFocus();
    // The web port's field already has the focus, so the list begins with the control after it. It
    // ends at the wizard's back button, which shows that Tab leaves the page.
    const QList<QWidget*> order = {port("grpcPort")->edit(),
                                   control<QSpinBox>("runners"),
                                   control<QComboBox>("uiLang"),
                                   toggle("demo"),
                                   toggle("tower"),
                                   port("towerPort")->edit(),
                                   toggle("updater"),
                                   WizardWindow::backButton(*view)};
    for (QWidget* next : order) {
        // Each key goes to whatever has the focus now, so the steps build on each other and one
        // wrong step usually fails the later ones too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->accessibleName().toStdString();
    }
}

TEST_F(SettingsPageTest, ProblemsShowUnderTheirRowsAndKeepThePage) {
    openSettings();
    // A free port is used for both fields, so the only thing wrong with them is that they are
    // equal.
    const QString same = QString::number(TestSupport::freePorts().first);
    retype(port("port")->edit(), same);
    retype(port("grpcPort")->edit(), same);
    // Redad has to be on before its port field is shown and can be filled in.
    QTest::keyClick(toggle("tower"), Qt::Key_Space);
    settle();
    retype(port("towerPort")->edit(), QStringLiteral("0"));
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    ASSERT_TRUE(ModelTest::settled(*model)); // the ports are probed on a worker
    settle();

    EXPECT_EQ(model->page(), Page::settings);
    // When the two ports are equal, the problem stands under the runner port only; the web port's
    // row stays without one. Redad's port has no row of its own, so its problem appears under the
    // toggle's row.
    EXPECT_EQ(shownProblem("grpcPortField"), QStringLiteral("The web and runner ports cannot be the same."));
    EXPECT_EQ(shownProblem("towerField"), QStringLiteral("Not a valid port: 0"));
    for (const char* row : {"portField", "runnersField", "demoField"})
        EXPECT_EQ(shownProblem(row), std::nullopt) << row;

    // In the other language at once.
    model->setLang(Lang::tr);
    settle();
    EXPECT_EQ(shownProblem("grpcPortField"), QStringLiteral("Web ve runner portu aynı olamaz."));
}
