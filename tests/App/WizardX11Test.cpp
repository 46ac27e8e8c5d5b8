// The real program under a real X server: started without arguments, its window found and driven with xdotool
// (keys, and clicks at the places the same views lay their controls out), through a fresh install against the
// fake docker. This is the entry, the platform plugin and the event loop that off-screen tests cannot reach.
#include "../Views/ViewTestSupport.h"
#include "Views/Theme.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

// The pauses that let the program take a key or a click before the next one, stretched by ORVANTIC_TEST_SLOWDOWN
// (a whole number, set by the sanitizer runs, whose program is several times slower).
void pause(int ms) {
    static const int factor = std::max(1, qEnvironmentVariableIntValue("ORVANTIC_TEST_SLOWDOWN"));
    QThread::msleep(ms * factor);
}

// Runs a command to its end and answers its standard output, trimmed.
QString run(const QString& program, const QStringList& args, const QString& display) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool waitFor(const std::function<bool()>& pred, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The centre of a control of the window, in window coordinates, as the same views lay it out.
QPoint centreOf(QWidget* control, QWidget* window) {
    return control->mapTo(window, control->rect().center());
}

} // namespace

class WizardOnX11 : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is installed by scripts/setup.sh";
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is installed by scripts/setup.sh";
        // -displayfd: the server picks a free display and writes its number on standard output when it is ready.
        server.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(server.waitForStarted(10000));
        ASSERT_TRUE(waitFor([this] {
            server.waitForReadyRead(100);
            number += QString::fromUtf8(server.readAllStandardOutput());
            return number.endsWith(QLatin1Char('\n'));
        }));
        display = QLatin1Char(':') + number.trimmed();
    }
    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        server.terminate();
        server.waitForFinished(5000);
        Window::TearDown();
    }

    void startInstaller(const QString& dockerLog) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96")); // the same layout as the off-screen views
        env.insert(QStringLiteral("FAKE_DOCKER_LOG"), dockerLog);
        env.remove(QStringLiteral("FAKE_DOCKER_STATE_DIR")); // the model tests' switchable state is not for it
        // The fixtures' fake docker, which carries a whole install through (pull, up, health).
        env.insert(QStringLiteral("PATH"),
                   TestSupport::fakeBinDir() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("ORVANTIC_WAIT_SECONDS"), QStringLiteral("5"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(TestSupport::installerBinary(), {});
        ASSERT_TRUE(app.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] {
            window = run(xdotool, {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Orvantic ")},
                         display)
                         .section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty();
        })) << "the wizard window did not appear";
        // Wait until it is mapped and takes keys.
        run(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}, display);
        run(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, display);
        pause(300);
    }

    void key(const QString& keys) {
        run(xdotool, {QStringLiteral("key"), QStringLiteral("--window"), window, keys}, display);
        pause(250);
    }
    void type(const QString& text) {
        run(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}, display);
        pause(150);
    }
    void click(QPoint at) {
        run(xdotool,
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")},
            display);
        pause(250);
    }
    // Clicks into the line edit, selects what it holds and types text over it.
    void retype(QWidget* edit, const QString& text) {
        click(centreOf(edit, view.get()));
        key(QStringLiteral("ctrl+a"));
        type(text);
    }

    QProcess server, app;
    QString xdotool, display, number, window;
};

TEST_F(WizardOnX11, FreshInstallWithKeysAndClicks) {
    // The same views in this process, in the program's style, tell where the controls are.
    QApplication::setStyle(Theme::wizardStyle());
    open(TestSupport::builtPayloadDir());
    const QString dir = path("wizard-install");
    const QString dockerLog = path("docker.log");
    startInstaller(dockerLog);
    EXPECT_EQ(run(xdotool, {QStringLiteral("getwindowname"), window}, display), QStringLiteral("Orvantic Installer"));
    const QStringList geometry =
        run(xdotool, {QStringLiteral("getwindowgeometry"), window}, display).split(QLatin1Char('\n'));
    EXPECT_TRUE(geometry.last().contains(QStringLiteral("820x580"))) << geometry.join(' ').toStdString();

    key(QStringLiteral("Return")); // welcome → checks, which asks docker
    ASSERT_TRUE(waitFor([&] { return TestSupport::readFile(dockerLog).contains("compose version"); }));
    pause(500);
    key(QStringLiteral("Return")); // checks pass → licence

    model->setPage(Page::license);
    settle();
    auto* agree = page()->findChild<QCheckBox*>();
    ASSERT_NE(agree, nullptr);
    click(centreOf(agree, view.get()));
    key(QStringLiteral("Return")); // I agree → folder

    model->setPage(Page::folder);
    settle();
    auto* folder = page()->findChild<QLineEdit*>();
    ASSERT_NE(folder, nullptr);
    retype(folder, dir);
    key(QStringLiteral("Return")); // → settings

    model->setPage(Page::settings);
    settle();
    const auto [web, grpc] = TestSupport::freePorts();
    const QList<QLineEdit*> ports = page()->findChildren<QLineEdit*>();
    ASSERT_GE(ports.size(), 2);
    retype(ports.at(0), QString::number(web));
    retype(ports.at(1), QString::number(grpc));
    key(QStringLiteral("Return")); // → admin
    key(QStringLiteral("Return")); // no administrator → summary
    key(QStringLiteral("Return")); // Install

    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(dir + QStringLiteral("/orvantic-install-info.txt")); }, 60000))
        << "the install did not finish";
    const QByteArray env = TestSupport::readFile(dir + QStringLiteral("/deploy/docker/.env"));
    EXPECT_TRUE(env.contains("ORVANTIC_PORT=" + QByteArray::number(web)));
    EXPECT_TRUE(env.contains("ORVANTIC_GRPC_PORT=" + QByteArray::number(grpc)));
    EXPECT_EQ(TestSupport::readFile(dir + QStringLiteral("/VERSION")).trimmed(),
              TestSupport::readFile(TestSupport::builtPayloadDir() + QStringLiteral("/VERSION")).trimmed());

    // The finish page's Close ends the program.
    pause(1000);
    key(QStringLiteral("Return"));
    ASSERT_TRUE(app.waitForFinished(15000)) << "Close did not end the program";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}
