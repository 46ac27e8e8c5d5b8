/*
 * Checks how a leading tilde in a path becomes a home folder: a plain tilde through HOME, pointed
 * here at a made-up folder, and a named user through the account database. The expected values are
 * worked out from the current account first, then a table of paths is run against them. HOME
 * belongs to the whole process, so its saved value is written back last.
 */
#include "Config/HomePath.h"

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

#include <pwd.h>
#include <unistd.h>

TEST(HomePath, ExpandsTheTildeOfTheUserAndOfANamedUser) {
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/home/tilde-test");
    // The reentrant form: the account entry stays ours, whatever another thread looks up.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* me = nullptr;
    const int lookup = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &me);
    ASSERT_TRUE(lookup == 0 && me && me->pw_name && me->pw_dir);
    const QString myName = QString::fromUtf8(me->pw_name);
    QString myHome = QString::fromUtf8(me->pw_dir);
    // Trailing slashes are cut, so /home/me/ becomes /home/me; the size check keeps a home of /
    // from ending up empty.
    while (myHome.size() > 1 && myHome.endsWith(QLatin1Char('/')))
        myHome.chop(1);
    // With / as the home, adding /orvantic to it would give //orvantic, so the prefix is empty
    // there.
    const QString underMyHome = myHome == QLatin1String("/") ? QString() : myHome;

    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {QStringLiteral("~"), QStringLiteral("/home/tilde-test")},
        {QStringLiteral("~/"), QStringLiteral("/home/tilde-test/")},
        {QStringLiteral("~/a b/orvantic"), QStringLiteral("/home/tilde-test/a b/orvantic")},
        {QStringLiteral("~") + myName, myHome},
        {QStringLiteral("~") + myName + QStringLiteral("/orvantic"), underMyHome + QStringLiteral("/orvantic")},
        {QStringLiteral("~no-such-user-7x"), QStringLiteral("~no-such-user-7x")},
        {QStringLiteral("~no-such-user-7x/orvantic"), QStringLiteral("~no-such-user-7x/orvantic")},
        {QStringLiteral("/abs/~/x"), QStringLiteral("/abs/~/x")},
        {QStringLiteral("relative/~"), QStringLiteral("relative/~")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(HomePath::expanded(c.path), c.expected) << c.path.toStdString();
    }

    // A home folder given as no full path expands to nothing usable, so the tilde stays.
    qputenv("HOME", "relative-home");
    EXPECT_EQ(HomePath::expanded(QStringLiteral("~/x")), QStringLiteral("~/x"));
    qputenv("HOME", savedHome);
}
