/*
 * Checks which problems a configuration is reported to have, in which order and with which words.
 * The tests change a configuration that is otherwise fine and pass it to the validator with a
 * probe that answers for the ports; the tables compare the whole list, so an extra or missing
 * problem fails too. The folder rules run on a fake disk where owners, modes and links are set by
 * hand, and the last test repeats a few of them on real folders.
 */
#include "Config/Validator.h"

#include "FakeFileSystem.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

InstallConfig fresh() {
    return InstallConfig(QStringLiteral("/tmp/x"), Lang::en);
}

// A probe that records what it was asked and reports the listed ports as taken.
struct Probe {
    QSet<int> taken;
    QList<int> asked;
    // The returned function holds a pointer to this Probe, so the Probe must outlive it. Calls are
    // added to asked in order, repeats included.
    std::function<bool(int)> fn() {
        return [this](int p) {
            asked << p;
            return taken.contains(p);
        };
    }
};

QStringList describe(const QList<Problem>& problems) {
    QStringList out;
    for (const Problem& p : problems)
        out << Problem::key(p.field) + QStringLiteral(": ") + p.en;
    return out;
}

} // namespace

TEST(Validator, FreshConfigurationHasNoProblems) {
    Probe probe;
    EXPECT_TRUE(Validator::problems(fresh(), std::nullopt, probe.fn(), {}).isEmpty());
    // The web port is asked before the runner port. The tower is off by default, so its port is
    // not asked.
    EXPECT_EQ(probe.asked, (QList<int>{8470, 8471}));
}

TEST(Validator, RulesInOrder) {
    // A tilde path counts as full once it is expanded; with no such user the tilde stays and the
    // path is refused. Port 70000 given twice makes three problems: each is out of range, and
    // being equal is reported on the runner port. The project name is checked once it is set, even
    // if empty, and may have up to 63 characters. A differing confirmation counts for nothing
    // while no account is given.
    const struct {
        const char* name;
        std::function<void(InstallConfig&)> change;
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
             // Runners and port are out of range as well, yet for an update the folder is the one
             // problem reported.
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
             // Both ports are 8471 here, the default of grpcPort, and the clash is reported on
             // towerPort. With the tower off, the row above lets even port 0 pass.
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
             c.adminPassword = QStringLiteral("1234567");
         },
         std::nullopt,
         {QStringLiteral("adminPassword: The password must be at least 8 characters.")}},
        {"eight multi-byte characters",
         [](InstallConfig& c) {
             // Seven letters and a flag make eight characters as a reader counts them, exactly the
             // minimum, although the flag alone is two code points.
             c.adminEmail = QStringLiteral("a@b.co");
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
             c.adminEmail = QStringLiteral("a b@c.de");
             c.adminPassword = QStringLiteral("longenough");
         },
         std::nullopt,
         {QStringLiteral("adminEmail: Enter a valid e-mail address.")}},
        {"e-mail with a trailing line feed",
         [](InstallConfig& c) {
             // In Perl-style patterns $ also matches before a final line feed, so a check ending
             // in it would let this address pass.
             c.adminEmail = QStringLiteral("a@b.co\n");
             c.adminPassword = QStringLiteral("longenough");
         },
         std::nullopt,
         {QStringLiteral("adminEmail: Enter a valid e-mail address.")}},
        {"confirm differs",
         [](InstallConfig& c) {
             // The second entry is not part of the configuration: it comes in as confirm, and
             // nullopt in other rows leaves nothing to compare.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallConfig config = fresh();
        c.change(config);
        Probe probe;
        EXPECT_EQ(describe(Validator::problems(config, c.confirm, probe.fn(), {})), c.expected);
    }
}

TEST(Validator, BusyPortsAndOwnPorts) {
    Probe probe;
    // Both ports are taken, but 8470 is passed as one of the installation's own, so 8471 is left
    // as the one problem.
    probe.taken = {8470, 8471};
    const QList<Problem> found = Validator::problems(fresh(), std::nullopt, probe.fn(), {8470});
    ASSERT_EQ(found.size(), 1);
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
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found[0].tr, QStringLiteral("Geçerli bir port değil: 0"));
    // The valid runner port may still be probed, so the test looks for 0 in asked and not for an
    // empty list.
    EXPECT_FALSE(probe.asked.contains(0));
}

TEST(Validator, TurkishTextsAndProblemText) {
    InstallConfig c = fresh();
    c.runners = 0;
    Probe probe;
    const auto found = Validator::problems(c, std::nullopt, probe.fn(), {});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].text(Lang::tr), QStringLiteral("Runner sayısı 1 ile 64 arasında olmalı."));
    EXPECT_EQ(found[0].text(Lang::en), QStringLiteral("Runners must be between 1 and 64."));
}

namespace {

// The expected problems of the folder rules, with both languages written out; a change to the
// validator's wording has to be made here too.
const Problem fullPath{Problem::Field::dir, QStringLiteral("Klasör tam bir yol olmalı."),
                       QStringLiteral("The folder must be a full path.")};
const Problem controlCharacter{
    Problem::Field::dir,
    QStringLiteral("Klasör adında satır sonu, sekme gibi denetim karakterleri olamaz; bunları silin."),
    QStringLiteral("The folder's name cannot hold control characters such as a line break or a tab; remove them.")};
const Problem homeOrAbove{
    Problem::Field::dir,
    QStringLiteral("Kök klasör, ana klasörünüz ya da onu içeren bir klasör kurulum klasörü olamaz; "
                   "ana klasörünüzün içinde bir klasör seçin."),
    QStringLiteral("The root folder, your home folder or a folder that holds it cannot be the "
                   "installation folder; pick a folder inside your home folder.")};
const Problem otherOwner{Problem::Field::dir,
                         QStringLiteral("Bu klasör başka bir kullanıcıya ait; kendi klasörlerinizden birini seçin."),
                         QStringLiteral("This folder belongs to another user; pick one of your own.")};
const Problem openToOthers{
    Problem::Field::dir,
    QStringLiteral("Bu klasöre başka kullanıcılar da yazabiliyor; yalnızca sizin yazabildiğiniz bir klasör seçin."),
    QStringLiteral("Other users can write to this folder; pick one only you can write to.")};

// The name is that of the system folder that was hit, not of the folder that was chosen:
// /usr/local/orvantic gives a message about /usr.
Problem systemFolder(const QString& name) {
    return {Problem::Field::dir,
            QStringLiteral("Kurulum klasörü bir sistem klasörü (") + name +
                QStringLiteral(") ya da onun içindeki bir klasör olamaz; ana klasörünüzün içinde bir klasör seçin."),
            QStringLiteral("The installation folder cannot be a system folder (") + name +
                QStringLiteral(") or a folder inside one; pick a folder inside your home folder.")};
}

constexpr uid_t you = 501;
constexpr uid_t root = 0;

// A small disk: the root, a home folder and its parent, a link to the home, /tmp, /usr and /etc, folders of the
// user's with various modes and one of another user's. /usr and /etc are system folders on every platform.
FakeFileSystem disk() {
    FakeFileSystem fs;
    fs.homeFolder = QStringLiteral("/home/you");
    fs.userId = you;
    // Here path is what is asked for and real is where it leads once links are followed. Mode 0755
    // lets just the owner write, 0770 also the group, and 0757 also everyone outside the group;
    // 01777 is open to all, with the sticky bit.
    const struct {
        const char* path;
        const char* real;
        uid_t owner;
        mode_t mode;
    } entries[] = {
        {"/", "/", root, 0755},
        {"/home", "/home", root, 0755},
        {"/home/you", "/home/you", you, 0700},
        {"/home/you/to-home", "/home/you", you, 0700},
        {"/home/you/to-etc", "/etc", root, 0755},
        {"/home/you/mine", "/home/you/mine", you, 0755},
        {"/home/you/team", "/home/you/team", you, 0770},
        {"/home/you/open", "/home/you/open", you, 0757},
        {"/home/other", "/home/other", 1000, 0755},
        {"/tmp", "/tmp", root, 01777},
        {"/usr", "/usr", root, 0755},
        {"/usr/local", "/usr/local", root, 0755},
        {"/etc", "/etc", root, 0755},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.path);
        fs.realPaths.insert(QString::fromUtf8(e.path), QString::fromUtf8(e.real));
        // The status is kept under the real path, so a link and its target write the same entry
        // and their rows must agree on owner and mode: to-home repeats the values of /home/you,
        // and to-etc those of /etc.
        fs.statuses.insert(QString::fromUtf8(e.real), {e.owner, e.mode});
    }
    return fs;
}

// The probe finds no port busy and the other values are defaults, so what comes back is about the
// folder alone.
QList<Problem> folderProblems(const QString& dir, const FileSystem& fs, Action action = Action::install) {
    InstallConfig config(dir, Lang::en);
    config.action = action;
    return Validator::problems(
        config, std::nullopt, [](int) { return false; }, {}, fs);
}

} // namespace

TEST(Validator, FoldersThatAreNeverAnInstallation) {
    // Paths are judged by where they lead. /home/you/new/../.. is /home, which holds the home
    // folder and belongs to root, hence two problems. /home/you/to-etc/orvantic lies inside /etc
    // through the link; orvantic itself is not on the disk and has no owner to object to, so the
    // system folder is its one problem. /tmp is refused for its owner and its mode, while /tmp/x,
    // not there yet, is accepted.
    const struct {
        const char* dir;
        QList<Problem> expected;
    } cases[] = {
        {"/", {homeOrAbove, otherOwner}},
        {"/home/you", {homeOrAbove}},
        {"/home/you/", {homeOrAbove}},
        {"/home/you//.", {homeOrAbove}},
        {"~", {homeOrAbove}},
        {"/home/you/to-home", {homeOrAbove}},
        {"/home/you/to-home/", {homeOrAbove}},
        {"/home", {homeOrAbove, otherOwner}},
        {"/home/you/new/../..", {homeOrAbove, otherOwner}},
        {"/usr", {systemFolder(QStringLiteral("/usr")), otherOwner}},
        {"/usr/local/orvantic", {systemFolder(QStringLiteral("/usr"))}},
        {"/home/you/to-etc/orvantic", {systemFolder(QStringLiteral("/etc"))}},
        {"/home/you/new/../to-etc/orvantic", {systemFolder(QStringLiteral("/etc"))}},
        {"/tmp", {otherOwner, openToOthers}},
        {"/tmp/x", {}},
        {"/home/other", {otherOwner}},
        {"/home/you/team", {openToOthers}},
        {"/home/you/open", {openToOthers}},
        {"/home/you/mine", {}},
        {"/home/you/to-home/orvantic", {}},
        {"~/orvantic", {}},
        {"/home/you/new/folder", {}},
        {"/home/you/app\n", {controlCharacter}},
        {"/home/you/a\tb", {controlCharacter}},
        {"/home/you/del\x7f", {controlCharacter}},
        {"/home/you/c1\xc2\x85", {controlCharacter}},
        {"/home/you\n", {controlCharacter}},
        {"app\n", {fullPath}},
        {"relative/usr", {fullPath}},
        {"", {fullPath}},
    };
    // A path refused for its text gets no further problems: app with a line feed is relative and
    // gets the full path message alone, and /home/you with a line feed gets the control character
    // one, not the home folder one. The bytes c2 85 are U+0085 in UTF-8, a control character
    // outside ASCII, and 7f is delete.
    const FakeFileSystem fs = disk();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const QString dir = QString::fromUtf8(c.dir);
        // The folder rules give the same answer for all four actions, unlike the ports and
        // runners, which an update does not check.
        for (const Action action : {Action::install, Action::update, Action::repair, Action::uninstall}) {
            SCOPED_TRACE(action.rawValue().toStdString());
            EXPECT_EQ(folderProblems(dir, fs, action), c.expected);
        }
    }
}

TEST(Validator, HomeFolderComparedByItsRealPath) {
    // The last spelling is a link to the real home, so comparing the paths as text would miss it;
    // the trailing slash of the second would have the same effect.
    const QString homes[] = {QStringLiteral("/home/you"), QStringLiteral("/home/you/"), QStringLiteral("/users/you")};
    for (const QString& home : homes) {
        SCOPED_TRACE(home.toStdString());
        FakeFileSystem fs = disk();
        fs.realPaths.insert(QStringLiteral("/users"), QStringLiteral("/users"));
        fs.realPaths.insert(QStringLiteral("/users/you"), QStringLiteral("/home/you")); // a link to the home folder
        fs.homeFolder = home;
        EXPECT_EQ(folderProblems(QStringLiteral("/home/you"), fs), QList<Problem>{homeOrAbove});
        EXPECT_EQ(folderProblems(QStringLiteral("/home/you/to-home/"), fs), QList<Problem>{homeOrAbove});
        EXPECT_EQ(folderProblems(QStringLiteral("~"), fs), QList<Problem>{homeOrAbove});
        // The rule refuses the home and the folders that hold it, not those inside it, whichever
        // way the home is spelled.
        EXPECT_EQ(folderProblems(QStringLiteral("/home/you/orvantic"), fs), QList<Problem>{});
        EXPECT_EQ(folderProblems(QStringLiteral("~/orvantic"), fs), QList<Problem>{});
    }
}

TEST(Validator, RealFoldersOnDisk) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString home = TestSupport::home();
    const QString link = scratch.filePath(QStringLiteral("home-link"));
    // The link lies in the scratch folder, so its own path says nothing about the home; it is
    // refused only because it is followed on the real disk. A folder named through it lies inside
    // the home and is accepted.
    ASSERT_TRUE(QFile::link(home, link));
    EXPECT_EQ(folderProblems(link, FileSystem::standard()), QList<Problem>{homeOrAbove});
    EXPECT_EQ(folderProblems(link + QStringLiteral("/"), FileSystem::standard()), QList<Problem>{homeOrAbove});
    EXPECT_EQ(folderProblems(link + QStringLiteral("/orvantic"), FileSystem::standard()), QList<Problem>{});

    const QString open = scratch.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    // The mode given at creation is cut by the process's umask, so chmod sets the write permission
    // for others explicitly.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    EXPECT_EQ(folderProblems(open, FileSystem::standard()), QList<Problem>{openToOthers});
    EXPECT_EQ(folderProblems(open + QStringLiteral("/orvantic"), FileSystem::standard()), QList<Problem>{});
    // With just the mode changed the same folder passes, which shows that the mode was the reason
    // for the refusal.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0700), 0);
    EXPECT_EQ(folderProblems(open, FileSystem::standard()), QList<Problem>{});
}
