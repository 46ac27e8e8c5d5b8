/*
 * Checks which problems Validator::problems finds in a configuration, in what order and with what
 * wording. The tests start from fresh(), change a few fields and pass a Probe instead of a real
 * port check, so the results do not depend on what is listening on the machine. The Probe also
 * records the ports it was asked about, which shows the ones that were skipped. For the table of
 * rules, describe turns the problems into "field: text" lines that are compared as a whole list.
 */
#include "Config/Validator.h"

#include <gtest/gtest.h>

namespace {

// Valid as it stands, so a problem found in a test comes from the change that test made.
InstallConfig fresh() {
    return InstallConfig(QStringLiteral("/tmp/x"), Lang::en);
}

// A probe that records what it was asked and reports the listed ports as taken.
struct Probe {
    QSet<int> taken;
    QList<int> asked;
    std::function<bool(int)> fn() {
        // The function captures this, so the Probe must stay alive and in place for as long as the
        // function is used.
        return [this](int p) {
            asked << p;
            return taken.contains(p);
        };
    }
};

QStringList describe(const QList<Problem>& problems) {
    QStringList out;
    // Only the English text is used here; the Turkish wording is compared in separate tests.
    for (const Problem& p : problems)
        out << Problem::key(p.field) + QStringLiteral(": ") + p.en;
    return out;
}

} // namespace

TEST(Validator, FreshConfigurationHasNoProblems) {
    Probe probe;
    EXPECT_TRUE(Validator::problems(fresh(), std::nullopt, probe.fn(), {}).isEmpty());
    // The web port is asked about first, then the runner port. Tower is off by default, so its
    // port is not probed.
    EXPECT_EQ(probe.asked, (QList<int>{8470, 8471}));
}

TEST(Validator, RulesInOrder) {
    const struct {
        const char* name;
        std::function<void(InstallConfig&)> change;
        // The repeated password. With nullopt there is nothing to compare, so the cases that leave
        // it out get no adminConfirm problem.
        std::optional<QString> confirm;
        QStringList expected;
    } cases[] = {
        {"relative dir",
         [](InstallConfig& c) { c.dir = QStringLiteral("relative/path"); },
         std::nullopt,
         {QStringLiteral("dir: The folder must be a full path.")}},
        {"empty dir",
         [](InstallConfig& c) { c.dir.clear(); },
         std::nullopt,
         {QStringLiteral("dir: The folder must be a full path.")}},
        {"tilde dir", [](InstallConfig& c) { c.dir = QStringLiteral("~/o"); }, std::nullopt, {}},
        {"tilde of no user",
         [](InstallConfig& c) { c.dir = QStringLiteral("~no-such-user-7x/o"); },
         std::nullopt,
         {QStringLiteral("dir: The folder must be a full path.")}},
        {"update checks only the folder",
         [](InstallConfig& c) {
             // The runners and the port are made invalid as well, yet only the folder is reported:
             // an update does not check the other two.
             c.action = Action::update;
             c.dir = QStringLiteral("rel");
             c.runners = 0;
             c.port = 0;
         },
         std::nullopt,
         {QStringLiteral("dir: The folder must be a full path.")}},
        {"both ports invalid and equal",
         [](InstallConfig& c) { c.port = c.grpcPort = 70000; },
         std::nullopt,
         {QStringLiteral("port: Not a valid port: 70000"), QStringLiteral("grpcPort: Not a valid port: 70000"),
          QStringLiteral("grpcPort: The web and runner ports cannot be the same.")}},
        {"tower off ignores its port", [](InstallConfig& c) { c.towerPort = 0; }, std::nullopt, {}},
        {"tower on equal to grpc",
         [](InstallConfig& c) {
             // The tower port is looked at only when tower is on. Here it takes the runner port's
             // 8471, and the clash is reported on towerPort, not on grpcPort.
             c.tower = true;
             c.towerPort = c.grpcPort;
         },
         std::nullopt,
         {QStringLiteral("towerPort: The Redad port must differ from the other ports.")}},
        {"runners 64", [](InstallConfig& c) { c.runners = 64; }, std::nullopt, {}},
        {"runners 65",
         [](InstallConfig& c) { c.runners = 65; },
         std::nullopt,
         {QStringLiteral("runners: Runners must be between 1 and 64.")}},
        {"runners 0",
         [](InstallConfig& c) { c.runners = 0; },
         std::nullopt,
         {QStringLiteral("runners: Runners must be between 1 and 64.")}},
        {"short password",
         [](InstallConfig& c) {
             c.adminEmail = QStringLiteral("a@b.co");
             // Seven characters, one short of the minimum.
             c.adminPassword = QStringLiteral("1234567");
         },
         std::nullopt,
         {QStringLiteral("adminPassword: The password must be at least 8 characters.")}},
        {"eight multi-byte characters",
         [](InstallConfig& c) {
             c.adminEmail = QStringLiteral("a@b.co");
             // Seven letters and one flag make eight visible characters. The flag alone is two
             // code points and four UTF-16 units, so the text has nine code points and eleven
             // units; the case shows that such text is accepted.
             c.adminPassword = QStringLiteral("şğüıöçŞ🇹🇷");
         },
         std::nullopt,
         {}},
        {"password without e-mail",
         [](InstallConfig& c) { c.adminPassword = QStringLiteral("longenough"); },
         std::nullopt,
         {QStringLiteral("adminEmail: Enter a valid e-mail address.")}},
        {"e-mail with a space",
         [](InstallConfig& c) {
             // The password is long enough, so the e-mail address is the only thing left to
             // report.
             c.adminEmail = QStringLiteral("a b@c.de");
             c.adminPassword = QStringLiteral("longenough");
         },
         std::nullopt,
         {QStringLiteral("adminEmail: Enter a valid e-mail address.")}},
        {"e-mail with a trailing line feed",
         [](InstallConfig& c) {
             // In many regular expression dialects "$" also matches just before a final line feed,
             // so an address that is valid apart from that character needs its own case.
             c.adminEmail = QStringLiteral("a@b.co\n");
             c.adminPassword = QStringLiteral("longenough");
         },
         std::nullopt,
         {QStringLiteral("adminEmail: Enter a valid e-mail address.")}},
        {"confirm differs",
         [](InstallConfig& c) {
             // The mismatch is reported only because an account is given. The later case with a
             // differing confirmation and no account expects no problem.
             c.adminEmail = QStringLiteral("a@b.co");
             c.adminPassword = QStringLiteral("longenough");
         },
         QStringLiteral("other"),
         {QStringLiteral("adminConfirm: The passwords do not match.")}},
        {"confirm equal",
         [](InstallConfig& c) {
             c.adminEmail = QStringLiteral("a@b.co");
             c.adminPassword = QStringLiteral("longenough");
         },
         QStringLiteral("longenough"),
         {}},
        {"no account, differing confirm", [](InstallConfig&) {}, QStringLiteral("x"), {}},
        {"empty project name",
         [](InstallConfig& c) { c.composeProject = QString(); },
         std::nullopt,
         {QStringLiteral("composeProject: Invalid project name: ")}},
        {"upper-case project",
         [](InstallConfig& c) { c.composeProject = QStringLiteral("My_Project"); },
         std::nullopt,
         {QStringLiteral("composeProject: Invalid project name: My_Project")}},
        {"underscore first",
         [](InstallConfig& c) { c.composeProject = QStringLiteral("_x"); },
         std::nullopt,
         {QStringLiteral("composeProject: Invalid project name: _x")}},
        {"one letter", [](InstallConfig& c) { c.composeProject = QStringLiteral("a"); }, std::nullopt, {}},
        {"63 characters", [](InstallConfig& c) { c.composeProject = QString(63, QLatin1Char('a')); }, std::nullopt, {}},
        {"64 characters",
         [](InstallConfig& c) { c.composeProject = QString(64, QLatin1Char('a')); },
         std::nullopt,
         {QStringLiteral("composeProject: Invalid project name: ") + QString(64, QLatin1Char('a'))}},
    };
    // Whole lists are compared, so an extra problem or a changed order fails the case. For the
    // project name, an unset value is fine but a present, empty one is reported, and the length
    // limit lies between 63 and 64 characters.
    for (const auto& c : cases) {
        InstallConfig config = fresh();
        c.change(config);
        // A new probe with no taken ports, so busy ports cannot add problems to the ones a case is
        // about.
        Probe probe;
        EXPECT_EQ(describe(Validator::problems(config, c.confirm, probe.fn(), {})), c.expected) << c.name;
    }
}

TEST(Validator, BusyPortsAndOwnPorts) {
    Probe probe;
    // Both default ports are taken, but 8470 is also passed as a port of the installation itself,
    // so only 8471 counts as used by another application.
    probe.taken = {8470, 8471};
    const QList<Problem> found = Validator::problems(fresh(), std::nullopt, probe.fn(), {8470});
    ASSERT_EQ(found.size(), 1);
    // The whole Problem is compared, which fixes the field and the text in both languages.
    EXPECT_EQ(found[0], (Problem{Problem::Field::grpcPort,
                                 QStringLiteral("Port 8471 başka bir uygulamada; başka bir port seçin."),
                                 QStringLiteral("Port 8471 is used by another application; pick another one.")}));
    EXPECT_EQ(probe.asked, QList<int>{8471}); // own and invalid ports are never probed
}

TEST(Validator, InvalidPortIsNeverProbed) {
    InstallConfig c = fresh();
    c.port = 0;
    Probe probe;
    const auto found = Validator::problems(c, std::nullopt, probe.fn(), {});
    // Stops the test before found[0] is read from an empty list.
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found[0].tr, QStringLiteral("Geçerli bir port değil: 0"));
    EXPECT_FALSE(probe.asked.contains(0));
}

TEST(Validator, TurkishTextsAndProblemText) {
    InstallConfig c = fresh();
    c.runners = 0;
    Probe probe;
    const auto found = Validator::problems(c, std::nullopt, probe.fn(), {});
    ASSERT_EQ(found.size(), 1);
    // One Problem carries both texts and text() picks between them, so changing the language needs
    // no second validation.
    EXPECT_EQ(found[0].text(Lang::tr), QStringLiteral("Runner sayısı 1 ile 64 arasında olmalı."));
    EXPECT_EQ(found[0].text(Lang::en), QStringLiteral("Runners must be between 1 and 64."));
}
