/*
 * Tests how the state of Docker is found, compared and joined with the payload's Compose minimum,
 * and how macOS versions are judged and shown. Several tests call the Checks::docker overload that
 * takes a home folder, a search path and a FakeFileSystem; where a command has to answer, a real
 * shell script is written to a temporary folder and run. The last test uses the overload that
 * takes a payload folder instead, so it depends on the PATH and the environment of the test
 * process. Many expectations compare whole DockerState values, so they rest on the equality rules
 * that the first test pins down.
 */
#include "Environment/Checks.h"

#include "FakeFileSystem.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using Checks::DockerState;

namespace {

// Leaving out compose gives nullopt, which the tests expect when the Compose command fails. An
// empty QString stands for a command that succeeded but printed nothing. The memory size is 64-bit
// because values such as 8232902656 do not fit in 32 bits.
DockerInfo info(qint64 cpus, qint64 mem, const QString& version, std::optional<QString> compose = std::nullopt) {
    DockerInfo i;
    i.cpus = cpus;
    i.memBytes = mem;
    i.serverVersion = version;
    i.composeVersion = std::move(compose);
    return i;
}

// A stand-in docker command: answers "info --format <template>" and "compose version --short" with the given shell
// snippets and refuses anything else. The template is Docker's own for CPUs, memory and version on one line.
QString writeFakeDocker(const QString& dir, const QString& infoAnswer, const QString& composeAnswer) {
    QString path = dir + QStringLiteral("/docker");
    // The template sits in single quotes, so the shell takes its bars and braces literally, and
    // the check on $# refuses extra arguments. A snippet sets the exit status itself with exit; a
    // plain echo leaves it at 0. An unexpected info call prints its arguments and fails, so they
    // can turn up as the reason in the failed comparison. The three-string arg() substitutes in
    // one pass, so a percent sign inside a snippet is not expanded again.
    const QString script =
        QStringLiteral("#!/bin/sh\n"
                       "if [ \"$1\" = info ]; then\n"
                       "  [ \"$2\" = --format ] && [ \"$3\" = '%1' ] && [ $# -eq 3 ] || "
                       "{ echo \"unexpected: $*\"; exit 99; }\n"
                       "  %2\n"
                       "elif [ \"$*\" = 'compose version --short' ]; then\n"
                       "  %3\n"
                       "else\n"
                       "  echo \"unexpected: $*\"; exit 98\n"
                       "fi\n")
            .arg(QStringLiteral("{{.NCPU}}|{{.MemTotal}}|{{.ServerVersion}}"), infoAnswer, composeAnswer);
    // The execute bits are needed because the script is really started, whatever the fake file
    // system reports.
    TestSupport::writeFile(path, script.toUtf8(), 0755);
    return path;
}

} // namespace

// The reason counts for notRunning, the info and the minimum count for running, and nothing but
// the kind counts for missing. It follows that an equality check elsewhere cannot prove that a
// field outside the kind's payload is empty.
TEST(Checks, DockerStateEqualityComparesKindAndItsOwnPayload) {
    const struct {
        DockerState a;
        DockerState b;
        bool equal;
    } cases[] = {
        {DockerState::missing(), DockerState::missing(), true},
        {DockerState::notRunning(QStringLiteral("x")), DockerState::notRunning(QStringLiteral("x")), true},
        {DockerState::notRunning(QStringLiteral("x")), DockerState::notRunning(QStringLiteral("y")), false},
        {DockerState::notRunning(QString()), DockerState::missing(), false},
        {DockerState::running(info(4, 1, QStringLiteral("27"))), DockerState::running(info(4, 1, QStringLiteral("27"))),
         true},
        {DockerState::running(info(4, 1, QStringLiteral("27"))), DockerState::running(info(4, 2, QStringLiteral("27"))),
         false},
        {DockerState::running(info(4, 1, QStringLiteral("27"), QString())),
         DockerState::running(info(4, 1, QStringLiteral("27"))), false},
        // Leftovers outside the kind's own payload do not count.
        {DockerState{DockerState::Kind::missing, QStringLiteral("stale"), {}, {}}, DockerState::missing(), true},
        {DockerState{DockerState::Kind::running, QStringLiteral("stale"), info(1, 1, QString()), {}},
         DockerState::running(info(1, 1, QString())), true},
        // The payload's Compose minimum belongs to a running Docker's state.
        {DockerState::running(info(4, 1, QStringLiteral("27")), Requirements::Minimum{{2, 20}, QStringLiteral("2.20")}),
         DockerState::running(info(4, 1, QStringLiteral("27"))), false},
        {DockerState::running(info(4, 1, QStringLiteral("27")), Requirements::Minimum{{2, 20}, QStringLiteral("2.20")}),
         DockerState::running(info(4, 1, QStringLiteral("27")), Requirements::Minimum{{2, 20}, QStringLiteral("2.20")}),
         true},
        {DockerState{DockerState::Kind::notRunning, QStringLiteral("x"), {}, Requirements::Minimum{{2, 20}, {}}},
         DockerState::notRunning(QStringLiteral("x")), true},
    };
    for (const auto& c : cases) {
        // The pointer difference gives the position in the table, counted from 1. It works only
        // because c is a reference into the array; a copy would have an unrelated address.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases) + 1);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Compares the other way round as well, so that a rule looking at just one side's kind or
        // fields would show up.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

// The major version decides: 14.0.0 is accepted, while 13.99.99 is refused however high its other
// parts are. In the text a patch of zero is dropped but a minor of zero stays, so 14.0.0 reads
// 14.0 and 14.5.1 is shown in full.
TEST(Checks, MacOSVersionRuleAndDisplay) {
    const struct {
        Platform::OSVersion version;
        bool supported;
        const char* text;
    } cases[] = {
        {{14, 0, 0}, true, "14.0"},  {{14, 5, 0}, true, "14.5"},        {{14, 5, 1}, true, "14.5.1"},
        {{15, 0, 0}, true, "15.0"},  {{26, 1, 0}, true, "26.1"},        {{13, 6, 9}, false, "13.6.9"},
        {{13, 0, 0}, false, "13.0"}, {{13, 99, 99}, false, "13.99.99"}, {{10, 15, 7}, false, "10.15.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Checks::macOSSupported(c.version), c.supported) << c.text;
        EXPECT_EQ(Checks::macOSVersionString(c.version), QString::fromUtf8(c.text));
    }
}

// The app may be in the system's or the user's own Applications folder. Either one gives
// notRunning with an empty reason, as no command ran that could have supplied one.
TEST(Checks, WithoutADockerCommandDesktopDecidesBetweenMissingAndNotRunning) {
    const QString home = QStringLiteral("/Users/ann");
    const struct {
        QSet<QString> existing;
        DockerState expected;
    } cases[] = {
        {{}, DockerState::missing()},
        {{QStringLiteral("/Applications/Docker.app")}, DockerState::notRunning(QString())},
        {{QStringLiteral("/Users/ann/Applications/Docker.app")}, DockerState::notRunning(QString())},
        // A docker that is there but not executable does not count as a command.
        {{QStringLiteral("/usr/local/bin/docker")}, DockerState::missing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("existing: " + c.existing.values().join(QLatin1Char(',')).toStdString());
        FakeFileSystem fs;
        // Only others is filled and executables stays empty, so none of these paths can pass for a
        // command.
        fs.others = c.existing;
        EXPECT_EQ(Checks::docker(home, QStringLiteral("/nowhere"), fs, Timeouts()), c.expected)
            << c.existing.values().join(',').toStdString();
    }
}

// A state is running only if info exits with 0 and its line can be read; a failing Compose call
// costs just the Compose version. Otherwise the reason comes from what was printed, with blank
// space trimmed: "  garbage line" becomes "garbage line". Standard output can supply it when there
// is no error text, and an empty line there does not hide the message on standard error.
TEST(Checks, DockerStateFromWhatTheCommandAnswers) {
    // Processors, memory in bytes and server version, split at the bars: this line must come back
    // as info(8, 8232902656, "27.4.0").
    const QString infoLine = QStringLiteral("echo '8|8232902656|27.4.0'");
    const struct {
        const char* name;
        QString infoAnswer;
        QString composeAnswer;
        DockerState expected;
    } cases[] = {
        {"running with compose", infoLine, QStringLiteral("echo '2.31.0'"),
         DockerState::running(info(8, 8232902656, QStringLiteral("27.4.0"), QStringLiteral("2.31.0")))},
        {"compose fails", infoLine, QStringLiteral("echo 'not a command' >&2; exit 1"),
         DockerState::running(info(8, 8232902656, QStringLiteral("27.4.0")))},
        {"compose prints nothing", infoLine, QStringLiteral("exit 0"),
         DockerState::running(info(8, 8232902656, QStringLiteral("27.4.0"), QString()))},
        {"daemon down",
         QStringLiteral("echo 'Cannot connect to the Docker daemon. Is the docker daemon running?' >&2; exit 1"),
         QStringLiteral("echo 2.31.0"),
         DockerState::notRunning(QStringLiteral("Cannot connect to the Docker daemon. Is the docker daemon running?"))},
        {"unreadable answer", QStringLiteral("printf '  garbage line\\n\\n'"), QStringLiteral("echo 2.31.0"),
         DockerState::notRunning(QStringLiteral("garbage line"))},
        {"readable answer but failing status", QStringLiteral("echo '8|8232902656|27.4.0'; exit 2"),
         QStringLiteral("echo 2.31.0"), DockerState::notRunning(QStringLiteral("8|8232902656|27.4.0"))},
        // What Debian's docker 20.10 client answers: with the engine down, an empty line and a template error
        // instead of "Cannot connect"; without the Compose plug-in, the refusal of --short and its whole usage.
        {"engine down, as the 20.10 client says it",
         QStringLiteral("echo; echo 'template: :1:2: executing \"\" at <.NCPU>: reflect: indirection through nil "
                        "pointer to embedded struct field Info' >&2; exit 1"),
         QStringLiteral("echo 2.31.0"),
         DockerState::notRunning(QStringLiteral("template: :1:2: executing \"\" at <.NCPU>: reflect: indirection "
                                                "through nil pointer to embedded struct field Info"))},
        {"no Compose plug-in, as the 20.10 client says it", infoLine,
         QStringLiteral("echo 'unknown flag: --short' >&2; echo \"See 'docker --help'.\" >&2; echo; "
                        "echo 'Usage:  docker [OPTIONS] COMMAND'; exit 1"),
         DockerState::running(info(8, 8232902656, QStringLiteral("27.4.0")))},
    };
    // ASSERT_TRUE returns from the enclosing function, which must return void. Inside this lambda
    // it ends one case and the loop goes on. Each case also gets its own folder, which is deleted
    // with its script when the lambda returns, so the check has to run in here.
    const auto check = [&](const auto& c) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString docker = writeFakeDocker(dir.path(), c.infoAnswer, c.composeAnswer);
        FakeFileSystem fs;
        // The fake file system must be told of the script; that it lies on the real disk does not
        // make it known there.
        fs.executables = {docker};
        EXPECT_EQ(Checks::docker(QStringLiteral("/Users/ann"), dir.path(), fs, Timeouts()), c.expected);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST(Checks, DockerThatCannotBeStartedIsNotRunningWithTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Reported executable, but not a program the system can start.
    const QString docker = dir.filePath(QStringLiteral("docker"));
    // Mode 0644 has no execute bit, so the start itself fails even though the lookup succeeds.
    TestSupport::writeFile(docker, "no shebang, no binary", 0644);
    FakeFileSystem fs;
    fs.executables = {docker};
    const DockerState state = Checks::docker(QStringLiteral("/Users/ann"), dir.path(), fs, Timeouts());
    EXPECT_EQ(state.kind, DockerState::Kind::notRunning);
    // Checks only that there is a reason, not its wording.
    EXPECT_FALSE(state.reason.isEmpty());
}

TEST(Checks, RunningDockerCarriesThePayloadsComposeMinimum) {
    // The fake docker first on PATH answers as a running Docker with Compose 2.40.0.
    QTemporaryDir payload;
    ASSERT_TRUE(payload.isValid());
    // 2.41 lies just above the 2.40.0 that the fake docker reports, so the same Compose is too old
    // with this payload and good enough without it.
    TestSupport::writeFile(payload.filePath(QStringLiteral("lib/requirements.sh")), "COMPOSE_MINIMUM=2.41\n");
    const DockerState withMinimum = Checks::docker(std::optional<QString>(payload.path()), Timeouts());
    ASSERT_TRUE(withMinimum.isRunning());
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(withMinimum.composeMinimum, (Requirements::Minimum{{2, 41}, QStringLiteral("2.41")}));
    EXPECT_EQ(withMinimum.compose(), Requirements::Compose::tooOld);

    const DockerState withoutPayload = Checks::docker(std::optional<QString>(), Timeouts());
    ASSERT_TRUE(withoutPayload.isRunning());
    EXPECT_EQ(withoutPayload.composeMinimum, std::nullopt);
    EXPECT_EQ(withoutPayload.compose(), Requirements::Compose::ok);

    // A Docker that does not run carries none.
    qputenv("FAKE_DOCKER_STATE", "stopped");
    const DockerState stopped = Checks::docker(std::optional<QString>(payload.path()), Timeouts());
    // The variable belongs to the whole process and is inherited by the commands it starts. It is
    // cleared before the expectations, so that later tests do not find Docker stopped.
    qunsetenv("FAKE_DOCKER_STATE");
    EXPECT_EQ(stopped.kind, DockerState::Kind::notRunning);
    // Looks at the field directly, because comparing two notRunning states ignores the minimum and
    // would pass even if one were left over.
    EXPECT_EQ(stopped.composeMinimum, std::nullopt);
}
