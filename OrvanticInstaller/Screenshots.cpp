/*
 * Drives one wizard window through a fixed series of states and saves a PNG of each. run() makes
 * an application if there is none, pins the look, fills a model with sample data and then, for
 * each entry of shots(), applies its change, lets the event loop settle and grabs the view. The
 * entries share that single model and are applied in list order, so a state set by one stays in
 * force until a later one replaces it. shotNames() reads the same list without applying it, and
 * sampleLog() supplies the text of the progress shot.
 */
#include "Screenshots.h"

#include "Engine/Engine.h"
#include "Engine/LogParser.h"
#include "Model/InertDesktop.h"
#include "Model/WizardModel.h"
#include "Util/Folders.h"
#include "Views/Theme.h"
#include "Views/WizardView.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPixmap>
#include <QStyleFactory>

#include <cstdio>
#include <functional>
#include <memory>

namespace Screenshots {

namespace {

// Used for the starting configuration and the maintenance shot; sampleLog() spells the same path
// out in its own lines, so a change here has to be made there too.
const QString sampleDir = QStringLiteral("/Users/you/orvantic");

// Needed twice: run() starts with it, and the folder shot puts it back after the shot without
// Docker.
Checks::DockerState sampleDocker() {
    return Checks::DockerState::running(
        DockerInfo{6, 50465865728LL, QStringLiteral("28.5.1"), QStringLiteral("2.40.0")});
}

// The same pixels on every run: the offscreen platform whatever the display, pixel ratio 1, no user scaling.
void prepareRendering() {
    // Qt reads these while the application object is being constructed, so this has to run before
    // that; run() calls it only when it is about to create one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* var :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME"})
        qunsetenv(var);
}

// A fixed style, light palette and font, so the images do not depend on the user's theme.
void pinLook() {
    QApplication::setStyle(Theme::wizardStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setPalette(Theme::lightPalette());
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        font = QFont(QStringLiteral("DejaVu Sans"));
    // A size in pixels, not points, keeps the text independent of the screen's DPI.
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
    Theme::setAnimationsFrozen(true);
}

// Lets everything the last change caused happen: posted events (the model's queued work, layout requests), a check
// run that the checks page started when it appeared, and the look at the ports the settings page started.
void settle(WizardModel& model) {
    // Handling one event may post another, hence several rounds before the model is asked whether
    // it is done. There is no time limit: the loop ends only when no check is running and, on the
    // settings page, the ports are known.
    for (;;) {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        if (!model.checking() && (model.page() != WizardModel::Page::settings || model.portsKnown()))
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
}

// The change is a step from the state the previous shot left, not a full description of the page.
struct Shot {
    QString name;
    std::function<void(WizardModel&)> change;
};

// The order matters. For example, 03b sets no page and relies on 03 having opened the checks page,
// and 09b likewise stays on the finish page of 09. A shot inserted or moved must leave the model
// as its successor expects it.
QList<Shot> shots(Lang lang) {
    using Page = WizardModel::Page;
    const auto page = [](Page p) { return [p](WizardModel& m) { m.setPage(p); }; };
    return {
        {QStringLiteral("01-welcome"), page(Page::welcome)},
        {QStringLiteral("02-license"), page(Page::license)},
        {QStringLiteral("03-checks"), page(Page::checks)},
        {QStringLiteral("03b-checks-no-docker"),
         [](WizardModel& m) {
             m.setDocker(Checks::DockerState::missing());
             m.setFreeDiskGB(std::nullopt);
         }},
        {QStringLiteral("04-folder"),
         [](WizardModel& m) {
             // Undoes the missing Docker and the unknown disk space of 03b, which would otherwise
             // last into the later shots.
             m.setDocker(sampleDocker());
             m.setFreeDiskGB(212);
             m.setPage(Page::folder);
         }},
        {QStringLiteral("05-settings"), page(Page::settings)},
        {QStringLiteral("06-admin"), page(Page::admin)},
        {QStringLiteral("07-summary"), page(Page::summary)},
        {QStringLiteral("08-progress"),
         [lang](WizardModel& m) {
             // Index 9 below is the tenth line of sampleLog(), the "==> [3]" heading, so the step
             // shown is the last one the log reaches. Adding or removing lines before it moves
             // that index.
             const QStringList log = sampleLog(lang);
             m.setLines(log);
             // The step as the run would show it after these lines, and a fixed time for the run so far.
             const std::optional<LogParser::Step> step = LogParser::heading(log.at(9));
             // A line that does not parse as a heading gives an empty title and no count.
             m.setStepTitle(step ? step->title : QString());
             m.setStepCount(step ? step->count : std::nullopt);
             m.setElapsedSeconds(95);
             m.setShowDetails(true);
             m.setPage(Page::progress);
         }},
        {QStringLiteral("09-finish"),
         [](WizardModel& m) {
             m.setOutcome(Engine::Outcome::success());
             m.setSetupCode(QStringLiteral("HWB5-RT3E"));
             m.setPage(Page::finish);
         }},
        {QStringLiteral("09b-failure"),
         [lang](WizardModel& m) {
             m.setOutcome(
                 Engine::Outcome::failed(Failure{lang.t(QStringLiteral("8470 portu başka bir uygulamada."),
                                                        QStringLiteral("Port 8470 is used by another application.")),
                                                 lang.t(QStringLiteral("--port ile başka bir port seçin."),
                                                        QStringLiteral("Pick another port with --port.")),
                                                 QStringLiteral("OV-1.3.0-L1191")}));
             Report::Fields report;
             report.version = QStringLiteral("1.3.0");
             report.code = QStringLiteral("OV-1.3.0-L1191");
             m.setReport(report);
             m.setReportFile(QStringLiteral("/Users/you/Library/Logs/Orvantic Installer/report-20250301-101500.json"));
             // The progress shot switched the details on, and they stayed on through 09-finish.
             m.setShowDetails(false);
         }},
        {QStringLiteral("10-maintenance"),
         [](WizardModel& m) {
             // Clears the failure left by 09b before the maintenance state is entered.
             m.setOutcome(std::nullopt);
             m.enterMaintenance(ExistingInstall{sampleDir, QStringLiteral("1.2.0"), 8470, 8471, QString(),
                                                QStringLiteral("orvantic")});
         }},
        {QStringLiteral("10b-uninstall"),
         [](WizardModel& m) {
             // Edits the configuration as enterMaintenance() left it, and changes no page itself.
             m.editConfig([](InstallConfig& c) {
                 c.action = Action::uninstall;
                 c.keepData = true;
             });
         }},
    };
}

} // namespace

// Built on the first call and kept, so the returned reference stays valid. The names do not depend
// on the language, so any would do here; the changes are not run.
const QStringList& shotNames() {
    static const QStringList names = [] {
        QStringList all;
        for (const Shot& shot : shots(Lang::en))
            all << shot.name;
        return all;
    }();
    return names;
}

QStringList sampleLog(Lang lang) {
    return {
        QStringLiteral("==> ") + lang.t(QStringLiteral("Dosyalar kopyalanıyor: /Users/you/orvantic"),
                                        QStringLiteral("Copying the files: /Users/you/orvantic")),
        QStringLiteral("$ /Users/you/orvantic/install.sh docker --yes --port 8470 --grpc-port 8471 --runners 2 "
                       "--with-demo --tower off --updater off"),
        QString(),
        QStringLiteral("==> [1] ") + lang.t(QStringLiteral("Ön kontroller"), QStringLiteral("Checks")),
        QStringLiteral("    Docker 28.5.1, Compose 2.40.0"),
        QString(),
        QStringLiteral("==> [2] ") + lang.t(QStringLiteral("Ayarlar"), QStringLiteral("Settings")),
        QStringLiteral("    deploy/docker/.env"),
        QString(),
        QStringLiteral("==> [3] ") + lang.t(QStringLiteral("Görüntüler indiriliyor"), QStringLiteral("Pulling images")),
        QStringLiteral(" orvantic Pulling"),
        QStringLiteral(" postgres Pulled"),
    };
}

// An empty Inspect is skipped in the loop.
int run(const QString& dir, Lang lang) {
    return run(dir, lang, Inspect());
}

int run(const QString& dir, Lang lang, const Inspect& inspect) {
    // Declared first so that it is destroyed last, after the view and the model. It stays empty
    // when the caller already has an application, which then keeps its own platform and scaling
    // but still gets the look of pinLook().
    std::unique_ptr<QApplication> ownApp;
    if (!QApplication::instance()) {
        prepareRendering();
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "orvantic-installer";
        static char* argv[] = {name, nullptr};
        ownApp = std::make_unique<QApplication>(argc, argv);
    }
    pinLook();

    Folders::makeWithParents(dir, 0777); // a folder that cannot be made only means no files
    const QDir out(dir);

    // Declared before the model that is given it, and so destroyed after it.
    InertDesktop desktop;
    // Every sample port is free, whatever listens on this machine, so the images are the same everywhere.
    WizardModel model(Engine::bundledPayload(), lang, desktop, FileSystem::standard(), WizardModel::Timing(),
                      [](int) { return false; });
    model.setExisting(std::nullopt);
    InstallConfig config(sampleDir);
    config.uiLang = lang;
    model.setConfig(config);
    model.setAccepted(true);
    model.setDocker(sampleDocker());
    model.setFreeDiskGB(212);

    WizardView view(model);
    // Lets show() lay the window out without putting it on a screen, which matters when the
    // caller's application runs on a real display.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();

    const QString prefix = lang.rawValue();
    for (const Shot& shot : shots(lang)) {
        shot.change(model);
        // Must come before inspect and the grab, or both could see the page half updated.
        settle(model);
        if (inspect)
            inspect(shot.name, view);
        const QPixmap image = view.grab();
        if (image.isNull())
            continue;
        const QString path = out.absoluteFilePath(prefix + QLatin1Char('-') + shot.name + QStringLiteral(".png"));
        image.save(path, "PNG");
        std::printf("%s\n", QFile::encodeName(path).constData());
        // This mode reports no error and ends with 0 whatever happens, a lost path line included.
        (void)std::fflush(stdout);
    }
    return 0;
}

} // namespace Screenshots
