/*
 * Checks how an install configuration becomes a script's command line and environment, and that
 * the flags used match the ones the scripts accept. Tests start from the default configuration,
 * change a few fields and compare the result with exact lists or strings. The environment tests
 * hand in the inherited variables and the home folder as arguments, so the machine's own settings
 * do not affect the outcome. The last test gives the option reader a small script of its own,
 * since the flag comparison rests on that reader.
 */
#include "Engine/InstallScript.h"

#include "ScriptOptions.h"
#include "Util/Text.h"

#include <gtest/gtest.h>

namespace {

// Sets the folder and the language and leaves the rest to InstallConfig, so the expected strings
// below also fix its defaults: ports 8470 and 8471, two runners, the demo on, tower and updater
// off.
InstallConfig fresh(const QString& dir = QStringLiteral("/Users/you/orvantic")) {
    return InstallConfig(dir, Lang::en);
}

// Splits at each single space and keeps empty parts: two spaces in a row would add an empty
// argument to the expected list. A value that contains a space cannot be written this way.
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

} // namespace

// Lists are compared whole, so the order of the flags counts as well as their presence.
TEST(InstallScript, ArgumentsPerAction) {
    const struct {
        const char* name;
        std::function<void(InstallConfig&)> change;
        const char* expected;
    } cases[] = {
        {"defaults", [](InstallConfig&) {},
         "docker --yes --port 8470 --grpc-port 8471 --runners 2 --with-demo --tower off --updater off"},
        {"tower on default port", [](InstallConfig& c) { c.tower = true; },
         "docker --yes --port 8470 --grpc-port 8471 --runners 2 --with-demo --tower on --updater off"},
        {"tower off other port", [](InstallConfig& c) { c.towerPort = 9999; },
         "docker --yes --port 8470 --grpc-port 8471 --runners 2 --with-demo --tower off --updater off"},
        {"tower on other port",
         [](InstallConfig& c) {
             // The tower port is passed when the tower is on and the port is not the default. The
             // rows above cover the other cases: on with the default port, and off with port 9999,
             // both without the flag.
             c.tower = true;
             c.towerPort = 4400;
             c.updater = true;
             c.demo = false;
         },
         "docker --yes --port 8470 --grpc-port 8471 --runners 2 --no-demo --tower on --updater on --tower-port 4400"},
        {"admin, version, image",
         [](InstallConfig& c) {
             // The e-mail is an argument; the password, as the next row and the environment tests
             // show, is not.
             c.adminEmail = QStringLiteral("a@b.co");
             c.version = QStringLiteral("1.4.2");
             c.image = QStringLiteral("img:1");
         },
         "docker --yes --port 8470 --grpc-port 8471 --runners 2 --with-demo --tower off --updater off "
         "--admin-email a@b.co --version 1.4.2 --image img:1"},
        {"password without e-mail", [](InstallConfig& c) { c.adminPassword = QStringLiteral("secret99"); },
         "docker --yes --port 8470 --grpc-port 8471 --runners 2 --with-demo --tower off --updater off"},
        {"empty version and image",
         [](InstallConfig& c) {
             // An empty value drops the flag together with its value; a bare --version would take
             // the next word as its value.
             c.version = QString();
             c.image = QString();
         },
         "docker --yes --port 8470 --grpc-port 8471 --runners 2 --with-demo --tower off --updater off"},
        {"update",
         [](InstallConfig& c) {
             // An update passes the version and nothing else from the configuration: the e-mail
             // set here is left out, and so are ports, runners and the demo choice.
             c.action = Action::update;
             c.adminEmail = QStringLiteral("a@b.co");
             c.version = QStringLiteral("2.0.0");
         },
         "docker --yes --version 2.0.0"},
        {"repair", [](InstallConfig& c) { c.action = Action::repair; }, "docker --yes"},
        {"uninstall keeping data",
         [](InstallConfig& c) {
             // The version is ignored when uninstalling. Data is kept unless told otherwise, so
             // --purge is missing here.
             c.action = Action::uninstall;
             c.version = QStringLiteral("2.0.0");
         },
         "docker --yes"},
        {"uninstall purging",
         [](InstallConfig& c) {
             c.action = Action::uninstall;
             c.keepData = false;
             c.image = QStringLiteral("x");
         },
         "docker --yes --purge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new configuration for each row, so that one row's change cannot leak into the next.
        InstallConfig config = fresh();
        c.change(config);
        EXPECT_EQ(InstallScript::arguments(config), words(c.expected));
    }
}

TEST(InstallScript, EmitsOnlyFlagsItsScriptKnowsAndEveryOneOfThem) {
    // Between them these configurations use every option.
    const struct {
        const char* name;
        std::function<void(InstallConfig&)> change;
    } cases[] = {
        {"install with every option",
         [](InstallConfig& c) {
             // --with-demo comes from the default. Its opposite, --no-demo, cannot appear in the
             // same command line, hence the separate row below.
             c.tower = true;
             c.towerPort = 4400;
             c.adminEmail = QStringLiteral("a@b.co");
             c.version = QStringLiteral("1");
             c.image = QStringLiteral("i");
         }},
        {"install without the demo", [](InstallConfig& c) { c.demo = false; }},
        {"uninstall purging",
         [](InstallConfig& c) {
             c.action = Action::uninstall;
             c.keepData = false;
         }},
    };
    // Filled across all rows and compared after the loop, since no single configuration emits each
    // flag.
    QSet<QString> emittedByInstall, emittedByUninstall;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallConfig config = fresh();
        c.change(config);
        // The action decides which script runs, and with it which set of known flags applies.
        const bool uninstall = InstallScript::script(config.action) == QStringLiteral("uninstall.sh");
        const QSet<QString>& known = uninstall ? ScriptOptions::uninstallFlags() : ScriptOptions::installFlags();
        // Has to be a reference: a copy would lose the flags at the end of each row, and the final
        // comparisons would see empty sets.
        QSet<QString>& emitted = uninstall ? emittedByUninstall : emittedByInstall;
        for (const QString& arg : InstallScript::arguments(config)) {
            if (arg.startsWith(QLatin1String("--"))) {
                EXPECT_TRUE(known.contains(arg)) << arg.toStdString();
                emitted << arg;
            }
        }
    }
    // The loop catches a flag that the script does not know; this catches the reverse, an option
    // in the script that no configuration leads to.
    EXPECT_EQ(emittedByInstall, ScriptOptions::installFlags());
    EXPECT_EQ(emittedByUninstall, ScriptOptions::uninstallFlags());
}

// Words made of harmless characters stay bare. An empty word becomes '' so that it remains an
// argument, and a single quote closes the quoting, is escaped, and opens it again: it's turns into
// 'it'\''s'. Letters outside ASCII are quoted too.
TEST(InstallScript, ShellQuote) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain-word_1.2/x:y@z%+=,", "plain-word_1.2/x:y@z%+=,"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"$(rm -rf /)", "'$(rm -rf /)'"},
        {"şifre", "'şifre'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Text::shellQuote(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(InstallScript, CommandLine) {
    EXPECT_EQ(InstallScript::commandLine(fresh()),
              QStringLiteral("/Users/you/orvantic/install.sh docker --yes --port 8470 --grpc-port 8471 --runners 2 "
                             "--with-demo --tower off --updater off"));
    // The folder ends in a slash and the result still has a single one before uninstall.sh. The
    // quotes go round the whole path because of the space in it.
    InstallConfig c = fresh(QStringLiteral("/Users/you/my orvantic/"));
    c.action = Action::uninstall;
    // This line is meant for showing, so a password in the configuration must leave no trace in
    // it.
    c.adminPassword = QStringLiteral("never-shown");
    EXPECT_EQ(InstallScript::commandLine(c), QStringLiteral("'/Users/you/my orvantic/uninstall.sh' docker --yes"));
    EXPECT_EQ(InstallScript::script(Action::repair), QStringLiteral("install.sh"));
}

TEST(InstallScript, EnvironmentFromEmptyBase) {
    InstallConfig c = fresh();
    c.uiLang = Lang::tr;
    // With no inherited HOME, the home argument fills it in; the next test has one in the base,
    // and there the inherited value wins.
    const auto env = InstallScript::environment(c, {}, QStringLiteral("/Users/ann"));
    // An exact list, so a variable that is added without a matching change here fails. The
    // password is absent because there is no e-mail.
    EXPECT_EQ(env.keys(), (QStringList{QStringLiteral("HOME"), QStringLiteral("NO_COLOR"),
                                       QStringLiteral("ORVANTIC_INSTALL_DIR"), QStringLiteral("ORVANTIC_LANG"),
                                       QStringLiteral("ORVANTIC_REPORT"), QStringLiteral("PATH")}));
    EXPECT_EQ(env[QStringLiteral("HOME")], QStringLiteral("/Users/ann"));
    EXPECT_EQ(env[QStringLiteral("ORVANTIC_INSTALL_DIR")], c.dir);
    EXPECT_EQ(env[QStringLiteral("ORVANTIC_LANG")], QStringLiteral("tr"));
    EXPECT_EQ(env[QStringLiteral("NO_COLOR")], QStringLiteral("1"));
    EXPECT_EQ(env[QStringLiteral("ORVANTIC_REPORT")], QStringLiteral("off"));
    // The third entry is built from the home argument: /Users/ann gives /Users/ann/.docker/bin.
    EXPECT_EQ(env[QStringLiteral("PATH")],
              QStringLiteral("/usr/local/bin:/opt/homebrew/bin:/Users/ann/.docker/bin:/Applications/Docker.app/"
                             "Contents/Resources/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
}

TEST(InstallScript, EnvironmentSecretsAndPassThrough) {
    // Stands for what the application inherits: some of these must pass, some must be replaced and
    // some dropped.
    const QMap<QString, QString> base = {
        {QStringLiteral("HOME"), QStringLiteral("/other")},
        {QStringLiteral("PATH"), QStringLiteral("/opt/x:/usr/bin")},
        {QStringLiteral("ORVANTIC_ADMIN_PASSWORD"), QStringLiteral("inherited")},
        {QStringLiteral("ORVANTIC_ADMIN_EMAIL"), QStringLiteral("inherited@x.y")},
        {QStringLiteral("ORVANTIC_LANG_AUTO"), QStringLiteral("1")},
        {QStringLiteral("ORVANTIC_COMPOSE_PROJECT"), QStringLiteral("fromBase")},
        {QStringLiteral("KEEP"), QStringLiteral("me")},
    };
    const QString home = QStringLiteral("/Users/ann");

    InstallConfig admin = fresh();
    admin.adminEmail = QStringLiteral("a@b.co");
    auto env = InstallScript::environment(admin, base, home);
    EXPECT_EQ(env[QStringLiteral("HOME")], QStringLiteral("/other"));
    // Inherited entries keep their place at the front, and the fixed list follows them.
    EXPECT_TRUE(env[QStringLiteral("PATH")].startsWith(QStringLiteral("/opt/x:/usr/bin:/usr/local/bin:")));
    // The fallback "absent" tells a missing variable from an empty one. With an e-mail but no
    // password the variable is present and empty, so the inherited password does not reach the
    // script.
    EXPECT_EQ(env.value(QStringLiteral("ORVANTIC_ADMIN_PASSWORD"), QStringLiteral("absent")), QString()); // empty
    EXPECT_FALSE(env.contains(QStringLiteral("ORVANTIC_ADMIN_EMAIL")));
    EXPECT_FALSE(env.contains(QStringLiteral("ORVANTIC_LANG_AUTO")));
    // The inherited project name passes while the configuration has none; further down, "mine" in
    // the configuration replaces it.
    EXPECT_EQ(env[QStringLiteral("ORVANTIC_COMPOSE_PROJECT")], QStringLiteral("fromBase"));
    EXPECT_EQ(env[QStringLiteral("KEEP")], QStringLiteral("me"));

    admin.adminPassword = QStringLiteral("s3cret!!");
    admin.composeProject = QStringLiteral("mine");
    env = InstallScript::environment(admin, base, home);
    EXPECT_EQ(env[QStringLiteral("ORVANTIC_ADMIN_PASSWORD")], QStringLiteral("s3cret!!"));
    EXPECT_EQ(env[QStringLiteral("ORVANTIC_COMPOSE_PROJECT")], QStringLiteral("mine"));
    EXPECT_FALSE(InstallScript::commandLine(admin).contains(QStringLiteral("s3cret")));

    // No e-mail: no password, whatever was typed or inherited. Update never passes one either.
    InstallConfig noEmail = fresh();
    noEmail.adminPassword = QStringLiteral("s3cret!!");
    EXPECT_FALSE(InstallScript::environment(noEmail, base, home).contains(QStringLiteral("ORVANTIC_ADMIN_PASSWORD")));
    // E-mail and password are still set from above, so the change of action alone removes the
    // variable.
    admin.action = Action::update;
    EXPECT_FALSE(InstallScript::environment(admin, base, home).contains(QStringLiteral("ORVANTIC_ADMIN_PASSWORD")));
}

// What would change what bash or the script does, or what Compose reads instead of .env, never passes; proxies, the
// engine's address, the locale and HOME do.
TEST(InstallScript, EnvironmentLeavesOutWhatChangesTheScriptBehindItsBack) {
    QMap<QString, QString> base;
    // Bash acts on most of the first group at start-up or while it runs. The two BASH_FUNC_ names
    // are forms in which bash exports functions: one called docker would run in place of the real
    // command. The names after them are the program's own settings, of which just the project name
    // may be inherited, as the test above shows.
    const QStringList dropped = {
        QStringLiteral("BASH_ENV"),
        QStringLiteral("ENV"),
        QStringLiteral("SHELLOPTS"),
        QStringLiteral("BASHOPTS"),
        QStringLiteral("PS4"),
        QStringLiteral("CDPATH"),
        QStringLiteral("GLOBIGNORE"),
        QStringLiteral("IFS"),
        QStringLiteral("BASH_XTRACEFD"),
        QStringLiteral("BASH_FUNC_docker%%"),
        QStringLiteral("BASH_FUNC_od()"),
        QStringLiteral("ORVANTIC_IMAGE"),
        QStringLiteral("ORVANTIC_SECRET_KEY"),
        QStringLiteral("ORVANTIC_DB_PASSWORD"),
        QStringLiteral("ORVANTIC_PORT"),
        QStringLiteral("ORVANTIC_SETUP_CODE"),
        QStringLiteral("ORVANTIC_VERSION"),
    };
    for (const QString& key : dropped)
        base.insert(key, QStringLiteral("x"));
    const QStringList kept = {QStringLiteral("HTTPS_PROXY"), QStringLiteral("no_proxy"), QStringLiteral("DOCKER_HOST"),
                              QStringLiteral("LANG"),        QStringLiteral("LC_ALL"),   QStringLiteral("HOME")};
    for (const QString& key : kept)
        base.insert(key, QStringLiteral("kept"));
    // Splits into ".", an empty entry, "bin", "/opt/tools" and "./x". A shell reads an empty entry
    // as the current directory, so it has to go with the relative ones, and /opt/tools alone
    // remains.
    base.insert(QStringLiteral("PATH"), QStringLiteral(".::bin:/opt/tools:./x"));

    const auto env = InstallScript::environment(fresh(), base, QStringLiteral("/Users/ann"));
    for (const QString& key : dropped)
        EXPECT_FALSE(env.contains(key)) << key.toStdString();
    // HOME is among these: the inherited value is kept even though a home folder is passed in.
    for (const QString& key : kept)
        EXPECT_EQ(env.value(key), QStringLiteral("kept")) << key.toStdString();
    EXPECT_TRUE(env[QStringLiteral("PATH")].startsWith(QStringLiteral("/opt/tools:/usr/local/bin:")))
        << env[QStringLiteral("PATH")].toStdString();
    // Checks the complete path, since an empty entry between two colons or at the end would fail
    // here too.
    for (const QString& entry : env[QStringLiteral("PATH")].split(QLatin1Char(':')))
        EXPECT_TRUE(entry.startsWith(QLatin1Char('/'))) << entry.toStdString();
}

TEST(ScriptOptions, ReadsTheLabelsOfTheArgumentLoop) {
    // Each line tries one rule. Alternatives split at the bar, and empty ones or ones without a
    // dash are dropped, so --a||--b|x gives --a and --b. Comments, quoted labels and plain words
    // are passed over. The indented done does not end the loop; the one at the start of a line
    // does, so --after-loop is not read.
    const QString script = QStringLiteral("#!/bin/bash\n"
                                          "while [ $# -gt 0 ]; do\n"
                                          "  case \"$1\" in\n"
                                          "    --port) PORT=$2; shift 2 ;;\n"
                                          "\t--yes|-y) YES=1; shift ;;\n"
                                          "    --tower=*) T=${1#*=}; shift ;;\n"
                                          "    # --commented) is not a label\n"
                                          "    \"--quoted\") shift ;;\n"
                                          "    docker) shift ;;\n"
                                          "    --a||--b|x) shift ;;\n"
                                          "    *) echo unknown; exit 2 ;;\n"
                                          "  esac\n"
                                          "  done\n"
                                          "    --still-inside) ;;\n"
                                          "done\n"
                                          "--after-loop) ;;\n");
    // The pattern --tower=* is kept as written, star included.
    EXPECT_EQ(ScriptOptions::parse(script),
              (QSet<QString>{QStringLiteral("--port"), QStringLiteral("--yes"), QStringLiteral("-y"),
                             QStringLiteral("--tower=*"), QStringLiteral("--a"), QStringLiteral("--b"),
                             QStringLiteral("--still-inside")}));
    // A label outside an argument loop is no option, so a script without the loop gives an empty
    // set.
    EXPECT_TRUE(ScriptOptions::parse(QStringLiteral("--port) ;;\n")).isEmpty());
}
