// A remembered installation or a chosen folder whose .env or VERSION is no regular file (a FIFO nobody writes to,
// /dev/zero): the model is created, and the folder page moves on, without waiting on it or reading it whole; such a
// folder holds no installation.
#include "ModelTestSupport.h"

#include <sys/stat.h>

using ModelTest::Fixture;
using Page = WizardModel::Page;

class WizardModelHostileFiles : public Fixture {};

TEST_F(WizardModelHostileFiles, NeitherWaitedOnNorReadWhole) {
    const struct {
        const char* name;
        const char* file; // the installation's file that is replaced
        bool fifo;        // a FIFO; otherwise a link to /dev/zero
    } cases[] = {
        {".env, a FIFO", "deploy/docker/.env", true},
        {".env, a link to /dev/zero", "deploy/docker/.env", false},
        {"VERSION, a FIFO", "VERSION", true},
        {"VERSION, a link to /dev/zero", "VERSION", false},
    };
    int n = 0;
    const auto check = [&](const auto& c) {
        const bool envIsHostile = QByteArray(c.file).endsWith(".env");
        // An installation whose file is the hostile one.
        const QString dir = path(QStringLiteral("orvantic-%1").arg(++n));
        ModelTest::writeInstallation(dir, 9555, 9556, QStringLiteral("ABCD-EFGH-JKMN"));
        const QString target = dir + QLatin1Char('/') + QLatin1String(c.file);
        QFile::remove(target);
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), target));
        }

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
        fresh->editConfig([&](InstallConfig& cfg) { cfg.dir = dir; });
        fresh->setPage(Page::folder);
        fresh->next();
        ASSERT_TRUE(ModelTest::settled(*fresh));
        EXPECT_EQ(fresh->page(), envIsHostile ? Page::settings : Page::folder);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}
