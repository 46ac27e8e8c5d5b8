// The Docker row and the Compose row: what a running Docker without the Compose the payload needs shows, in both
// languages, and what the dry run gives as its reason.
#include "Environment/CheckRows.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using CheckRows::Row;
using CheckRows::State;
using Checks::DockerState;

namespace {

// Fills in a running Docker in which just the Compose version and the minimum vary. The server
// version 28.5.1 is fixed because the expected texts below quote it, so changing it here means
// changing them too.
DockerState running(std::optional<QString> compose, std::optional<Requirements::Minimum> minimum) {
    DockerInfo info;
    info.cpus = 8;
    info.memBytes = 17179869184LL;
    info.serverVersion = QStringLiteral("28.5.1");
    // Both nullopt and an empty string can arrive here. They are different values of the optional,
    // yet the cases "missing" and "printed nothing" expect the same rows and the same reason for
    // them.
    info.composeVersion = std::move(compose);
    return DockerState::running(info, std::move(minimum));
}

// Holds the minimum as numbers and as text. The expected sentences quote the text 2.20, and the
// case v2.20.0 shows that a version equal to the minimum is enough and that a leading v does no
// harm.
const Requirements::Minimum minimum{{2, 20}, QStringLiteral("2.20")};

} // namespace

// Runs one table through all three functions, so that the two rows and the reason for one Docker
// state cannot drift apart. When Compose is missing or too old, the Docker row drops to warn,
// since Docker itself runs, while the Compose row is fail.
TEST(CheckRows, ComposeOnTheDockerRowTheComposeRowAndTheReason) {
    // This sentence ends both the Docker row's detail and the reason. With Compose 2.19.1 the
    // detail is "Docker 28.5.1, Compose 2.19.1. " plus this text, and the reason is "Docker
    // Compose 2.19.1 is too old. " plus the same text.
    const QString neededEN = QStringLiteral("Docker Compose 2.20 or later is needed; update Docker Desktop.");
    const QString neededTR = QStringLiteral("Docker Compose 2.20 ya da yenisi gerekir; Docker Desktop'u güncelleyin.");
    const struct {
        const char* name;
        DockerState docker;
        Lang lang;
        Row dockerRow;
        Row composeRow;
        // Empty when Compose will do. A null and an empty QString compare equal, so the test does
        // not tell the two apart.
        QString problem;
    } cases[] = {
        {"new enough",
         running(QStringLiteral("2.40.0"), minimum),
         Lang::en,
         {State::ok, QStringLiteral("Docker Desktop"), QStringLiteral("Docker 28.5.1, Compose 2.40.0")},
         {State::ok, QStringLiteral("Docker Compose"), QStringLiteral("2.40.0")},
         QString()},
        {"exactly the minimum",
         running(QStringLiteral("v2.20.0"), minimum),
         Lang::en,
         {State::ok, QStringLiteral("Docker Desktop"), QStringLiteral("Docker 28.5.1, Compose v2.20.0")},
         {State::ok, QStringLiteral("Docker Compose"), QStringLiteral("v2.20.0")},
         QString()},
        {"missing",
         running(std::nullopt, minimum),
         Lang::en,
         {State::warn, QStringLiteral("Docker Desktop"), QStringLiteral("Docker 28.5.1. ") + neededEN},
         {State::fail, QStringLiteral("Docker Compose"), QStringLiteral("not found")},
         QStringLiteral("Docker Compose was not found. ") + neededEN},
        {"missing, Turkish",
         running(std::nullopt, minimum),
         Lang::tr,
         {State::warn, QStringLiteral("Docker Desktop"), QStringLiteral("Docker 28.5.1. ") + neededTR},
         {State::fail, QStringLiteral("Docker Compose"), QStringLiteral("bulunamadı")},
         QStringLiteral("Docker Compose bulunamadı. ") + neededTR},
        {"printed nothing",
         running(QString(), minimum),
         Lang::en,
         {State::warn, QStringLiteral("Docker Desktop"), QStringLiteral("Docker 28.5.1. ") + neededEN},
         {State::fail, QStringLiteral("Docker Compose"), QStringLiteral("not found")},
         QStringLiteral("Docker Compose was not found. ") + neededEN},
        {"too old",
         running(QStringLiteral("2.19.1"), minimum),
         Lang::en,
         {State::warn, QStringLiteral("Docker Desktop"), QStringLiteral("Docker 28.5.1, Compose 2.19.1. ") + neededEN},
         {State::fail, QStringLiteral("Docker Compose"), QStringLiteral("2.19.1")},
         QStringLiteral("Docker Compose 2.19.1 is too old. ") + neededEN},
        {"too old, Turkish",
         running(QStringLiteral("2.19.1"), minimum),
         Lang::tr,
         {State::warn, QStringLiteral("Docker Desktop"), QStringLiteral("Docker 28.5.1, Compose 2.19.1. ") + neededTR},
         {State::fail, QStringLiteral("Docker Compose"), QStringLiteral("2.19.1")},
         QStringLiteral("Docker Compose 2.19.1 çok eski. ") + neededTR},
        {"no minimum named: any version will do",
         running(QStringLiteral("1.29.2"), std::nullopt),
         Lang::en,
         {State::ok, QStringLiteral("Docker Desktop"), QStringLiteral("Docker 28.5.1, Compose 1.29.2")},
         {State::ok, QStringLiteral("Docker Compose"), QStringLiteral("1.29.2")},
         QString()},
        {"no minimum named, missing",
         running(std::nullopt, std::nullopt),
         Lang::en,
         {State::warn, QStringLiteral("Docker Desktop"),
          QStringLiteral("Docker 28.5.1. Docker Compose is needed; update Docker Desktop.")},
         {State::fail, QStringLiteral("Docker Compose"), QStringLiteral("not found")},
         QStringLiteral("Docker Compose was not found. Docker Compose is needed; update Docker Desktop.")},
        {"no minimum named, missing, Turkish",
         running(std::nullopt, std::nullopt),
         Lang::tr,
         {State::warn, QStringLiteral("Docker Desktop"),
          QStringLiteral("Docker 28.5.1. Docker Compose gerekir; Docker Desktop'u güncelleyin.")},
         {State::fail, QStringLiteral("Docker Compose"), QStringLiteral("bulunamadı")},
         QStringLiteral("Docker Compose bulunamadı. Docker Compose gerekir; Docker Desktop'u güncelleyin.")},
    };
    for (const auto& c : cases) {
        // Names the case in each failure message, since the expectations do not stop the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckRows::docker(c.docker, false, c.lang), c.dockerRow);
        // A check under way does not change a running Docker's row.
        EXPECT_EQ(CheckRows::docker(c.docker, true, c.lang), c.dockerRow);
        EXPECT_EQ(CheckRows::compose(c.docker, c.lang), c.composeRow);
        EXPECT_EQ(CheckRows::composeProblem(c.docker, c.lang), c.problem);
    }
}

// Covers both kinds of Docker that do not run. Nothing can be known of Compose then, so the row
// must fail on Docker alone.
TEST(CheckRows, DockerThatDoesNotRunSaysNothingOfCompose) {
    for (const DockerState& docker : {DockerState::missing(), DockerState::notRunning(QStringLiteral("down"))}) {
        SCOPED_TRACE(docker.kind == DockerState::Kind::missing ? "missing" : "not running");
        const Row row = CheckRows::docker(docker, false, Lang::en);
        EXPECT_EQ(row.state, State::fail);
        // The search is case-sensitive and looks for the capitalised word, which the rows above
        // use whenever they speak of Compose.
        EXPECT_FALSE(row.detail.contains(QStringLiteral("Compose")));
        // The reason stays empty although the row fails: it covers Compose alone, so a caller
        // cannot take an empty reason to mean that Docker is running.
        EXPECT_EQ(CheckRows::composeProblem(docker, Lang::en), QString());
    }
}
