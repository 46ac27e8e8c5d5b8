// The core's folders are layers: each is one concept, and no chain of includes leads from a folder back to itself
// (Util at the bottom, then Platform, Process, Config, Installation, Environment, Engine, Report). A folder is the
// first part of the path in an include written from the core's root ("Process/Shell.h").
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Graph = QMap<QString, QSet<QString>>;

// folder → the other folders its files include from.
Graph includesBetweenFolders(const QString& core) {
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s+"([A-Za-z]+)/[^"]+")"),
                                            QRegularExpression::MultilineOption);
    Graph graph;
    for (const QString& folder : QDir(core).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QSet<QString>& uses = graph[folder];
        QDirIterator files(QDir(core).filePath(folder),
                           {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.mm")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString used = m.next().captured(1);
                if (used != folder)
                    uses.insert(used);
            }
        }
    }
    return graph;
}

// A chain of folders that leads back to its first, or empty when there is none.
QStringList cycle(const Graph& graph) {
    QMap<QString, int> state; // 0 unseen, 1 on the current chain, 2 done
    QStringList chain;
    std::function<QStringList(const QString&)> visit = [&](const QString& folder) -> QStringList {
        state[folder] = 1;
        chain.append(folder);
        for (const QString& next : graph.value(folder)) {
            if (!graph.contains(next))
                continue; // a header from outside the core's folders
            if (state.value(next) == 1)
                return chain.mid(chain.indexOf(next)) << next;
            if (state.value(next) == 0)
                if (QStringList found = visit(next); !found.isEmpty())
                    return found;
        }
        chain.removeLast();
        state[folder] = 2;
        return {};
    };
    for (auto it = graph.cbegin(); it != graph.cend(); ++it)
        if (state.value(it.key()) == 0)
            if (QStringList found = visit(it.key()); !found.isEmpty())
                return found;
    return {};
}

} // namespace

TEST(FolderLayers, FindsACircleWhereThereIsOne) {
    const Graph circle = {{QStringLiteral("A"), {QStringLiteral("B")}},
                          {QStringLiteral("B"), {QStringLiteral("C")}},
                          {QStringLiteral("C"), {QStringLiteral("A")}},
                          {QStringLiteral("D"), {QStringLiteral("A")}}};
    EXPECT_EQ(cycle(circle).join(QStringLiteral(" → ")), QStringLiteral("A → B → C → A"));
    const Graph layers = {{QStringLiteral("A"), {QStringLiteral("B"), QStringLiteral("C")}},
                          {QStringLiteral("B"), {QStringLiteral("C")}},
                          {QStringLiteral("C"), {}}};
    EXPECT_TRUE(cycle(layers).isEmpty());
}

TEST(FolderLayers, NoFolderOfTheCoreReachesBackToItself) {
    const Graph graph =
        includesBetweenFolders(QDir(TestSupport::sourceDir()).filePath(QStringLiteral("InstallerCore")));
    ASSERT_TRUE(graph.contains(QStringLiteral("Util")) && graph.contains(QStringLiteral("Engine")))
        << "the core's folders were not found";
    EXPECT_EQ(cycle(graph).join(QStringLiteral(" → ")), QString());
    EXPECT_TRUE(graph.value(QStringLiteral("Util")).isEmpty()) << "Util is the bottom layer";
}
