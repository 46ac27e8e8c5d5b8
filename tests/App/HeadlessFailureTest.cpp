// The headless mode end to end, on the paths that fail: before the run (status 2 and 1, on stderr, nothing
// installed) and during it (status 1 and one "RESULT: failed" line).
#include "Config/InstallConfig.h"
#include "HeadlessHarness.h"

#include <QFileInfo>

namespace {

// The 1-based number of the first line of the file that contains text.
int lineContaining(const QString& file, const QString& text) {
    // Empty parts are kept by the split, so blank lines count too and index i is always line i + 1
    // of the file: text found in the third line gives 3.
    const QStringList lines = QString::fromUtf8(TestSupport::readFile(file)).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return i + 1;
    // No match gives -1, a number no real line has.
    return -1;
}

} // namespace

// Adds nothing to the harness; it only gives these tests a suite name of their own. Each test gets
// a new object, and so its own temporary folder and its own env, but the rows of a table inside
// one test share both.
class HeadlessFailure : public HeadlessHarness {};

// Runs each row to its failure and compares the last stdout line with the full RESULT text. A
// script that reports its own error has its message, fix and code passed on; one that just exits
// gets a general message with its status, and "fix=" and "code=" stay in the line with nothing
// after them.
TEST_F(HeadlessFailure, ScriptFailuresEndWithOneResultLine) {
    const QString samplePull =
        QStringLiteral("OV-1.3.0-L%1")
            .arg(lineContaining(TestSupport::sourceDir() + QStringLiteral("/payload/install.sh"),
                                QStringLiteral("\"Could not pull the Orvantic images ($IMAGE).\"")));
    // An empty payload name stands for the built payload instead of a fixture, and an empty
    // errorLine means the script prints no failure line to look for.
    const struct {
        const char* payload;
        const char* lang;
        const char* failOn; // FAKE_DOCKER_FAIL_ON
        QString errorLine;  // the failure line among the run's output
        QString result;
    } cases[] = {
        {"failing", "en", "", QStringLiteral("ERROR: Port 8470 is used by another application."),
         QStringLiteral("RESULT: failed message=Port 8470 is used by another application. fix=Pick another port. "
                        "code=OV-1.3.0-L12")},
        {"failing", "tr", "", QStringLiteral("HATA: Port 8470 başka bir uygulamada."),
         QStringLiteral("RESULT: failed message=Port 8470 başka bir uygulamada. fix=Başka bir port seçin. "
                        "code=OV-1.3.0-L12")},
        {"silent-fail", "en", "", QString(),
         QStringLiteral("RESULT: failed message=The install script stopped with status 5. fix= code=")},
        {"silent-fail", "tr", "", QString(),
         QStringLiteral("RESULT: failed message=Kurulum betiği 5 koduyla durdu. fix= code=")},
        {"", "en", "pull", QStringLiteral("ERROR: Could not pull the Orvantic images (orvantic/orvantic:1.3.0)."),
         QStringLiteral("RESULT: failed message=Could not pull the Orvantic images (orvantic/orvantic:1.3.0). "
                        "fix=Check the internet connection and the image name, then try again. code=") +
             samplePull},
    };
    // Numbers the folders dir1, dir2 and so on, because the rows share one temporary folder and an
    // install is refused where an installation already exists.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // Set on every row, even to an empty value, because env belongs to the test and would
        // otherwise carry one row's setting into the next.
        env.insert(QStringLiteral("FAKE_DOCKER_FAIL_ON"), QString::fromLatin1(c.failOn));
        QJsonObject config = installConfig(QStringLiteral("dir%1").arg(++n));
        config[QStringLiteral("uiLang")] = QString::fromLatin1(c.lang);
        // The first character is the terminator when the name is empty, which selects the built
        // payload.
        const QString payload =
            *c.payload ? fixturePayload(QString::fromLatin1(c.payload)) : TestSupport::builtPayloadDir();
        const HeadlessResult r = run(config, payload);
        // The trace above names only the payload, so the language is added here to tell the two
        // rows of one payload apart.
        const std::string what = std::string(c.payload) + "/" + c.lang + "\n" + r.transcript();
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.lastOutLine(), c.result) << what;
        // Together with the check of the last line this proves that the result is printed once and
        // that nothing follows it.
        EXPECT_EQ(r.outLinesStartingWith(QStringLiteral("RESULT: ")).size(), 1) << what;
        if (!c.errorLine.isEmpty()) {
            EXPECT_TRUE(r.outLines().contains(c.errorLine)) << what;
        }
        // Once the run has begun, its failures are reported on stdout alone.
        EXPECT_TRUE(r.err.isEmpty()) << what;
    }
}

// The payload lacks install.sh, so the copy succeeds and the run fails at the next step, when the
// script is to be started.
TEST_F(HeadlessFailure, PayloadWithoutInstallScriptIsCopiedThenFails) {
    const QJsonObject config = installConfig();
    const QString dir = config[QStringLiteral("dir")].toString();
    const HeadlessResult r = run(config, fixturePayload(QStringLiteral("no-install-sh")));
    EXPECT_EQ(r.status, 1) << r.transcript();
    // A payload file in the target folder shows that the copy had taken place before the failure.
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/README.txt")));
    // The first two lines come before the copy note and are left out. The rest is compared as a
    // whole list, so an extra line after the note would fail the test too; the ERROR text must
    // return word for word as the RESULT message.
    EXPECT_EQ(r.outLines().mid(2),
              QStringList({QStringLiteral("==> Copying the files: ") + dir,
                           QStringLiteral("ERROR: ") + dir + QStringLiteral("/install.sh was not found."),
                           QStringLiteral("RESULT: failed message=") + dir +
                               QStringLiteral("/install.sh was not found. fix=Choose Update instead of Repair; the "
                                              "files are copied again. code=")}))
        << r.transcript();
}

TEST_F(HeadlessFailure, PayloadCopyThatCannotHappen) {
    // The folder would have to be created inside a regular file.
    TestSupport::writeFile(path(QStringLiteral("plain-file")), "not a folder\n");
    // The prefixes stop where the system's own reason begins, since that text is not fixed here;
    // %1 takes the folder.
    const struct {
        const char* lang;
        QString notePrefix;
        QString messagePrefix;
        QString fix;
    } cases[] = {
        {"en", QStringLiteral("==> Copying the files: "), QStringLiteral("Could not copy the files to %1: "),
         QStringLiteral("Pick a folder you can write to.")},
        {"tr", QStringLiteral("==> Dosyalar kopyalanıyor: "), QStringLiteral("Dosyalar %1 klasörüne kopyalanamadı: "),
         QStringLiteral("Yazma izni olan başka bir klasör seçin.")},
    };
    // A lambda, because a failing ASSERT returns from the function it stands in: here it ends one
    // language's check and the loop still runs the other.
    const auto check = [&](const auto& c) {
        QJsonObject config = installConfig(QStringLiteral("plain-file/orvantic"));
        config[QStringLiteral("uiLang")] = QString::fromLatin1(c.lang);
        const QString dir = config[QStringLiteral("dir")].toString();
        const HeadlessResult r = run(config, fixturePayload(QStringLiteral("setup-code")));
        const std::string what = std::string(c.lang) + "\n" + r.transcript();
        EXPECT_EQ(r.status, 1) << what;
        const QStringList lines = r.outLines();
        // Must hold before lines[2] to lines[4] are read below.
        ASSERT_EQ(lines.size(), 5) << what;
        EXPECT_EQ(lines[2], c.notePrefix + dir) << what;
        const QString message = c.messagePrefix.arg(dir);
        EXPECT_TRUE(lines[3].startsWith(QString::fromLatin1(*c.lang == 't' ? "HATA: " : "ERROR: ") + message)) << what;
        // Whatever follows the known message is the reason. It must not be blank, and the RESULT
        // line has to repeat it unchanged, which is checked without knowing its wording.
        const QString reason = lines[3].mid(lines[3].indexOf(message) + message.size());
        EXPECT_FALSE(reason.trimmed().isEmpty()) << what;
        EXPECT_EQ(lines[4], QStringLiteral("RESULT: failed message=") + message + reason + QStringLiteral(" fix=") +
                                c.fix + QStringLiteral(" code="))
            << what;
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/install.sh")));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        check(c);
    }
}

// Each row gives a configuration that cannot be read or decoded and expects status 2, one stderr
// line that names the path, and an empty stdout.
TEST_F(HeadlessFailure, UnreadableOrUndecodableConfigurationAnswers2) {
    const QString missing = path(QStringLiteral("missing.json"));
    const QString folder = path(QStringLiteral("a-folder"));
    // Only the folder is created; the path in missing must stay without a file.
    QDir().mkpath(folder);
    // Takes the expected description from the decoder itself, so the rows check that the program
    // prints it after the path and do not repeat its wording.
    const auto decodeError = [](const QByteArray& json) {
        try {
            InstallConfig::decode(json, {QStringLiteral("en-US")});
        } catch (const InstallConfig::DecodeError& e) {
            return e.description();
        }
        // Reached when the text decodes after all. The loop rejects this marker, so a row that no
        // longer holds a bad configuration is noticed.
        return QStringLiteral("(decodes)");
    };
    const struct {
        std::optional<QByteArray> content; // absent: the path given is `missing` or `folder`
        QString givenPath;
        QString expected; // %1 is the path
    } cases[] = {
        {std::nullopt, missing, QStringLiteral("cannot read %1")},
        {std::nullopt, folder, QStringLiteral("cannot read %1: not a regular file")},
        {QByteArray("[]"), QString(), QStringLiteral("%1: ") + decodeError("[]")},
        {QByteArray("{\"dir\": "), QString(), QStringLiteral("%1: ") + decodeError("{\"dir\": ")},
        {QByteArray(""), QString(), QStringLiteral("%1: ") + decodeError("")},
        {QByteArray("{\"port\": 8470}"), QString(), QStringLiteral("%1: ") + decodeError("{\"port\": 8470}")},
        {QByteArray("{\"dir\": \"/tmp/x\", \"action\": \"Install\"}"), QString(),
         QStringLiteral("%1: ") + decodeError("{\"dir\": \"/tmp/x\", \"action\": \"Install\"}")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.givenPath.toStdString());
        QString configPath = c.givenPath;
        // Tests whether content is present, not whether it has bytes: the row with an empty text
        // still writes a file, of zero length.
        if (c.content) {
            configPath = path(QStringLiteral("bad-%1.json").arg(++n));
            TestSupport::writeFile(configPath, *c.content);
        }
        // Uses runRaw because run would write a configuration file of its own, while here the path
        // itself is part of the case.
        const HeadlessResult r = runRaw({QStringLiteral("--headless-config"), configPath, QStringLiteral("--payload"),
                                         fixturePayload(QStringLiteral("setup-code"))});
        const std::string what = configPath.toStdString() + "\n" + r.transcript();
        EXPECT_FALSE(c.expected.contains(QStringLiteral("(decodes)"))) << what;
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.errLines(), QStringList{c.expected.arg(configPath)}) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
    }
    // One call log serves all rows, so a single check after the loop covers them.
    EXPECT_TRUE(dockerCalls().isEmpty());
}

TEST_F(HeadlessFailure, NoPayloadAnswers2) {
    // A copy of the program without a resource folder beside it carries no payload.
    const QString bin = path(QStringLiteral("bare/bin/orvantic-installer"));
    // QFile::copy does not create parent folders.
    QDir().mkpath(QFileInfo(bin).absolutePath());
    ASSERT_TRUE(QFile::copy(TestSupport::installerBinary(), bin));
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString configPath = path(QStringLiteral("config.json"));
    // The configuration is a valid one, which leaves the payload as the only thing lacking.
    TestSupport::writeFile(configPath, QJsonDocument(installConfig()).toJson());

    // Started by hand, since the harness runs the program from its built location; env still has
    // to be passed so that the fake docker is found.
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(bin, {QStringLiteral("--headless-config"), configPath});
    // The exit code and the output are read only once the process has ended.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_EQ(p.readAllStandardError(), "no payload (pass --payload DIR)\n");
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(dockerCalls().isEmpty());
}

// Each row spoils a valid configuration and expects every problem reported at once on stderr, in
// the order listed.
TEST_F(HeadlessFailure, ValidationProblemsAnswer1BeforeDockerIsAsked) {
    // Runners 0 and 65 lie just outside the range 1 to 64. In the update row runners 0 brings no
    // error, only the folder does. Two ports of 70000 give three lines: one for each invalid port
    // and one because they are equal.
    const struct {
        QJsonObject changes;
        QStringList errors;
    } cases[] = {
        {{{"uiLang", "tr"}, {"runners", 0}}, {QStringLiteral("HATA: Runner sayısı 1 ile 64 arasında olmalı.")}},
        {{{"dir", "relative/path"}}, {QStringLiteral("ERROR: The folder must be a full path.")}},
        {{{"dir", "relative/path"}, {"action", "update"}, {"runners", 0}},
         {QStringLiteral("ERROR: The folder must be a full path.")}},
        {{{"port", 70000}, {"grpcPort", 70000}, {"runners", 65}},
         {QStringLiteral("ERROR: Not a valid port: 70000"), QStringLiteral("ERROR: Not a valid port: 70000"),
          QStringLiteral("ERROR: The web and runner ports cannot be the same."),
          QStringLiteral("ERROR: Runners must be between 1 and 64.")}},
        {{{"uiLang", "tr"}, {"adminEmail", "not-an-address"}, {"adminPassword", "short"}},
         {QStringLiteral("HATA: Geçerli bir e-posta adresi yazın."),
          QStringLiteral("HATA: Parola en az 8 karakter olmalı.")}},
        {{{"composeProject", "My_Project"}}, {QStringLiteral("ERROR: Invalid project name: My_Project")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.changes).toJson(QJsonDocument::Compact).toStdString());
        // Built anew for each row, so that changes never add up.
        QJsonObject config = installConfig();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            config[it.key()] = it.value();
        const HeadlessResult r = run(config, fixturePayload(QStringLiteral("setup-code")));
        const std::string what =
            QJsonDocument(c.changes).toJson(QJsonDocument::Compact).toStdString() + "\n" + r.transcript();
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.errLines(), c.errors) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what; // no "docker:" line, no result
    }
    EXPECT_TRUE(dockerCalls().isEmpty());
    // This is the default folder of installConfig; a refused configuration must not create it.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("orvantic"))));
}

// The configuration names no action at first, which means install, and is refused; with the action
// set to update the same folder is accepted.
TEST_F(HeadlessFailure, ExistingInstallationRefusesInstallButNotUpdate) {
    const int installedPort = 18470; // differs from the configuration's port, which an update does not look at
    const struct {
        const char* lang;
        QString error; // %1 is the folder
    } cases[] = {
        {"en", QStringLiteral("ERROR: %1 already holds an installation.")},
        {"tr", QStringLiteral("HATA: %1 klasöründe zaten bir kurulum var.")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        QJsonObject config = installConfig(QStringLiteral("existing%1").arg(++n));
        config[QStringLiteral("uiLang")] = QString::fromLatin1(c.lang);
        const QString dir = config[QStringLiteral("dir")].toString();
        makeInstallation(dir, installedPort, QStringLiteral("WXYZ-2345-6789"));

        const HeadlessResult refused = run(config, fixturePayload(QStringLiteral("setup-code")));
        EXPECT_EQ(refused.status, 1) << refused.transcript();
        EXPECT_EQ(refused.errLines(), QStringList{c.error.arg(dir)});
        EXPECT_TRUE(refused.out.isEmpty());
        EXPECT_TRUE(dockerCalls().isEmpty()) << "Docker must not be asked before the folder is refused";
        // The refusal comes before the copy, so the payload's script has not reached the folder.
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/install.sh")));

        // The same folder updates; the address is the installation's, and an update never shows a setup code.
        config[QStringLiteral("action")] = QStringLiteral("update");
        const HeadlessResult updated = run(config, fixturePayload(QStringLiteral("setup-code")));
        EXPECT_EQ(updated.status, 0) << updated.transcript();
        // The whole line is compared, so the setup code in the settings file would fail the test
        // if it were added after the address.
        EXPECT_EQ(updated.lastOutLine(), QStringLiteral("RESULT: ok http://localhost:%1").arg(installedPort));
        // The update asks Docker and leaves calls in the log. Without this removal the next
        // language's check that Docker was not asked would fail.
        QFile::remove(dockerLogPath());
    }
}

// With Docker stopped, install, update and uninstall all end before the run with the same single
// error in the chosen language.
TEST_F(HeadlessFailure, DockerNotRunningAnswers1) {
    env.insert(QStringLiteral("FAKE_DOCKER_STATE"), QStringLiteral("stopped"));
    const struct {
        const char* action;
        const char* lang;
        QString error;
    } cases[] = {
        {"install", "en", QStringLiteral("ERROR: Docker Desktop is not running.")},
        {"install", "tr", QStringLiteral("HATA: Docker Desktop çalışmıyor.")},
        {"uninstall", "en", QStringLiteral("ERROR: Docker Desktop is not running.")},
        {"update", "tr", QStringLiteral("HATA: Docker Desktop çalışmıyor.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The rows can share one folder, because each of them must leave it uncreated.
        QJsonObject config = installConfig();
        config[QStringLiteral("action")] = QString::fromLatin1(c.action);
        config[QStringLiteral("uiLang")] = QString::fromLatin1(c.lang);
        const HeadlessResult r = run(config, fixturePayload(QStringLiteral("setup-code")));
        const std::string what = std::string(c.action) + "/" + c.lang + "\n" + r.transcript();
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.errLines(), QStringList{c.error}) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
        EXPECT_FALSE(QFileInfo::exists(config[QStringLiteral("dir")].toString())) << what;
    }
    // Docker was asked, and nothing was started.
    EXPECT_FALSE(dockerCalls().isEmpty());
    // The spaces make the filter match "up" as a separate word, not as part of a longer one.
    EXPECT_TRUE(dockerCalls().filter(QStringLiteral(" up ")).isEmpty());
}
