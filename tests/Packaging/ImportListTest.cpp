// The C library functions the program imports (its undefined dynamic symbols bound to a GLIBC version), each checked
// against the functions macOS provides, so a call that exists on Linux only cannot slip into the code unnoticed.
//
// Three checked-in lists next to this file decide:
//   macos-libc.txt           functions the C library of macOS provides (libSystem: libc, libm, pthreads)
//   abi-artefacts.txt        names the compiler, the C++ runtime or glibc's own headers put into the program, which
//                            are no call of ours and have their own counterparts on macOS (patterns with '*')
//   platform-linux-only.txt  functions only the Linux implementation of the platform layer may call; the macOS
//                            implementation does the same with what macOS has
// A function in none of them fails the check, and so does a platform-only function that another object calls.
#include "TestSupport.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString listPath(const QString& name) {
    return TestSupport::sourceDir() + QStringLiteral("/tests/Packaging/") + name;
}

// The names of a list file, one per line; '#' starts a comment.
QStringList readList(const QString& name) {
    QStringList names;
    const QString text = QString::fromUtf8(TestSupport::readFile(listPath(name)));
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.section(QLatin1Char('#'), 0, 0).trimmed();
        if (!line.isEmpty())
            names << line;
    }
    return names;
}

QByteArray nm(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral(ORVANTIC_NM), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// The imported C library functions: undefined dynamic symbols with a GLIBC version ("pipe2@GLIBC_2.9"); the C++
// runtime's (GLIBCXX, CXXABI) and unversioned ones are not the C library's.
QSet<QString> libcImports(const QByteArray& nmDynamicUndefined) {
    static const QRegularExpression line(QStringLiteral(R"(^\s*[Uw]\s+([^@\s]+)@@?GLIBC_(?:[0-9.]+|PRIVATE)\s*$)"),
                                         QRegularExpression::MultilineOption);
    QSet<QString> names;
    for (auto it = line.globalMatch(QString::fromUtf8(nmDynamicUndefined)); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

// For each undefined symbol of the linked objects, the objects that use it ("libInstallerCore.a:Shell.cpp.o: U pipe"
// lines from nm -A, or "main.cpp.o: U …" for a plain object).
QMap<QString, QSet<QString>> usersBySymbol(const QByteArray& nmObjects) {
    static const QRegularExpression line(QStringLiteral(R"(^(?:[^:\n]*:)?([^:\n]+):\s+U\s+(\S+)\s*$)"),
                                         QRegularExpression::MultilineOption);
    QMap<QString, QSet<QString>> users;
    for (auto it = line.globalMatch(QString::fromUtf8(nmObjects)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        users[m.captured(2)].insert(m.captured(1).section(QLatin1Char('/'), -1));
    }
    return users;
}

struct Lists {
    QSet<QString> macos;
    QStringList artefacts; // wildcard patterns
    QSet<QString> platformOnly;
};

bool isArtefact(const QString& name, const QStringList& patterns) {
    for (const QString& pattern : patterns)
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch())
            return true;
    return false;
}

const QString platformObject = QStringLiteral("Platform_linux.cpp.o");

// The imports macOS lacks, each with why: not there at all, or a platform-only call made outside the platform layer.
QStringList unportable(const QSet<QString>& imports, const QMap<QString, QSet<QString>>& users, const Lists& lists) {
    QStringList found;
    for (const QString& name : imports) {
        if (lists.macos.contains(name) || isArtefact(name, lists.artefacts))
            continue;
        // glibc's large-file names (open64, fstat64, …) are the plain calls under another name.
        if (name.endsWith(QLatin1String("64")) && lists.macos.contains(name.chopped(2)))
            continue;
        if (lists.platformOnly.contains(name)) {
            QSet<QString> others = users.value(name);
            others.remove(platformObject);
            if (others.isEmpty())
                continue;
            QStringList names(others.begin(), others.end());
            names.sort();
            found << name + QStringLiteral(" (outside the platform layer, in ") + names.join(QStringLiteral(", ")) +
                         QLatin1Char(')');
            continue;
        }
        found << name + QStringLiteral(" (not on macOS)");
    }
    found.sort();
    return found;
}

Lists checkedInLists() {
    const QStringList macos = readList(QStringLiteral("macos-libc.txt"));
    const QStringList platformOnly = readList(QStringLiteral("platform-linux-only.txt"));
    return {QSet<QString>(macos.begin(), macos.end()), readList(QStringLiteral("abi-artefacts.txt")),
            QSet<QString>(platformOnly.begin(), platformOnly.end())};
}

TEST(ImportList, EveryCFunctionTheProgramImportsExistsOnMacOS) {
    if (!ORVANTIC_PREFIX_LAYOUT)
        GTEST_SKIP() << "the check reads a glibc program";
    if (ORVANTIC_SANITIZED)
        GTEST_SKIP() << "a sanitizer build imports the sanitizer runtime's functions; the normal build is checked";
    const QByteArray dynamic =
        nm({QStringLiteral("-D"), QStringLiteral("--undefined-only"), QStringLiteral(ORVANTIC_BIN)});
    const QSet<QString> imports = libcImports(dynamic);
    ASSERT_TRUE(imports.contains(QStringLiteral("posix_spawn"))) << dynamic.toStdString();

    QStringList arguments = {QStringLiteral("-A"), QStringLiteral("--undefined-only")};
    arguments += QStringLiteral(ORVANTIC_LINKED_OBJECTS).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    const QByteArray objects = nm(arguments);
    ASSERT_FALSE(objects.isEmpty());

    const QStringList found = unportable(imports, usersBySymbol(objects), checkedInLists());
    EXPECT_TRUE(found.isEmpty()) << "imports macOS does not provide:\n" << found.join(QLatin1Char('\n')).toStdString();
}

TEST(ImportList, ListsTellTheLinuxOnlyCallsApart) {
    const Lists lists = checkedInLists();
    ASSERT_FALSE(lists.macos.isEmpty());
    // Calls the program makes, and calls a port would need.
    for (const char* name : {"posix_spawn", "poll", "sigwait", "pthread_sigmask", "socket", "fcntl", "pipe", "kill",
                             "waitpid", "statvfs", "uname", "mmap", "madvise", "strlen", "setsid"})
        EXPECT_TRUE(lists.macos.contains(QString::fromLatin1(name))) << name;
    // Linux-only calls: none may be in the macOS list, whatever the program imports today.
    for (const char* name : {"sigtimedwait",  "sigwaitinfo",     "pipe2",           "accept4",        "dup3",
                             "epoll_create1", "epoll_wait",      "eventfd",         "signalfd",       "timerfd_create",
                             "inotify_init1", "memrchr",         "rawmemchr",       "mempcpy",        "getrandom",
                             "ppoll",         "clock_nanosleep", "memfd_create",    "secure_getenv",  "gettid",
                             "prctl",         "sched_getcpu",    "copy_file_range", "posix_fallocate"}) {
        EXPECT_FALSE(lists.macos.contains(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(isArtefact(QString::fromLatin1(name), lists.artefacts)) << name;
    }
}

TEST(ImportList, FindsALinuxOnlyCallAndAPlatformCallOutsideThePlatformLayer) {
    const Lists lists = checkedInLists();
    const QByteArray dynamic = "                 U posix_spawn@GLIBC_2.15\n"
                               "                 U sigtimedwait@GLIBC_2.2.5\n"
                               "                 U pipe2@GLIBC_2.9\n"
                               "                 U open64@GLIBC_2.2.5\n"
                               "                 U __memcpy_chk@GLIBC_2.3.4\n"
                               "                 U _ZdlPvm@GLIBCXX_3.4.9\n"
                               "                 w __gmon_start__\n";
    const QSet<QString> imports = libcImports(dynamic);
    EXPECT_EQ(imports,
              (QSet<QString>{QStringLiteral("posix_spawn"), QStringLiteral("sigtimedwait"), QStringLiteral("pipe2"),
                             QStringLiteral("open64"), QStringLiteral("__memcpy_chk")}));

    struct Case {
        const char* objects;
        QStringList expected;
    };
    const Case cases[] = {
        {"libInstallerCore.a:Platform_linux.cpp.o:                 U pipe2\n"
         "libOrvanticApp.a:Headless.cpp.o:                 U sigtimedwait\n",
         {QStringLiteral("sigtimedwait (not on macOS)")}},
        {"libInstallerCore.a:Platform_linux.cpp.o:                 U pipe2\n"
         "libInstallerCore.a:ChildProcess.cpp.o:                 U pipe2\n",
         {QStringLiteral("pipe2 (outside the platform layer, in ChildProcess.cpp.o)"),
          QStringLiteral("sigtimedwait (not on macOS)")}},
        {"/build/CMakeFiles/OrvanticInstaller.dir/OrvanticInstaller/main.cpp.o:                 U pipe2\n",
         {QStringLiteral("pipe2 (outside the platform layer, in main.cpp.o)"),
          QStringLiteral("sigtimedwait (not on macOS)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases) + 1);
        EXPECT_EQ(unportable(imports, usersBySymbol(c.objects), lists).join(QLatin1Char('\n')).toStdString(),
                  c.expected.join(QLatin1Char('\n')).toStdString())
            << c.objects;
    }
}

} // namespace
