// A remembered installation or a chosen folder whose .env or VERSION is no regular file (a FIFO nobody writes to,
// /dev/zero): the model is created, and the folder page moves on, without waiting on it or reading it whole; such a
// folder holds no installation.
#include "ModelTestSupport.h"

#include <sys/stat.h>

using ModelTest::Fixture;
using Page = WizardModel::Page;

namespace {

struct Hostile {
    const char* name;
    const char* file; // the installation's file that is replaced
    bool fifo;        // a FIFO; otherwise a link to /dev/zero
};

using TestSupport::PrintTo; // cases are listed by name

class WizardModelHostileFiles : public Fixture, public ::testing::WithParamInterface<Hostile> {
protected:
    // An installation in dir whose file is the hostile one.
    void plant(const QString& dir) {
        ModelTest::writeInstallation(dir, 9555, 9556, QStringLiteral("ABCD-EFGH-JKMN"));
        const QString target = dir + QLatin1Char('/') + QLatin1String(GetParam().file);
        QFile::remove(target);
        if (GetParam().fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), target));
    }
};

TEST_P(WizardModelHostileFiles, NeitherWaitedOnNorReadWhole) {
    const bool envIsHostile = QByteArray(GetParam().file).endsWith(".env");
    const QString dir = path("orvantic");
    plant(dir);

    // Remembered by the last run: the model opens on maintenance only when the .env itself is sound.
    LastInstall::set(dir);
    auto model = makeModel(std::nullopt);
    EXPECT_EQ(model->page(), envIsHostile ? Page::welcome : Page::maintenance);
    if (!envIsHostile) {
        ASSERT_TRUE(model->existing());
        EXPECT_EQ(model->existing()->port, 9555);
        EXPECT_EQ(model->existing()->version, QString()); // an unreadable VERSION tells no version
    }

    // The same folder chosen on the folder page.
    LastInstall::set(std::nullopt);
    auto fresh = makeModel(std::nullopt);
    fresh->editConfig([&](InstallConfig& c) { c.dir = dir; });
    fresh->setPage(Page::folder);
    fresh->next();
    ASSERT_TRUE(ModelTest::settled(*fresh));
    EXPECT_EQ(fresh->page(), envIsHostile ? Page::settings : Page::folder);
}

INSTANTIATE_TEST_SUITE_P(Files, WizardModelHostileFiles,
                         ::testing::Values(Hostile{"EnvFifo", "deploy/docker/.env", true},
                                           Hostile{"EnvDevZero", "deploy/docker/.env", false},
                                           Hostile{"VersionFifo", "VERSION", true},
                                           Hostile{"VersionDevZero", "VERSION", false}),
                         [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

} // namespace
