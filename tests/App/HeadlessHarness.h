#pragma once
// Runs the built program in headless mode the way a user would: a configuration file, an optional --payload, the fake
// docker first on PATH and every file (configuration, installation folders, the fake docker's call log) in one
// temporary folder per test.

#include "AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

struct HeadlessResult : TestSupport::ProcessRun {
    QString lastOutLine() const { return outLines().value(outLines().size() - 1); }
    // The lines of stdout that begin with prefix.
    QStringList outLinesStartingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& l : outLines())
            if (l.startsWith(prefix))
                found << l;
        return found;
    }
    // The path after "log: ".
    QString logPath() const {
        const QStringList l = outLinesStartingWith(QStringLiteral("log: "));
        return l.isEmpty() ? QString() : l.first().mid(5);
    }
    // For failure messages: everything the program printed.
    std::string transcript() const {
        return ("status " + QByteArray::number(status) + "\n--- stdout\n" + out + "--- stderr\n" + err).toStdString();
    }
};

class HeadlessHarness : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        env = TestSupport::fakeDockerEnvironment(dockerLogPath());
        env.insert(QStringLiteral("ORVANTIC_WAIT_SECONDS"), QStringLiteral("10"));
        // Its own home: its own log folder, so no other run of this process shares a log file name with it.
        QDir().mkpath(path(QStringLiteral("home")));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    }

    QString path(const QString& name) const { return work.filePath(name); }
    QString dockerLogPath() const { return path(QStringLiteral("docker-calls.log")); }
    QStringList dockerCalls() const { return HeadlessResult::linesOf(TestSupport::readFile(dockerLogPath())); }
    QString fixturePayload(const QString& name) const {
        return TestSupport::fixturesDir() + QStringLiteral("/payloads/") + name;
    }

    // A configuration for a fresh install into a new folder of this test, on free ports.
    QJsonObject installConfig(const QString& dirName = QStringLiteral("orvantic")) const {
        const auto [port, grpcPort] = TestSupport::freePorts(); // the program probes them
        return QJsonObject{{QStringLiteral("dir"), path(dirName)},
                           {QStringLiteral("port"), port},
                           {QStringLiteral("grpcPort"), grpcPort},
                           {QStringLiteral("uiLang"), QStringLiteral("en")}};
    }

    HeadlessResult runRaw(const QStringList& arguments, int timeoutMs = 60000) {
        return {TestSupport::runProcess(TestSupport::installerBinary(), arguments, env, work.path(), timeoutMs)};
    }

    HeadlessResult run(const QJsonObject& config, const std::optional<QString>& payload) {
        return run(QJsonDocument(config).toJson(), payload);
    }

    HeadlessResult run(const QByteArray& configText, const std::optional<QString>& payload) {
        const QString configPath = path(QStringLiteral("config-%1.json").arg(++configs));
        TestSupport::writeFile(configPath, configText);
        QStringList args = {QStringLiteral("--headless-config"), configPath};
        if (payload)
            args << QStringLiteral("--payload") << *payload;
        return runRaw(args);
    }

    // An installation as the install script leaves it: its settings file with a secret key.
    void makeInstallation(const QString& dir, int port, const QString& setupCode = QString()) const {
        QByteArray env = "ORVANTIC_SECRET_KEY=0123456789abcdef\nORVANTIC_PORT=" + QByteArray::number(port) + "\n";
        if (!setupCode.isEmpty())
            env += "ORVANTIC_SETUP_CODE=" + setupCode.toUtf8() + "\n";
        TestSupport::writeFile(dir + QStringLiteral("/deploy/docker/.env"), env, 0600);
        TestSupport::writeFile(dir + QStringLiteral("/VERSION"), "1.3.0\n");
    }

    QTemporaryDir work{QDir::tempPath() + QStringLiteral("/orvantic-headless-XXXXXX")};
    QProcessEnvironment env;
    int configs = 0;
};
