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

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

struct Row {
    QString label;
    QString help;
};

struct Texts {
    const char* name;
    Lang lang;
    QList<Row> rows; // in page order, the web port's help for port 8470
};

using TestSupport::PrintTo; // cases are listed by name

} // namespace

class SettingsPageTest : public Window {
protected:
    void openSettings(Lang lang = Lang::en) {
        settings = openOn<SettingsPage>(Page::settings, lang);
        ASSERT_NE(settings, nullptr);
    }
    std::optional<QString> shownProblem(SettingsPage::Row row) const {
        return ViewTest::shownProblem(settings->field(row));
    }

    SettingsPage* settings = nullptr;
};

class SettingsPageTexts : public SettingsPageTest, public testing::WithParamInterface<Texts> {};

TEST_P(SettingsPageTexts, EveryRowHasItsLabelHelpAndAccessibleName) {
    const Texts& x = GetParam();
    openSettings(x.lang);
    ASSERT_EQ(x.rows.size(), int(SettingsPage::rowCount));
    for (int row = 0; row < SettingsPage::rowCount; ++row) {
        Field* field = settings->field(SettingsPage::Row(row));
        EXPECT_TRUE(shown(field));
        EXPECT_EQ(field->labelWidget()->text(), x.rows[row].label) << row;
        EXPECT_EQ(field->helpWidget()->text(), x.rows[row].help) << row;
        EXPECT_FALSE(shown(field->problemWidget())) << row;
    }
    // The controls are announced by their rows' labels; the toggles have no text of their own.
    EXPECT_EQ(shownNamed<QLineEdit>(settings, x.rows[0].label), settings->portField()->edit());
    EXPECT_EQ(shownNamed<QLineEdit>(settings, x.rows[1].label), settings->grpcPortField()->edit());
    EXPECT_EQ(shownNamed<QSpinBox>(settings, x.rows[2].label), settings->runnersStepper());
    EXPECT_EQ(shownNamed<QComboBox>(settings, x.rows[3].label), settings->uiLangMenu());
    for (const auto& [row, toggle] : {std::pair{4, settings->demoToggle()}, std::pair{5, settings->towerToggle()},
                                      std::pair{6, settings->updaterToggle()}}) {
        EXPECT_EQ(shownNamed<QCheckBox>(settings, x.rows[row].label), toggle) << row;
        EXPECT_TRUE(toggle->text().isEmpty()) << row;
    }
    // The language options read the same in both languages.
    EXPECT_EQ(settings->uiLangMenu()->itemText(0), QStringLiteral("Türkçe"));
    EXPECT_EQ(settings->uiLangMenu()->itemText(1), QStringLiteral("English"));
    EXPECT_EQ(settings->uiLangMenu()->currentText(), x.lang.displayName());
}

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
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost, 0));
    const QString busy = QString::number(listening.serverPort());
    PortField* port = settings->portField();

    // The model probes the port on a worker once the typing has paused; the dot shows its answer.
    retype(port->edit(), busy);
    EXPECT_EQ(model->config().port, listening.serverPort());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return port->shownBusy() == std::optional<bool>(true); }));
    EXPECT_EQ(port->dot()->toolTip(), QStringLiteral("in use"));
    EXPECT_EQ(settings->field(SettingsPage::webPort)->helpWidget()->text(),
              QStringLiteral("The address you open: http://localhost:") + busy +
                  QStringLiteral(". Green dot: the port is free."));

    const int free = TestSupport::freePorts().first;
    retype(port->edit(), QString::number(free));
    EXPECT_EQ(model->config().port, free);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return port->shownBusy() == std::optional<bool>(false); }));
    EXPECT_EQ(port->dot()->toolTip(), QStringLiteral("free"));
}

TEST_F(SettingsPageTest, TheRunnersStepperStopsAtOneAndAtSixtyFour) {
    openSettings();
    QSpinBox* runners = settings->runnersStepper();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(runners, Qt::Key_Down);
    EXPECT_EQ(model->config().runners, 1);
    EXPECT_EQ(runners->text(), QStringLiteral("1"));

    QTest::keyClick(runners, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(runners, QStringLiteral("63"));
    EXPECT_EQ(model->config().runners, 63);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(runners, Qt::Key_Up);
    EXPECT_EQ(model->config().runners, 64);
    EXPECT_EQ(runners->text(), QStringLiteral("64"));
}

TEST_F(SettingsPageTest, RedadShowsItsPortOnlyWhileOnAndOffKeepsThePort) {
    openSettings();
    QCheckBox* tower = settings->towerToggle();
    EXPECT_FALSE(shown(settings->towerPortLabel()));
    EXPECT_FALSE(shown(settings->towerPortField()));

    QTest::keyClick(tower, Qt::Key_Space);
    settle();
    EXPECT_TRUE(model->config().tower);
    EXPECT_TRUE(shown(settings->towerPortLabel()));
    EXPECT_EQ(settings->towerPortLabel()->text(), QStringLiteral("port"));
    ASSERT_TRUE(shown(settings->towerPortField()));
    EXPECT_EQ(settings->towerPortField()->edit()->text(), QStringLiteral("4318"));
    retype(settings->towerPortField()->edit(), QStringLiteral("4400"));
    EXPECT_EQ(model->config().towerPort, 4400);

    QTest::keyClick(tower, Qt::Key_Space);
    settle();
    EXPECT_FALSE(model->config().tower);
    EXPECT_FALSE(shown(settings->towerPortLabel()));
    EXPECT_FALSE(shown(settings->towerPortField()));
    EXPECT_EQ(model->config().towerPort, 4400);

    // The other two toggles edit their own settings.
    QTest::keyClick(settings->demoToggle(), Qt::Key_Space);
    QTest::keyClick(settings->updaterToggle(), Qt::Key_Space);
    EXPECT_FALSE(model->config().demo);
    EXPECT_TRUE(model->config().updater);
}

TEST_F(SettingsPageTest, ClickingARowsLabelTogglesItsBoxOrFocusesItsControl) {
    openSettings(Lang::tr);
    QApplication::setActiveWindow(view.get());
    const auto clickLabel = [this](SettingsPage::Row row) {
        QLabel* label = settings->field(row)->labelWidget();
        // On the text, near its start, where the eye reads the row's name.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, label->height() / 2));
        settle();
    };
    const struct {
        SettingsPage::Row row;
        bool (*value)(const InstallConfig&);
        QCheckBox* (SettingsPage::*box)() const;
    } toggles[] = {
        {SettingsPage::demo, [](const InstallConfig& c) { return c.demo; }, &SettingsPage::demoToggle},
        {SettingsPage::tower, [](const InstallConfig& c) { return c.tower; }, &SettingsPage::towerToggle},
        {SettingsPage::updater, [](const InstallConfig& c) { return c.updater; }, &SettingsPage::updaterToggle},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(int(t.row));
        const bool before = t.value(model->config());
        clickLabel(t.row);
        EXPECT_EQ(t.value(model->config()), !before);
        EXPECT_EQ((settings->*t.box)()->isChecked(), !before);
        EXPECT_EQ(QApplication::focusWidget(), (settings->*t.box)());
        clickLabel(t.row);
        EXPECT_EQ(t.value(model->config()), before);
        // The box is announced by its row's label and stays beside the other rows' controls.
        EXPECT_EQ((settings->*t.box)()->accessibleName(), settings->field(t.row)->labelWidget()->text());
        EXPECT_EQ((settings->*t.box)()->mapTo(settings, QPoint()).x(),
                  settings->portField()->edit()->mapTo(settings, QPoint()).x());
    }
    // Any other row's label takes the user to its control.
    clickLabel(SettingsPage::webPort);
    EXPECT_EQ(QApplication::focusWidget(), settings->portField()->edit());
    clickLabel(SettingsPage::runners);
    EXPECT_EQ(QApplication::focusWidget(), settings->runnersStepper());
    EXPECT_EQ(model->config().port, 8470);
}

TEST_F(SettingsPageTest, ChoosingTheProductLanguageKeepsItWhenTheWizardLanguageChanges) {
    openSettings(Lang::en);
    QComboBox* menu = settings->uiLangMenu();
    QTest::keyClick(menu, Qt::Key_Up);
    settle();
    EXPECT_EQ(model->config().uiLang, Lang::tr);
    EXPECT_TRUE(model->uiLangTouched());

    model->setLang(Lang::tr);
    model->setLang(Lang::en);
    settle();
    EXPECT_EQ(model->config().uiLang, Lang::tr);
    EXPECT_EQ(menu->currentText(), QStringLiteral("Türkçe"));
    // The page's texts follow the wizard's language, not the product's.
    EXPECT_EQ(settings->field(SettingsPage::uiLang)->labelWidget()->text(), QStringLiteral("Interface language"));
}

TEST_F(SettingsPageTest, TabWalksTheControlsInReadingOrder) {
    openSettings();
    model->editConfig([](InstallConfig& c) { c.tower = true; });
    settle();
    QApplication::setActiveWindow(view.get());
    settings->portField()->edit()->setFocus();
    const QList<QWidget*> order = {settings->grpcPortField()->edit(),
                                   settings->runnersStepper(),
                                   settings->uiLangMenu(),
                                   settings->demoToggle(),
                                   settings->towerToggle(),
                                   settings->towerPortField()->edit(),
                                   settings->updaterToggle(),
                                   WizardWindow::backButton(*view)};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->accessibleName().toStdString();
    }
}

TEST_F(SettingsPageTest, ProblemsShowUnderTheirRowsAndKeepThePage) {
    openSettings();
    const QString same = QString::number(TestSupport::freePorts().first);
    retype(settings->portField()->edit(), same);
    retype(settings->grpcPortField()->edit(), same);
    QTest::keyClick(settings->towerToggle(), Qt::Key_Space);
    settle();
    retype(settings->towerPortField()->edit(), QStringLiteral("0"));
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    ASSERT_TRUE(ModelTest::settled(*model)); // the ports are probed on a worker
    settle();

    EXPECT_EQ(model->page(), Page::settings);
    EXPECT_EQ(shownProblem(SettingsPage::grpcPort), QStringLiteral("The web and runner ports cannot be the same."));
    EXPECT_EQ(shownProblem(SettingsPage::tower), QStringLiteral("Not a valid port: 0"));
    for (const SettingsPage::Row row : {SettingsPage::webPort, SettingsPage::runners, SettingsPage::demo})
        EXPECT_EQ(shownProblem(row), std::nullopt) << row;

    // In the other language at once.
    model->setLang(Lang::tr);
    settle();
    EXPECT_EQ(shownProblem(SettingsPage::grpcPort), QStringLiteral("Web ve runner portu aynı olamaz."));
}
