// The program's choice of mode, seen from outside: which mode a command line reaches.
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Entry, DispatchOrder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString missing = tmp.filePath(QStringLiteral("missing.json"));
    const QString shots = tmp.filePath(QStringLiteral("shots"));
    const QString headless = QStringLiteral("cannot read ") + missing;
    // The modes that this build does not carry yet say so; the headless mode wins whenever it has a value.
    const QString screenshots = QStringLiteral("orvantic-installer: the screenshot mode is not part of this build yet");
    const QString wizard = QStringLiteral("orvantic-installer: the wizard is not part of this build yet");
    const struct {
        QStringList args;
        QString stderrLine;
    } cases[] = {
        {{"--headless-config", missing, "--screenshots", shots}, headless},
        {{"--screenshots", shots, "--headless-config", missing}, headless},
        {{"--screenshots", shots, "--lang", "TR"}, screenshots},
        {{"--lang", "--screenshots", shots}, screenshots},
        {{"--screenshots", shots, "--headless-config"}, screenshots},
        {{"--headless-config"}, wizard},
        {{"--screenshots"}, wizard},
        {{"--headless-config=" + missing}, wizard},
        {{"--lang", "en"}, wizard},
        {{}, wizard},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(TestSupport::installerBinary(), c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(p.exitCode(), 2) << what;
        EXPECT_EQ(err, c.stderrLine + QLatin1Char('\n')) << what;
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << what;
    }
}
