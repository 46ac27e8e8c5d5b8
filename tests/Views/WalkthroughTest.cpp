// The whole wizard driven the way a user drives it, with keys and clicks only, against the fake docker: a fresh
// install, a failing run and its copied log, then maintenance with an uninstall. The folder the runs leave on disk
// is the proof, not only the screen.
#include "ViewTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

// An install script that leaves a real installation behind (its settings file, version and setup code), and an
// uninstall script that removes the folder when asked to purge.
QString workingPayload(const QString& dir) {
    return ModelTest::makePayload(dir,
                                  "echo '==> [1] Checks'\n"
                                  "echo '==> [2] Settings'\n"
                                  "port=8470\n"
                                  "while [ $# -gt 0 ]; do [ \"$1\" = --port ] && port=$2; shift; done\n"
                                  "mkdir -p deploy/docker\n"
                                  "printf 'ORVANTIC_SECRET_KEY=k\\nORVANTIC_PORT=%s\\nORVANTIC_GRPC_PORT=8471\\n"
                                  "ORVANTIC_SETUP_CODE=AB12-CD34\\n' \"$port\" > deploy/docker/.env\n"
                                  "echo 1.4.2 > VERSION\n"
                                  "echo '==> [3] Done'\n",
                                  "echo '==> Removing'\n"
                                  "for a in \"$@\"; do [ \"$a\" = --purge ] && rm -rf \"$PWD\"; done\n"
                                  "exit 0\n");
}

} // namespace

class Walkthrough : public Window {
protected:
    void press(Qt::Key key = Qt::Key_Return) {
        QTest::keyClick(view.get(), key);
        ASSERT_TRUE(ModelTest::settled(*model)); // files may be read on a worker first
        settle();
    }
    template <typename W> W* find(const QString& name) {
        W* w = shownNamed<W>(page(), name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Clicks a control where a user would: a check box or radio button on its box, anything else in its middle.
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        const bool hasBox = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, hasBox ? QPoint(6, w->height() / 2) : w->rect().center());
        settle();
    }
    void waitForPage(Page p) {
        ASSERT_TRUE(TestSupport::waitUntil([&] { return model->page() == p && !model->busy(); }, 30000));
        settle();
    }
};

TEST_F(Walkthrough, FreshInstallThenUninstallFromMaintenance) {
    open(workingPayload(path("payload")));
    const QString dir = path("orvantic");

    press(); // welcome → checks, which starts the checks
    EXPECT_EQ(model->page(), Page::checks);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return WizardWindow::forwardButton(*view)->isEnabled(); }));
    press(); // → licence
    ASSERT_EQ(model->page(), Page::license);
    press(); // not accepted yet: nothing happens
    EXPECT_EQ(model->page(), Page::license);
    click(page()->findChild<QCheckBox*>());
    EXPECT_TRUE(model->accepted());
    press(); // → folder

    ASSERT_EQ(model->page(), Page::folder);
    auto* folder = page()->findChild<QLineEdit*>();
    ASSERT_NE(folder, nullptr);
    folder->setFocus();
    folder->selectAll();
    QTest::keyClicks(folder, dir);
    EXPECT_EQ(model->config().dir, dir);
    press(); // → settings

    ASSERT_EQ(model->page(), Page::settings);
    const auto [web, grpc] = TestSupport::freePorts();
    const QList<QLineEdit*> ports = page()->findChildren<QLineEdit*>();
    ASSERT_GE(ports.size(), 2);
    for (const auto& [edit, port] : {std::pair{ports.at(0), web}, std::pair{ports.at(1), grpc}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(port));
    }
    EXPECT_EQ(model->config().port, web);
    EXPECT_EQ(model->config().grpcPort, grpc);
    press(); // → admin
    ASSERT_EQ(model->page(), Page::admin);
    press(); // no administrator → summary
    ASSERT_EQ(model->page(), Page::summary);
    EXPECT_EQ(WizardWindow::forwardButton(*view)->text(), QStringLiteral("Install"));
    press(); // Install

    waitForPage(Page::finish);
    ASSERT_TRUE(model->outcome() && model->outcome()->isSuccess());
    EXPECT_TRUE(ExistingInstall::detect(dir).has_value());
    EXPECT_TRUE(TestSupport::readFile(dir + QStringLiteral("/deploy/docker/.env"))
                    .contains("ORVANTIC_PORT=" + QByteArray::number(web)));
    EXPECT_FALSE(shown(WizardWindow::copyLogButton(*view)));
    EXPECT_TRUE(shownTexts(page()).contains(QStringLiteral("AB12-CD34"))); // the setup code
    press();                                                               // Close
    EXPECT_EQ(desktop.quits, 1);

    // Opened again, the wizard finds the installation and offers maintenance.
    view.reset();
    model.reset();
    open(workingPayload(path("payload")));
    ASSERT_EQ(model->page(), Page::maintenance);
    click(find<QRadioButton>(QStringLiteral("Uninstall")));
    EXPECT_EQ(model->config().action, Action::uninstall);
    click(find<QRadioButton>(QStringLiteral("Delete (all data, keys and the folder are deleted; cannot be undone)")));
    EXPECT_FALSE(model->config().keepData);
    press(); // → checks
    ASSERT_TRUE(TestSupport::waitUntil([&] { return WizardWindow::forwardButton(*view)->isEnabled(); }));
    press(); // → summary
    ASSERT_EQ(model->page(), Page::summary);
    EXPECT_EQ(WizardWindow::forwardButton(*view)->text(), QStringLiteral("Uninstall"));
    press(); // Uninstall
    waitForPage(Page::finish);
    ASSERT_TRUE(model->outcome() && model->outcome()->isSuccess());
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_TRUE(shownTexts(page()).contains(QStringLiteral("Orvantic has been removed.")));
}

TEST_F(Walkthrough, FailedRunOffersTheLogToCopy) {
    open(ModelTest::makePayload(path("payload"), "echo '==> [1] Pulling images'\n"
                                                 "echo 'ERROR: Could not pull the images.'\n"
                                                 "echo 'Fix: Check the internet connection.'\n"
                                                 "echo 'Code: OV-1.4.2-L9'\n"
                                                 "exit 3\n"));
    model->editConfig([this](InstallConfig& c) { c.dir = path("failing"); });
    model->setAccepted(true);
    model->setPage(Page::summary);
    settle();
    press(); // Install
    waitForPage(Page::finish);
    ASSERT_TRUE(model->outcome() && !model->outcome()->isSuccess());
    EXPECT_EQ(WizardWindow::pageTitle(*view)->text(), QStringLiteral("Result"));
    EXPECT_TRUE(shownTexts(page()).contains(QStringLiteral("Could not pull the images.")));
    ASSERT_TRUE(shown(WizardWindow::copyLogButton(*view)));
    click(WizardWindow::copyLogButton(*view));
    ASSERT_EQ(desktop.copied.size(), 1);
    EXPECT_TRUE(desktop.copied.first().contains(QStringLiteral("ERROR: Could not pull the images.")));
    EXPECT_TRUE(desktop.copied.first().contains(QStringLiteral("==> [1] Pulling images")));
    // The run left its failure report next to its log.
    ASSERT_TRUE(model->reportFile());
    EXPECT_TRUE(QFileInfo::exists(*model->reportFile()));
}
