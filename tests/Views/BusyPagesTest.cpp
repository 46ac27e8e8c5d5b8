// The folder and settings pages while what they show hangs (a network volume that no longer answers, a port probe
// that takes its time): the user types and moves between pages with the window answering, the pages show that the
// answer is not in yet, the answers arrive once released, and an answer about a value typed over is dropped.
#include "Gates.h"
#include "ViewTestSupport.h"
#include "Views/FolderPage.h"
#include "Views/PortField.h"
#include "Views/SettingsPage.h"
#include "Views/Spinner.h"

#include <QTimer>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

// While blocked() holds, a timer started on the main thread fires: the event loop turns.
bool eventLoopTurnsWhile(const std::function<bool()>& blocked) {
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return TestSupport::waitUntil([&] { return fired && blocked(); }, 3000);
}

} // namespace

class BusyPagesTest : public Window {
protected:
    void openWith(const FileSystem& fs, WizardModel::PortBusy probe) {
        model = makeModel(ModelTest::makePayload(path("payload"), "exit 0\n"), Lang::en, fs, std::move(probe));
        view = std::make_unique<WizardView>(*model);
        view->show();
        settle();
    }
    void show(Page p) {
        model->setPage(p);
        settle();
    }
    // The settings page's port fields ("port", "grpcPort"), by their names.
    PortField* port(const char* name) const { return page()->findChild<PortField*>(QString::fromLatin1(name)); }
};

TEST_F(BusyPagesTest, SettingsPageWhileThePortProbeHangs) {
    GatedProbe probe({8470, 9101});
    openWith(FileSystem::standard(), probe.probe());
    show(Page::settings);
    auto* settings = qobject_cast<SettingsPage*>(page());
    ASSERT_NE(settings, nullptr);
    PortField* web = port("port");
    PortField* runner = port("grpcPort");
    ASSERT_NE(web, nullptr);
    ASSERT_NE(runner, nullptr);

    // The page's look at 8470 and 8471 hangs: the window answers, and neither dot claims to know.
    EXPECT_TRUE(eventLoopTurnsWhile([&] { return probe.waiting(); }));
    EXPECT_EQ(web->shownBusy(), std::nullopt);
    EXPECT_EQ(runner->shownBusy(), std::nullopt);
    EXPECT_EQ(web->findChild<QLabel*>(QStringLiteral("dot"))->toolTip(), QStringLiteral("checking"));

    // Typing over the web port, leaving the page and coming back.
    retype(web->edit(), QStringLiteral("9100"));
    EXPECT_TRUE(eventLoopTurnsWhile([&] { return probe.waiting(); }));
    QTest::mouseClick(WizardWindow::backButton(*view), Qt::LeftButton);
    EXPECT_EQ(model->page(), Page::folder);
    EXPECT_TRUE(eventLoopTurnsWhile([&] { return probe.waiting(); }));
    show(Page::settings);
    settings = qobject_cast<SettingsPage*>(page());
    ASSERT_NE(settings, nullptr);
    web = port("port");
    retype(web->edit(), QStringLiteral("9101"));
    EXPECT_EQ(model->config().port, 9101);
    EXPECT_EQ(web->shownBusy(), std::nullopt);

    // The forward button waits for its own probe, with the window answering.
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    EXPECT_TRUE(model->busy());
    EXPECT_TRUE(eventLoopTurnsWhile([&] { return probe.waiting(); }));
    EXPECT_FALSE(WizardWindow::forwardButton(*view)->isEnabled());
    EXPECT_FALSE(shown(WizardWindow::backButton(*view)));
    EXPECT_EQ(model->page(), Page::settings);
    EXPECT_TRUE(model->problems().isEmpty());

    probe.open();
    ASSERT_TRUE(ModelTest::settled(*model));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->portsKnown(); }));
    settle();
    // 8470 was asked about (and is taken) but was typed over: its answer is nowhere.
    EXPECT_TRUE(probe.asked().contains(8470));
    EXPECT_EQ(model->ports(), (QMap<int, bool>{{8471, false}, {9101, true}}));
    EXPECT_EQ(web->shownBusy(), std::optional<bool>(true));
    EXPECT_EQ(web->findChild<QLabel*>(QStringLiteral("dot"))->toolTip(), QStringLiteral("in use"));
    EXPECT_EQ(port("grpcPort")->shownBusy(), std::optional<bool>(false));
    EXPECT_EQ(model->page(), Page::settings);
    EXPECT_EQ(shownProblem(settings->findChild<Field*>(QStringLiteral("portField"))),
              QStringLiteral("Port 9101 is used by another application; pick another one."));
}

TEST_F(BusyPagesTest, FolderPageWhileTheDiskHangs) {
    const QString first = path("first");
    const QString second = path("second");
    TestSupport::writeFile(first + QStringLiteral("/from-first.txt"), "1\n");
    TestSupport::writeFile(second + QStringLiteral("/from-second.txt"), "2\n");
    GatedFileSystem fs;
    openWith(fs, [](int) { return false; });
    model->setAccepted(true);
    model->editConfig([&](InstallConfig& c) { c.dir = first; });
    QStringList seen; // every folder the model published as looked at, by the file it holds
    QObject::connect(model.get(), &WizardModel::changed, [&](WizardModel::Property p) {
        if (p == WizardModel::Property::folder && model->folder())
            seen << model->folder()->others;
    });
    show(Page::folder);
    auto* folder = qobject_cast<FolderPage*>(page());
    ASSERT_NE(folder, nullptr);
    auto* others = folder->findChild<QLabel*>(QStringLiteral("othersNote"));

    // The look at the first folder hangs: the window answers, and the page says nothing about the folder yet.
    EXPECT_TRUE(eventLoopTurnsWhile([&] { return fs.readerWaiting(); }));
    EXPECT_FALSE(model->folder());
    EXPECT_FALSE(shown(others));

    // Typing another folder over it, leaving the page and coming back.
    retype(folder->findChild<QLineEdit*>(QStringLiteral("folder")), second);
    EXPECT_TRUE(eventLoopTurnsWhile([&] { return fs.readerWaiting(); }));
    QTest::mouseClick(WizardWindow::backButton(*view), Qt::LeftButton);
    EXPECT_EQ(model->page(), Page::license);
    EXPECT_TRUE(eventLoopTurnsWhile([&] { return fs.readerWaiting(); }));
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    settle();
    ASSERT_EQ(model->page(), Page::folder);
    folder = qobject_cast<FolderPage*>(page());
    others = folder->findChild<QLabel*>(QStringLiteral("othersNote"));
    EXPECT_FALSE(model->folder());
    EXPECT_FALSE(shown(others));

    // The forward button waits for its own look, with the window answering.
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    EXPECT_TRUE(model->busy());
    EXPECT_TRUE(eventLoopTurnsWhile([&] { return fs.readerWaiting(); }));
    EXPECT_TRUE(shown(folder->findChild<Spinner*>(QStringLiteral("folderSpinner"))));
    EXPECT_EQ(model->page(), Page::folder);

    fs.open();
    ASSERT_TRUE(ModelTest::settled(*model));
    // The press found nothing in the way, so the flow went on; the look at the first folder was dropped.
    EXPECT_EQ(model->page(), Page::settings);
    EXPECT_EQ(model->config().dir, second);
    EXPECT_EQ(seen, QStringList{QStringLiteral("from-second.txt")});
    ASSERT_TRUE(model->folder());
    EXPECT_EQ(model->folder()->others, QStringList{QStringLiteral("from-second.txt")});

    // Back on the folder page, the note names what is in the second folder.
    show(Page::folder);
    folder = qobject_cast<FolderPage*>(page());
    others = folder->findChild<QLabel*>(QStringLiteral("othersNote"));
    EXPECT_TRUE(shown(others));
    EXPECT_TRUE(others->text().contains(QStringLiteral("from-second.txt")));
}
