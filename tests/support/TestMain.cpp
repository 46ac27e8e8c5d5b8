// Every test process gets its own HOME and settings, the fake docker first on PATH and no display.
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <sys/stat.h>

// The environment is complete before QApplication exists, because Qt reads the platform and locale
// while constructing it. The folder is declared first, so it is removed only after the application
// object is gone.
int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvantic-test-home-XXXXXX"));
    if (!home.isValid())
        return 3;
    const QString h = home.path();
    qputenv("HOME", QFile::encodeName(h));
    // Unset, these fall back to folders under the new HOME.
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"})
        qunsetenv(var);
    // Qt expects a runtime folder that only its owner can enter.
    QDir().mkpath(h + QStringLiteral("/run"));
    ::chmod(QFile::encodeName(h + QStringLiteral("/run")).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(h + QStringLiteral("/run")));
    qputenv("PATH", QFile::encodeName(TestSupport::fakeBinDir()) + ':' + qgetenv("PATH"));
    qputenv("ORVANTIC_REPORT_URL", "http://127.0.0.1:9/api/install-report");
    qputenv("LANGUAGE", "en_US");
    qputenv("LC_ALL", "C.UTF-8");
    // A platform chosen by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
