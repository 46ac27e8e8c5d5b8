// The real program under a real X server: started without arguments, its window found and driven with xdotool
// (keys, and clicks at the places the same views lay their controls out), through a fresh install against the
// fake docker. This is the entry, the platform plugin and the event loop that off-screen tests cannot reach.
//
// Nothing here waits for a fixed time: before the first key the window is mapped at its final size and holds the
// keyboard focus, and each step waits for what the window shows. The window's pixels are read from the X server
// (xwd) and the page title (or a check box) is matched against the same views rendered in this process; the
// closest rendering says which page is up, so small differences between the two renderers do not matter.
#include "../Views/ViewTestSupport.h"
#include "Views/Theme.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <limits>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

// Waits are stretched by ORVANTIC_TEST_SLOWDOWN (a whole number, set by the sanitizer runs, whose program is
// several times slower).
int stretched(int ms) {
    static const int factor = std::max(1, qEnvironmentVariableIntValue("ORVANTIC_TEST_SLOWDOWN"));
    return ms * factor;
}

// Runs a command to its end and answers its standard output.
QByteArray runRaw(const QString& program, const QStringList& args, const QString& display) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(20000);
    return p.readAllStandardOutput();
}

QString run(const QString& program, const QStringList& args, const QString& display) {
    return QString::fromUtf8(runRaw(program, args, display)).trimmed();
}

bool waitFor(const std::function<bool()>& pred, int ms = 20000) {
    QDeadlineTimer deadline(stretched(ms));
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

QRect rectOf(QWidget* control, QWidget* window) {
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

// An X window dump (the xwd format: a big-endian header, a colour map, then rows of pixels) as an image; a null
// image when it is not a true-colour dump of 24 or 32 bits per pixel.
QImage fromXwd(const QByteArray& dump) {
    constexpr int fields = 25;
    if (dump.size() < qsizetype(fields) * 4)
        return {};
    auto field = [&](int i) { return qFromBigEndian<quint32>(dump.constData() + qsizetype(4) * i); };
    const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const quint32 byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const quint32 masks[3] = {field(14), field(15), field(16)};
    const quint32 colours = field(19);
    constexpr quint32 zPixmap = 2;
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    if (format != zPixmap || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || width > 10000 ||
        height > 10000 || masks[0] == 0 || masks[1] == 0 || masks[2] == 0 ||
        start + qint64(bytesPerLine) * height > dump.size() || bytesPerLine < width * (bitsPerPixel / 8))
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    const int step = int(bitsPerPixel / 8);
    for (quint32 y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(dump.constData() + start + qint64(y) * bytesPerLine);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const uchar* p = row + qsizetype(x) * step;
            quint32 v = 0;
            for (int b = 0; b < step; ++b)
                v |= quint32(p[byteOrder == 0 ? b : step - 1 - b]) << (8 * b);
            int channel[3];
            for (int c = 0; c < 3; ++c)
                channel[c] = int((v & masks[c]) >> std::countr_zero(masks[c]));
            out[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }
    return image;
}

// How far apart two renderings of one region are: the mean difference of their grey levels.
double distance(const QImage& a, const QImage& b) {
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8).scaled(ga.size());
    qint64 sum = 0;
    for (int y = 0; y < ga.height(); ++y) {
        const uchar* ra = ga.constScanLine(y);
        const uchar* rb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x)
            sum += std::abs(int(ra[x]) - int(rb[x]));
    }
    return double(sum) / double(std::max<qint64>(1, qint64(ga.width()) * ga.height()));
}

// Which of the renderings the shown region is, or -1 while no one is clearly the closest (the window is between
// two states, or shows none of them).
int closest(const QImage& shown, const QList<QImage>& renderings) {
    double best = std::numeric_limits<double>::max(), second = best;
    int index = -1;
    for (int i = 0; i < renderings.size(); ++i) {
        const double d = distance(shown, renderings.at(i));
        if (d < best) {
            second = best;
            best = d;
            index = i;
        } else if (d < second) {
            second = d;
        }
    }
    return best < 0.6 * second ? index : -1;
}

} // namespace

class WizardOnX11 : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
        xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is installed by scripts/setup.sh";
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is installed by scripts/setup.sh";
        ASSERT_FALSE(xwd.isEmpty()) << "xwd is installed by scripts/setup.sh";
        ASSERT_FALSE(xwininfo.isEmpty()) << "xwininfo is installed by scripts/setup.sh";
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
        // The number is written once the server listens; wait until a client really gets through before the
        // program is started, since it gives up at once when it cannot connect.
        ASSERT_TRUE(waitFor([this] {
            QProcess probe;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            probe.setProcessEnvironment(env);
            probe.start(xwininfo, {QStringLiteral("-root")});
            return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
        })) << "no client could connect to the X server "
            << display.toStdString();
    }
    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        // The server is gone before the next test starts one: a server still shutting down removes the socket and
        // lock files of its display, which a new server may already have taken.
        server.terminate();
        if (!server.waitForFinished(10000)) {
            server.kill();
            server.waitForFinished(10000);
        }
        Window::TearDown();
    }

    // Renders, in this process, the page title of every page of the flow: what waitForPage compares against.
    void renderTitles() {
        auto* title = view->findChild<QLabel*>(QStringLiteral("pageTitle"));
        ASSERT_NE(title, nullptr);
        titleRect = rectOf(title, view.get());
        for (Page p : model->pages()) {
            model->setPage(p);
            settle();
            titlePages << p;
            titles << view->grab(titleRect).toImage();
        }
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
        // The program has more than one X window with its name (a hidden 1x1 one among them), and a window can be
        // found before it is mapped: wait for the one that is mapped at the wizard's size.
        ASSERT_TRUE(waitFor([&] {
            const QStringList found =
                run(xdotool, {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Orvantic ")},
                    display)
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& id : found) {
                const QString info = run(xwininfo, {QStringLiteral("-id"), id}, display);
                if (info.contains(QStringLiteral("IsViewable")) && info.contains(QStringLiteral("Width: 820")) &&
                    info.contains(QStringLiteral("Height: 580"))) {
                    window = id;
                    return true;
                }
            }
            return false;
        })) << "no wizard window was mapped at 820x580";
        // Without a window manager nothing gives it the focus: give it, and wait until the server says it has it.
        ASSERT_TRUE(waitFor([&] {
            run(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, display);
            return run(xdotool, {QStringLiteral("getwindowfocus")}, display) == window;
        })) << "the wizard window did not take the keyboard focus";
        ASSERT_TRUE(waitForPage(Page::welcome)) << "the welcome page was not drawn";
    }

    QImage capture() {
        return fromXwd(runRaw(xwd, {QStringLiteral("-silent"), QStringLiteral("-id"), window}, display));
    }

    // The page whose title the window shows, if the window shows one clearly.
    std::optional<Page> shownPage() {
        const QImage shot = capture();
        if (shot.width() < titleRect.right() || shot.height() < titleRect.bottom())
            return std::nullopt;
        const int i = closest(shot.copy(titleRect), titles);
        return i < 0 ? std::nullopt : std::optional(titlePages.at(i));
    }
    bool waitForPage(Page p, int ms = 20000) {
        return waitFor([&] { return shownPage() == p; }, ms);
    }
    QString shownPageName() {
        const auto p = shownPage();
        return p ? QString::fromLatin1(QMetaEnum::fromType<Page>().valueToKey(int(*p))) : QStringLiteral("none");
    }

    void key(const QString& keys) {
        run(xdotool, {QStringLiteral("key"), QStringLiteral("--window"), window, keys}, display);
    }
    // Presses the keys until the window shows page p. A key pressed while the forward button is still disabled
    // (the checks still running) does nothing, so it is pressed again after a while on the same page.
    bool pressUntil(const QString& keys, Page p, int ms = 60000) {
        const std::optional<Page> before = shownPage();
        QDeadlineTimer deadline(stretched(ms));
        while (!deadline.hasExpired()) {
            key(keys);
            if (waitForPage(p, 3000))
                return true;
            const std::optional<Page> now = shownPage();
            if (now && now != before)
                return false; // somewhere else: pressing again would only go further
        }
        return false;
    }
    void type(const QString& text) {
        run(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}, display);
    }
    void click(QPoint at) {
        run(xdotool,
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")},
            display);
    }
    // Clicks into the line edit, selects what it holds and types text over it.
    void retype(QWidget* edit, const QString& text) {
        click(centreOf(edit, view.get()));
        key(QStringLiteral("ctrl+a"));
        type(text);
    }

    QProcess server, app;
    QString xdotool, xwd, xwininfo, display, number, window;
    QRect titleRect;
    QList<Page> titlePages;
    QList<QImage> titles;
};

TEST(WindowDump, IsReadAsAnImage) {
    // Two pixels of a 32-bit little-endian true-colour dump: red, then blue.
    QByteArray dump(100, '\0');
    auto put = [&](int i, quint32 v) { qToBigEndian<quint32>(v, dump.data() + qsizetype(4) * i); };
    const quint32 header[] = {100, 7, 2, 24, 2, 1, 0, 0, 32, 0, 32, 32, 8, 4, 0xff0000, 0xff00, 0xff};
    for (int i = 0; i < int(std::size(header)); ++i)
        put(i, header[i]);
    dump += QByteArray::fromHex("0000ff00ff000000");
    const QImage image = fromXwd(dump);
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_TRUE(fromXwd(dump.left(104)).isNull()) << "a dump shorter than its rows";
}

TEST_F(WizardOnX11, FreshInstallWithKeysAndClicks) {
    // The same views in this process, in the program's style, tell where the controls are and how pages look.
    QApplication::setStyle(Theme::wizardStyle());
    open(TestSupport::builtPayloadDir());
    renderTitles();
    const QString dir = path("wizard-install");
    const QString dockerLog = path("docker.log");
    startInstaller(dockerLog);
    EXPECT_EQ(run(xdotool, {QStringLiteral("getwindowname"), window}, display), QStringLiteral("Orvantic Installer"));

    ASSERT_TRUE(pressUntil(QStringLiteral("Return"), Page::checks)) << shownPageName().toStdString();
    ASSERT_TRUE(waitFor([&] { return TestSupport::readFile(dockerLog).contains("compose version"); }));
    ASSERT_TRUE(pressUntil(QStringLiteral("Return"), Page::license))
        << "checks pass → licence; shows " << shownPageName().toStdString();

    model->setPage(Page::license);
    settle();
    auto* agree = page()->findChild<QCheckBox*>();
    ASSERT_NE(agree, nullptr);
    const QRect agreeRect = rectOf(agree, view.get());
    QList<QImage> agreeStates;
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        agree->setChecked(checked);
        settle();
        agreeStates << view->grab(agreeRect).toImage();
    }
    click(centreOf(agree, view.get()));
    ASSERT_TRUE(waitFor([&] { return closest(capture().copy(agreeRect), agreeStates) == 1; }))
        << "the agreement box was not ticked";
    ASSERT_TRUE(pressUntil(QStringLiteral("Return"), Page::folder)) << shownPageName().toStdString();

    model->setPage(Page::folder);
    settle();
    auto* folder = page()->findChild<QLineEdit*>();
    ASSERT_NE(folder, nullptr);
    retype(folder, dir);
    ASSERT_TRUE(pressUntil(QStringLiteral("Return"), Page::settings)) << shownPageName().toStdString();

    model->setPage(Page::settings);
    settle();
    const auto [web, grpc] = TestSupport::freePorts();
    const QList<QLineEdit*> ports = page()->findChildren<QLineEdit*>();
    ASSERT_GE(ports.size(), 2);
    retype(ports.at(0), QString::number(web));
    retype(ports.at(1), QString::number(grpc));
    ASSERT_TRUE(pressUntil(QStringLiteral("Return"), Page::admin)) << shownPageName().toStdString();
    ASSERT_TRUE(pressUntil(QStringLiteral("Return"), Page::summary))
        << "no administrator → summary; shows " << shownPageName().toStdString();
    ASSERT_TRUE(pressUntil(QStringLiteral("Return"), Page::progress))
        << "Install; shows " << shownPageName().toStdString();

    ASSERT_TRUE(waitForPage(Page::finish, 60000))
        << "the install did not finish; shows " << shownPageName().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/orvantic-install-info.txt")));
    const QByteArray env = TestSupport::readFile(dir + QStringLiteral("/deploy/docker/.env"));
    EXPECT_TRUE(env.contains("ORVANTIC_PORT=" + QByteArray::number(web)));
    EXPECT_TRUE(env.contains("ORVANTIC_GRPC_PORT=" + QByteArray::number(grpc)));
    EXPECT_EQ(TestSupport::readFile(dir + QStringLiteral("/VERSION")).trimmed(),
              TestSupport::readFile(TestSupport::builtPayloadDir() + QStringLiteral("/VERSION")).trimmed());

    // The finish page's Close ends the program.
    ASSERT_TRUE(waitFor([&] {
        key(QStringLiteral("Return"));
        return app.waitForFinished(1000);
    })) << "Close did not end the program";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}
