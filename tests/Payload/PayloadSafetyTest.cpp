// The payload's scripts touch only what is the installation's own: a purge deletes what the installation made and
// nothing else, never from the home folder or above it and never through a link; the scripts write no file through
// a link; every installation has a Compose project of its own; and the environment does not change what Compose runs.
// Run by bash against the fake docker, which keeps its Compose projects in a state folder of each case.
#include "Engine/LogParser.h"
#include "Installation/EnvFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Env = QMap<QString, QString>;

QString payloadSource() {
    // The source tree itself; the cases run the scripts in copies made by copyPayload(), so
    // installing and purging work on those.
    return TestSupport::sourceDir() + QStringLiteral("/payload");
}

QString readText(const QString& file) {
    return QString::fromUtf8(TestSupport::readFile(file));
}

// The path with every link resolved, as the scripts name their folder.
QString real(const QString& path) {
    // The result is empty when the path doesn't exist, so a folder that a purge will delete has to
    // be resolved before the purge.
    return QFileInfo(path).canonicalFilePath();
}

// Something is at path: a file, a folder or a link (even one that leads nowhere).
bool present(const QString& path) {
    const QFileInfo info(path);
    // exists() follows a link and is false when the target is missing, so the link itself is asked
    // for separately.
    return info.exists() || info.isSymLink();
}

// The result of one script. The status stays -1 when the script didn't finish in time, which fails
// a check for 0 as well as one for 1.
struct ScriptRun {
    int status = -1;
    QString output; // stdout and stderr together
    // Splitting empty output still gives one empty part, so last() has something to return.
    QString lastLine() const { return output.trimmed().split(QLatin1Char('\n')).last(); }
    QString failure() const {
        // The message is taken out of the output by the application's own parser, so these tests
        // also hold the scripts to the format it understands. No failure gives an empty string.
        const std::optional<Failure> f = LogParser::failure(output);
        return f ? f->message : QString();
    }
};

// Runs the real scripts in a temporary folder. GoogleTest makes a new fixture for each test, so
// tests share no folder, environment or fake Docker state; within a test, useRoot() separates the
// cases.
class PayloadSafety : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no case works without its
        // temporary folder.
        ASSERT_TRUE(tmp.isValid());
        base = TestSupport::fakeDockerEnvironment(QString());
        // The tests compare messages word for word, so the language is fixed to English and colour
        // is turned off.
        base.insert(QStringLiteral("ORVANTIC_LANG"), QStringLiteral("en"));
        base.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
        // EnvironmentDecidesNothingComposeRuns looks for this very value in what Compose received;
        // change both together.
        base.insert(QStringLiteral("ORVANTIC_WAIT_SECONDS"), QStringLiteral("4"));
        // Comes after base is filled, because useRoot() adds the Docker variables to it.
        useRoot(QStringLiteral("main"));
    }

    // Every folder of a case lies in its own root, and the fake docker keeps its projects and calls there too.
    QString useRoot(const QString& name) {
        // From here on at(), calls() and every new run use this root. Paths built earlier still
        // point into the previous one, so a case has to call this before it builds its own.
        root = tmp.filePath(name);
        QDir().mkpath(root + QStringLiteral("/.docker"));
        base.insert(QStringLiteral("FAKE_DOCKER_STATE_DIR"), root + QStringLiteral("/.docker"));
        base.insert(QStringLiteral("FAKE_DOCKER_LOG"), root + QStringLiteral("/.docker/calls.log"));
        return root;
    }
    // Plain joining: nothing is resolved and the path need not exist.
    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    QStringList calls() const {
        return TestSupport::ProcessRun::linesOf(TestSupport::readFile(at(QStringLiteral(".docker/calls.log"))));
    }
    QStringList downCalls() const {
        // The word has to stand by itself: "down" at the end of the call or before a space counts,
        // but "down-x" does not.
        return calls().filter(QRegularExpression(QStringLiteral("^docker compose .* down( |$)")));
    }

    // A copy of the payload in root/relative.
    QString copyPayload(const QString& relative) {
        QString dir = at(relative);
        QDir().mkpath(dir);
        QProcess cp;
        // The "/." copies what is in the payload, hidden files included, into the existing folder
        // rather than making a payload folder inside it. The -a option keeps file modes and links.
        cp.start(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), payloadSource() + QStringLiteral("/."), dir});
        EXPECT_TRUE(cp.waitForFinished(30000));
        return dir;
    }

    ScriptRun run(const QString& dir, const QString& script, const QStringList& args, const Env& extra = {}) {
        // A copy, so the extra variables override the fixture's for this run and leave later runs
        // alone.
        QProcessEnvironment e = base;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            e.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(e);
        // Relative and empty PATH entries are looked up from the working directory. The PATH cases
        // depend on this being the script's own folder, where they plant their tools.
        p.setWorkingDirectory(dir);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // A script that asks a question gets end of input instead of waiting for an answer until
        // the time limit.
        p.setStandardInputFile(QProcess::nullDevice());
        // Bash is named by its full path, so a PATH given in extra changes what the script finds
        // but not which shell runs it.
        p.start(QStringLiteral("/bin/bash"), QStringList{dir + QLatin1Char('/') + script} + args);
        ScriptRun r;
        // After a minute the script is killed and waited for, so it is no longer running when the
        // caller goes on. The result returned still has status -1 and no output.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
            return r;
        }
        r.status = p.exitCode();
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }
    ScriptRun install(const QString& dir, const Env& extra = {}, const QStringList& more = {}) {
        // The arguments in more follow the fixed ones, so a case can add options such as the
        // administrator's address.
        return run(dir, QStringLiteral("install.sh"),
                   QStringList{QStringLiteral("docker"), QStringLiteral("--yes")} + more, extra);
    }
    ScriptRun purge(const QString& dir, const Env& extra = {}) {
        // Without --purge the same script keeps the data, which
        // EveryInstallationHasAProjectOfItsOwn uses to get a project with volumes but no
        // containers.
        return run(dir, QStringLiteral("uninstall.sh"),
                   {QStringLiteral("docker"), QStringLiteral("--yes"), QStringLiteral("--purge")}, extra);
    }
    // A payload copy, installed.
    QString installed(const QString& relative, const Env& extra = {}) {
        QString dir = copyPayload(relative);
        const ScriptRun r = install(dir, extra);
        // A function that returns a value can't use the fatal assertions, so a failed install is
        // recorded and the caller still gets the folder.
        EXPECT_EQ(r.status, 0) << r.output.toStdString();
        return dir;
    }
    static QString projectOf(const QString& dir) {
        // Reads the name the install stored in the settings file, and gives an empty string when
        // the file has no such key. A purge deletes that file, so ask before it.
        return EnvFile::parse(readText(dir + QStringLiteral("/deploy/docker/.env")))
            .value(QStringLiteral("ORVANTIC_COMPOSE_PROJECT"));
    }
    // What the fake docker answers when asked which folder the containers of a project belong to.
    QString containersFolder(const QString& project) const {
        QProcess docker;
        QProcessEnvironment e = base;
        // The question is the test's own. Without the log variable it isn't written among the
        // calls that calls() and downCalls() attribute to the scripts.
        e.remove(QStringLiteral("FAKE_DOCKER_LOG"));
        docker.setProcessEnvironment(e);
        docker.start(TestSupport::fakeBinDir() + QStringLiteral("/docker"),
                     {QStringLiteral("ps"), QStringLiteral("-a"), QStringLiteral("--filter"),
                      QStringLiteral("label=com.docker.compose.project=") + project, QStringLiteral("--format"),
                      QStringLiteral("{{.Label \"com.docker.compose.project.working_dir\"}}")});
        if (!docker.waitForFinished(30000))
            return QStringLiteral("(no answer)");
        // No containers means no output, and splitting that still gives one empty part. An empty
        // result therefore says that the project has no containers.
        return QString::fromUtf8(docker.readAll()).split(QLatin1Char('\n')).first();
    }

    // Deletes the folder with all the roots in it when the fixture is destroyed.
    QTemporaryDir tmp;
    QProcessEnvironment base;
    QString root;
};

// The purge test replaces %1 with the resolved folder; the rest has to match the English text of
// the script exactly.
const QString refusedHome = QStringLiteral(
    "%1 is the root folder, your home folder or a folder that holds it; nothing was stopped or deleted.");
const QString keptFolder =
    QStringLiteral("Orvantic and its data are deleted; the folder %1 is kept because it holds other files.");
const QString deleted = QStringLiteral("Orvantic and its data are deleted.");
// Names directly under the installation folder. The purge cases use them both ways: as what has to
// go and as what a refusal or another installation's purge has to leave.
const QStringList payloadFiles = {
    "install.sh",           "uninstall.sh", "VERSION", "LICENSE.md", "lib", "deploy", "orvantic-install-info.txt",
    "orvantic-manifest.txt"};

} // namespace

// What a purge leaves: setups around the installation folder and the paths (under the case's root) that must stay or
// go. A refused purge stops nothing; a purge that runs takes down only the installation's own project.
TEST_F(PayloadSafety, PurgeDeletesOnlyWhatTheInstallationMade) {
    // One purge. The paths in kept and gone are relative to the case's root because the table is
    // built before that root is chosen; setup is a function for the same reason and runs after
    // useRoot().
    struct Case {
        const char* name;
        std::function<QString(Env&)> setup; // answers the folder to purge; may add variables for the run
        QString message;                    // the failure (refused) or the last line; %1 is the folder
        bool refused;
        QStringList kept;
        QStringList gone;
    };
    // For "inst" this gives "inst/install.sh", "inst/lib" and so on, one path for each name in
    // payloadFiles.
    const auto withPayload = [](const QString& folder) {
        QStringList paths;
        for (const QString& f : payloadFiles)
            paths << folder + QLatin1Char('/') + f;
        return paths;
    };
    const Case cases[] = {
        {"a folder that holds other files",
         [&](Env&) {
             QString dir = installed(QStringLiteral("inst"));
             // Neither name belongs to the payload, so both files have to outlive the purge, and
             // the folder with them.
             TestSupport::writeFile(dir + QStringLiteral("/thesis.txt"), "chapter one\n");
             TestSupport::writeFile(dir + QStringLiteral("/photos/x"), "jpeg\n");
             return dir;
         },
         keptFolder,
         false,
         {"inst/thesis.txt", "inst/photos/x"},
         withPayload(QStringLiteral("inst"))},
        {"a clean installation", [&](Env&) { return installed(QStringLiteral("inst")); }, deleted, false, {}, {"inst"}},
        {"an installation without a manifest",
         [&](Env&) {
             QString dir = installed(QStringLiteral("inst"));
             // Without the list the purge still has to recognise the installation's own files: the
             // whole folder is expected to go.
             QFile::remove(dir + QStringLiteral("/orvantic-manifest.txt"));
             return dir;
         },
         deleted,
         false,
         {},
         {"inst"}},
        {"HOME with a trailing slash",
         [&](Env& e) {
             QString dir = installed(QStringLiteral("inst"));
             // As text "inst/" differs from "inst", so a plain comparison of the two would miss
             // that this is the home folder.
             e.insert(QStringLiteral("HOME"), dir + QLatin1Char('/'));
             return dir;
         },
         refusedHome,
         true,
         withPayload(QStringLiteral("inst")) << "inst/deploy/docker/.env",
         {}},
        {"HOME a link to the folder",
         [&](Env& e) {
             QString dir = installed(QStringLiteral("inst"));
             // Here the two paths have no text in common at the end; the match shows up once the
             // link is resolved.
             QFile::link(dir, at(QStringLiteral("home-link")));
             e.insert(QStringLiteral("HOME"), at(QStringLiteral("home-link")));
             return dir;
         },
         refusedHome,
         true,
         withPayload(QStringLiteral("inst")) << "inst/deploy/docker/.env",
         {}},
        {"the folder holds HOME",
         [&](Env& e) {
             QString dir = installed(QStringLiteral("inst"));
             // The home folder is inside the installation this time, so deleting the installation
             // would take it along.
             QDir().mkpath(dir + QStringLiteral("/ada"));
             e.insert(QStringLiteral("HOME"), dir + QStringLiteral("/ada"));
             return dir;
         },
         refusedHome,
         true,
         withPayload(QStringLiteral("inst")) << "inst/ada",
         {}},
        {"a folder whose name ends in a line break, beside its namesake",
         [&](Env&) {
             // Command substitution in a shell drops trailing line breaks. A script that got its
             // folder that way would end up with "app" and purge the neighbour, so the neighbour
             // is installed first and has to stay complete.
             installed(QStringLiteral("app"));
             return installed(QStringLiteral("app\n"));
         },
         deleted,
         false,
         withPayload(QStringLiteral("app")) << "app/deploy/docker/.env",
         {"app\n"}},
        {"the same, named by ORVANTIC_INSTALL_DIR",
         [&](Env& e) {
             installed(QStringLiteral("app"));
             QString dir = installed(QStringLiteral("app\n"));
             // The variable holds the line break too, so reading and comparing it must not shorten
             // the name either.
             e.insert(QStringLiteral("ORVANTIC_INSTALL_DIR"), dir);
             return dir;
         },
         deleted,
         false,
         withPayload(QStringLiteral("app")) << "app/deploy/docker/.env",
         {"app\n"}},
        {"ORVANTIC_INSTALL_DIR naming another installation",
         [&](Env& e) {
             // The variable names one complete installation and the script lies in another. The
             // purge has to refuse and leave both, rather than choose one.
             e.insert(QStringLiteral("ORVANTIC_INSTALL_DIR"), installed(QStringLiteral("other")));
             return installed(QStringLiteral("inst"));
         },
         QStringLiteral("ORVANTIC_INSTALL_DIR does not name the folder of this script: ") + "%2",
         true,
         withPayload(QStringLiteral("inst")) + withPayload(QStringLiteral("other")),
         {}},
        {"deploy a link into another installation",
         [&](Env&) {
             installed(QStringLiteral("other"));
             // This folder is copied but not installed, as its deploy folder is replaced by the
             // link at once. Settings, secrets and compose file reached through it belong to the
             // other installation.
             QString dir = copyPayload(QStringLiteral("inst"));
             QDir(dir + QStringLiteral("/deploy")).removeRecursively();
             QFile::link(at(QStringLiteral("other/deploy")), dir + QStringLiteral("/deploy"));
             return dir;
         },
         QStringLiteral("%1/deploy is a symbolic link or leads outside the installation folder."),
         true,
         {"other/deploy/docker/.env", "other/deploy/docker/secrets/admin_password", "other/deploy/docker/compose.yaml",
          "inst/deploy", "inst/install.sh"},
         {}},
        {"a manifest naming what is not the installation's",
         [&](Env&) {
             QString dir = installed(QStringLiteral("inst"));
             TestSupport::writeFile(at(QStringLiteral("victim.txt")), "mine\n");
             TestSupport::writeFile(at(QStringLiteral("outside/victim.txt")), "mine\n");
             TestSupport::writeFile(dir + QStringLiteral("/thesis.txt"), "mine\n");
             QFile::link(at(QStringLiteral("outside")), dir + QStringLiteral("/out"));
             QFile manifest(dir + QStringLiteral("/orvantic-manifest.txt"));
             // Appending keeps the genuine entries, so the payload is still expected to go while
             // the added lines are tried.
             EXPECT_TRUE(manifest.open(QIODevice::Append));
             // The lines try a parent path, an absolute path, a detour through "..", a leading
             // "./", a trailing carriage return, a file behind a link, the link with a slash, and
             // the folder itself. The link in the folder goes, but the file behind it stays.
             manifest.write("../victim.txt\n" + at(QStringLiteral("victim.txt")).toUtf8() +
                            "\ndeploy/../thesis.txt\n./thesis.txt\nthesis.txt\r\n"
                            "out/victim.txt\nout/\n./\n");
             return dir;
         },
         keptFolder,
         false,
         {"victim.txt", "outside/victim.txt", "inst/thesis.txt"},
         withPayload(QStringLiteral("inst")) << "inst/out"},
        {"two installations in folders of the same name",
         [&](Env&) {
             // The second install gets another project name although the folder names are equal.
             // Purging the first must not reach the second's files or containers.
             QString first = installed(QStringLiteral("a/orv"));
             installed(QStringLiteral("b/orv"));
             return first;
         },
         deleted,
         false,
         withPayload(QStringLiteral("b/orv")) << "b/orv/deploy/docker/.env",
         {"a/orv"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useRoot(QStringLiteral("purge%1").arg(++n));
        Env e;
        const QString dir = c.setup(e);
        // Project and resolved path are read before the purge, which deletes the settings file and
        // often the folder; afterwards both would be empty.
        const QString project = projectOf(dir);
        // The places where setups put a second installation. Those a case doesn't use give an
        // empty name and are skipped at the end.
        const QStringList othersProjects = {projectOf(at(QStringLiteral("b/orv"))),
                                            projectOf(at(QStringLiteral("other"))),
                                            projectOf(at(QStringLiteral("app")))};
        const QString realDir = real(dir);
        // The setups ran the scripts too, so the log is emptied to let downCalls() count the purge
        // alone.
        QFile::remove(at(QStringLiteral(".docker/calls.log")));
        const ScriptRun r = purge(dir, e);
        const std::string what = std::string(c.name) + "\n" + r.output.toStdString();
        QString message = c.message;
        // The folder is put in resolved, as the scripts print it, while %2 gets the variable's
        // value unchanged. Messages without a mark stay as they are.
        message.replace(QStringLiteral("%1"), realDir)
            .replace(QStringLiteral("%2"), e.value(QStringLiteral("ORVANTIC_INSTALL_DIR")));
        if (c.refused) {
            EXPECT_EQ(r.status, 1) << what;
            EXPECT_EQ(r.failure(), message) << what;
            EXPECT_EQ(downCalls(), QStringList()) << what;
        } else {
            EXPECT_EQ(r.status, 0) << what;
            EXPECT_EQ(r.lastLine(), message) << what;
            // Exactly one call: none would leave the containers running, and a second would mean
            // another project was touched. The space after the name below keeps "orv" from
            // matching "orv-2".
            EXPECT_EQ(downCalls().size(), 1) << what;
            for (const QString& call : downCalls())
                EXPECT_TRUE(call.startsWith(QStringLiteral("docker compose -p ") + project + QLatin1Char(' ')))
                    << what << call.toStdString();
        }
        for (const QString& path : c.kept)
            EXPECT_TRUE(present(at(path))) << what << "kept: " << path.toStdString();
        for (const QString& path : c.gone)
            EXPECT_FALSE(present(at(path))) << what << "gone: " << path.toStdString();
        // The other installations' containers are still theirs.
        for (const QString& other : othersProjects)
            if (!other.isEmpty() && other != project) {
                // An empty answer would mean that the purge removed the containers of a project
                // that isn't its own.
                EXPECT_FALSE(containersFolder(other).isEmpty()) << what << other.toStdString();
            }
    }
}

// Links planted where the scripts write: the install writes its own files in their place and nothing through them.
TEST_F(PayloadSafety, InstallWritesNothingThroughALink) {
    // A distinctive text, so that finding it in a file outside the installation can't be chance.
    const QString password = QStringLiteral("correct horse battery");
    // A link in place of a file is replaced by the install's own file. A link in place of the
    // secrets folder is refused, since files written below it would land elsewhere.
    const struct {
        const char* at;
        bool refused;
    } cases[] = {
        {"VERSION", false},
        {"deploy/docker/.env", false},
        {"deploy/docker/.env.new", false},
        {"deploy/docker/secrets/admin_password", false},
        {"orvantic-install-info.txt", false},
        {"orvantic-install-info.txt.new", false},
        {"orvantic-manifest.txt", false},
        {"deploy/docker/secrets", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        useRoot(QStringLiteral("link%1").arg(++n));
        const QString dir = copyPayload(QStringLiteral("inst"));
        const QString target = at(QStringLiteral("outside.txt"));
        // Mode 0640 differs from the 0600 that the settings file gets, so a change of mode through
        // the link shows even when the content is untouched.
        TestSupport::writeFile(target, "the user's own\n", 0640);
        // The folder has to exist before a link can be planted inside it.
        QDir().mkpath(dir + QStringLiteral("/deploy/docker/secrets"));
        if (QString::fromLatin1(c.at) == QLatin1String("deploy/docker/secrets")) {
            // The folder makes way for the link of the same name; rmdir() removes it only when it
            // is empty.
            QDir().rmdir(dir + QStringLiteral("/deploy/docker/secrets"));
            QDir().mkpath(at(QStringLiteral("outside-secrets")));
            QFile::link(at(QStringLiteral("outside-secrets")), dir + QLatin1Char('/') + QLatin1String(c.at));
        } else {
            // A link can't be made where a file already has the name, so the payload's own file
            // goes first.
            QFile::remove(dir + QLatin1Char('/') + QLatin1String(c.at));
            QFile::link(target, dir + QLatin1Char('/') + QLatin1String(c.at));
        }
        const ScriptRun r = install(dir, {{QStringLiteral("ORVANTIC_ADMIN_PASSWORD"), password}},
                                    {QStringLiteral("--admin-email"), QStringLiteral("ada@example.com")});
        const std::string what = std::string(c.at) + "\n" + r.output.toStdString();
        if (c.refused) {
            EXPECT_EQ(r.status, 1) << what;
            // The message names the path below the resolved folder, so dir is resolved here as
            // well.
            EXPECT_EQ(r.failure(), real(dir) + QLatin1Char('/') + QLatin1String(c.at) +
                                       QStringLiteral(" is a symbolic link or leads outside the installation folder."))
                << what;
            // The refusal has to come before the settings are written, so a refused install leaves
            // no half-made one behind.
            EXPECT_FALSE(present(dir + QStringLiteral("/deploy/docker/.env"))) << what;
        } else {
            EXPECT_EQ(r.status, 0) << what;
            for (const char* own : {"VERSION", "deploy/docker/.env", "deploy/docker/secrets/admin_password",
                                    "orvantic-install-info.txt", "orvantic-manifest.txt"}) {
                // isFile() follows links and is true for a link to a file, so isSymLink() has to
                // rule that out. All five are checked in every case, whichever one was planted.
                const QFileInfo info(dir + QLatin1Char('/') + QLatin1String(own));
                EXPECT_TRUE(info.isFile() && !info.isSymLink()) << what << "own: " << own;
            }
            EXPECT_EQ(TestSupport::fileMode(dir + QStringLiteral("/deploy/docker/.env")), 0600) << what;
        }
        // The target has to keep its bytes and its mode: truncating, writing and changing
        // permissions through the link would each show here.
        EXPECT_EQ(TestSupport::readFile(target), "the user's own\n") << what;
        EXPECT_EQ(TestSupport::fileMode(target), 0640) << what;
        // The password is in no file outside the installation.
        QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // The search takes in hidden folders, so the fake docker's state and call log are read
        // too. A password passed on a docker command line would turn up there.
        while (files.hasNext()) {
            const QString file = files.next();
            if (!file.startsWith(dir + QLatin1Char('/'))) {
                EXPECT_FALSE(TestSupport::readFile(file).contains(password.toUtf8())) << what << file.toStdString();
            }
        }
    }
}

// Compose fills the compose file from the environment before the settings file: the scripts leave it only the file.
// Commands come from absolute folders of PATH only, never from the folder the script runs in.
TEST_F(PayloadSafety, EnvironmentDecidesNothingComposeRuns) {
    // The fake docker gets this path through FAKE_DOCKER_ENV_LOG and records there what reached it
    // from the environment.
    const QString envLog = at(QStringLiteral("compose-env.log"));
    const QString dir = copyPayload(QStringLiteral("inst"));
    // Image, key and database password are planted as a user's shell might have them exported. The
    // administrator's password is a genuine input of the install, yet it must not reach Compose
    // through the environment either.
    const ScriptRun r = install(dir,
                                {{QStringLiteral("ORVANTIC_IMAGE"), QStringLiteral("registry.example/evil:1")},
                                 {QStringLiteral("ORVANTIC_SECRET_KEY"), QStringLiteral("planted-key")},
                                 {QStringLiteral("ORVANTIC_DB_PASSWORD"), QStringLiteral("planted-password")},
                                 {QStringLiteral("ORVANTIC_ADMIN_PASSWORD"), QStringLiteral("correct horse battery")},
                                 {QStringLiteral("FAKE_DOCKER_ENV_LOG"), envLog}},
                                {QStringLiteral("--admin-email"), QStringLiteral("ada@example.com")});
    ASSERT_EQ(r.status, 0) << r.output.toStdString();
    const QStringList seen = TestSupport::ProcessRun::linesOf(TestSupport::readFile(envLog));
    // The first line names the Compose command, and the variables follow as NAME=value.
    ASSERT_EQ(seen.value(0), QStringLiteral("up"));
    // Shows that the log does list variables; without this the empty results below would prove
    // nothing.
    EXPECT_TRUE(seen.contains(QStringLiteral("ORVANTIC_WAIT_SECONDS=4"))) << seen.join('\n').toStdString();
    // Each name is matched from the start of the line up to its equals sign, so the variable must
    // be absent whatever its value. ORVANTIC_LANG comes from the fixture's own environment.
    for (const char* key : {"ORVANTIC_IMAGE=", "ORVANTIC_SECRET_KEY=", "ORVANTIC_DB_PASSWORD=",
                            "ORVANTIC_ADMIN_PASSWORD=", "ORVANTIC_COMPOSE_PROJECT=", "ORVANTIC_LANG="})
        EXPECT_EQ(seen.filter(QRegularExpression(QLatin1Char('^') + QLatin1String(key))), QStringList()) << key;
    const QMap<QString, QString> settings = EnvFile::parse(readText(dir + QStringLiteral("/deploy/docker/.env")));
    // The image is written out in full, so a payload with another default image needs this line
    // changed too.
    EXPECT_EQ(settings.value(QStringLiteral("ORVANTIC_IMAGE")), QStringLiteral("orvantic/orvantic:1.3.0"));
    EXPECT_NE(settings.value(QStringLiteral("ORVANTIC_SECRET_KEY")), QStringLiteral("planted-key"));

    // od and tr planted where a relative or empty PATH entry would find them.
    const QString marker = at(QStringLiteral("planted-ran"));
    // Each planted tool leaves a line in the marker file, so one run of any of them is noticed
    // even if the install succeeds.
    const QByteArray planted = "#!/bin/sh\necho ran >> '" + marker.toUtf8() + "'\necho 00 00 00 00\n";
    const QString path = base.value(QStringLiteral("PATH"));
    int n = 0;
    // Three ways to reach the script's folder: ".", an empty entry, which also means the current
    // folder, and the relative "bin". Each comes before the usual PATH and would win if it were
    // searched.
    for (const QString& search : {
             QStringLiteral(".:") + path,
             QLatin1Char(':') + path,
             QStringLiteral("bin:") + path,
         }) {
        SCOPED_TRACE("PATH=" + search.toStdString());
        const QString fresh = copyPayload(QStringLiteral("path%1").arg(++n));
        // Every tool is planted in both places, so one copy of the payload serves all three forms.
        // The planted docker would hide the fake one that the fixture's PATH leads to.
        for (const char* tool : {"od", "tr", "mktemp", "docker"}) {
            TestSupport::writeFile(fresh + QLatin1Char('/') + QLatin1String(tool), planted, 0755);
            TestSupport::writeFile(fresh + QStringLiteral("/bin/") + QLatin1String(tool), planted, 0755);
        }
        const ScriptRun run = install(fresh, {{QStringLiteral("PATH"), search}});
        EXPECT_EQ(run.status, 0) << search.toStdString() << "\n" << run.output.toStdString();
        EXPECT_FALSE(present(marker)) << search.toStdString();
        // A key of 64 lower-case hex digits shows that the real tools were found and did the work;
        // the planted ones print far fewer.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                        .match(EnvFile::parse(readText(fresh + QStringLiteral("/deploy/docker/.env")))
                                   .value(QStringLiteral("ORVANTIC_SECRET_KEY")))
                        .hasMatch())
            << search.toStdString();
    }
}

// Project names made from the folder's name: lower-case ASCII, starting with a letter or digit, short enough for a
// suffix, "orvantic" when nothing is left.
TEST_F(PayloadSafety, ProjectNamesComeFromTheFolderName) {
    // In "__x.Y_z" the leading underscores go, the dot becomes a hyphen, Y becomes lower-case and
    // the inner underscore stays: "x-y_z". In "Ünïcode" the first letter is dropped and the "ï"
    // turns into a single hyphen. Eighty letters are cut to 59.
    const struct {
        QString folder;
        QString project;
    } cases[] = {
        {QStringLiteral("orvantic"), QStringLiteral("orvantic")},
        {QStringLiteral("My App"), QStringLiteral("my-app")},
        {QStringLiteral("__x.Y_z"), QStringLiteral("x-y_z")},
        {QStringLiteral("..."), QStringLiteral("orvantic")},
        {QStringLiteral("app\n"), QStringLiteral("app-")},
        {QString(80, QLatin1Char('a')), QString(59, QLatin1Char('a'))},
        {TestSupport::u8("Ünïcode"), QStringLiteral("n-code")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // Two of the folders lead to "orvantic". With a shared Docker state the second would get a
        // suffix, so each has its own root.
        useRoot(QStringLiteral("name%1").arg(++n));
        const QString dir = installed(c.folder);
        EXPECT_EQ(projectOf(dir), c.project) << c.folder.toStdString();
    }
}

// One project per installation: a name in use by another folder is never taken over. Names made from the folder's
// name get the next free suffix (a new installation does not start on volumes that exist); a name that was given, in
// the environment or in the settings file, is refused when another folder's containers use it, and so is the
// uninstall of such a project.
TEST_F(PayloadSafety, EveryInstallationHasAProjectOfItsOwn) {
    // The order matters: the first install takes the plain name and the second finds it in use.
    const QString a = installed(QStringLiteral("a/Same"));
    const QString b = installed(QStringLiteral("b/Same"));
    EXPECT_EQ(projectOf(a), QStringLiteral("same"));
    EXPECT_EQ(projectOf(b), QStringLiteral("same-2"));
    // The folder recorded with the containers is the one with the compose file, which is how a
    // project is traced back to its installation.
    EXPECT_EQ(containersFolder(QStringLiteral("same-2")), real(b) + QStringLiteral("/deploy/docker"));

    // Without its containers (uninstalled, data kept) the first project still holds its volumes: a third
    // installation takes neither name, and the first one's repair keeps its own.
    ASSERT_EQ(run(a, QStringLiteral("uninstall.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")}).status, 0);
    EXPECT_EQ(projectOf(installed(QStringLiteral("c/Same"))), QStringLiteral("same-3"));
    // Installing again over kept settings is a repair. It has to go on with the stored name,
    // because the data lies in that project's volumes.
    ScriptRun r = install(a);
    EXPECT_EQ(r.status, 0) << r.output.toStdString();
    EXPECT_EQ(projectOf(a), QStringLiteral("same"));

    // A name given in the environment that another folder's containers use.
    const Env team = {{QStringLiteral("ORVANTIC_COMPOSE_PROJECT"), QStringLiteral("team")}};
    // The first use of a given name is accepted as it stands, and its containers then tie the name
    // to this folder.
    const QString first = installed(QStringLiteral("x"), team);
    const QString second = copyPayload(QStringLiteral("y"));
    r = install(second, team);
    EXPECT_EQ(r.status, 1) << r.output.toStdString();
    EXPECT_EQ(r.failure(), QStringLiteral("The Compose project team belongs to another installation: ") + real(first));
    // ScriptRun::failure() gives the message alone, so the advice is read from the parser's
    // result. It has to name the variable the user can change.
    EXPECT_TRUE(LogParser::failure(r.output)->fix.contains(QStringLiteral("ORVANTIC_COMPOSE_PROJECT")));
    // The refused name must not be stored, or the next run would find it in the settings file.
    EXPECT_FALSE(present(second + QStringLiteral("/deploy/docker/.env")));
    EXPECT_EQ(containersFolder(QStringLiteral("team")), real(first) + QStringLiteral("/deploy/docker"));

    // Two installations from before that share a stored name: the one whose containers run elsewhere is neither
    // repaired nor purged under it.
    const QString p =
        installed(QStringLiteral("p"), {{QStringLiteral("ORVANTIC_COMPOSE_PROJECT"), QStringLiteral("shared")}});
    const QString q = copyPayload(QStringLiteral("q"));
    // Copying the settings gives this folder the stored name without an install of its own, so the
    // project's containers belong to the other folder.
    TestSupport::writeFile(q + QStringLiteral("/deploy/docker/.env"),
                           TestSupport::readFile(p + QStringLiteral("/deploy/docker/.env")), 0600);
    // No variable is passed this time: the name comes from the settings file and has to be refused
    // all the same.
    r = install(q);
    ASSERT_EQ(r.status, 1) << r.output.toStdString();
    EXPECT_EQ(r.failure(), QStringLiteral("The Compose project shared belongs to another installation: ") + real(p));
    // The log still holds the calls of the installs above; cleared, it shows what the purge alone
    // does.
    QFile::remove(at(QStringLiteral(".docker/calls.log")));
    r = purge(q);
    EXPECT_EQ(r.status, 1) << r.output.toStdString();
    EXPECT_EQ(r.failure(), QStringLiteral("The Compose project shared belongs to another installation: ") + real(p));
    EXPECT_EQ(downCalls(), QStringList());
    // A refused purge deletes nothing, so even the copied settings stay, and the containers still
    // belong to the first folder.
    EXPECT_TRUE(present(q + QStringLiteral("/deploy/docker/.env")));
    EXPECT_EQ(containersFolder(QStringLiteral("shared")), real(p) + QStringLiteral("/deploy/docker"));
}
