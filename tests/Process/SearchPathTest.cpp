#include "Process/SearchPath.h"

#include <gtest/gtest.h>

namespace {
const QString ann = QStringLiteral("/Users/ann");
const QString appBin = QStringLiteral("/Applications/Docker.app/Contents/Resources/bin");
} // namespace

TEST(SearchPath, CandidateFoldersInOrder) {
    const QStringList expected = {QStringLiteral("/usr/local/bin"), QStringLiteral("/opt/homebrew/bin"),
                                  QStringLiteral("/Users/ann/.docker/bin"), appBin};
    EXPECT_EQ(SearchPath::candidateDirs(ann), expected);
    EXPECT_EQ(SearchPath::candidateDirs(QStringLiteral("/Users/ann/")), expected);
}

TEST(SearchPath, KeepsInheritedEntriesInFrontAndEachFolderOnce) {
    const struct {
        std::optional<QString> inherited;
        QString expected;
    } cases[] = {
        {std::nullopt, QStringLiteral("/usr/local/bin:/opt/homebrew/bin:/Users/ann/.docker/bin:"
                                      "/Applications/Docker.app/Contents/Resources/bin:/usr/bin:/bin:/usr/sbin:/sbin")},
        {QString(), QStringLiteral("/usr/local/bin:/opt/homebrew/bin:/Users/ann/.docker/bin:"
                                   "/Applications/Docker.app/Contents/Resources/bin:/usr/bin:/bin:/usr/sbin:/sbin")},
        {QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin"),
         QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin:/usr/local/bin:/opt/homebrew/bin:/Users/ann/.docker/bin:"
                        "/Applications/Docker.app/Contents/Resources/bin")},
        {QStringLiteral("/opt/homebrew/bin::/usr/bin"),
         QStringLiteral("/opt/homebrew/bin:/usr/bin:/usr/local/bin:/Users/ann/.docker/bin:"
                        "/Applications/Docker.app/Contents/Resources/bin:/bin:/usr/sbin:/sbin")},
        {QStringLiteral(":/x:.:/x::bin:/y:./z:"),
         QStringLiteral("/x:/y:/usr/local/bin:/opt/homebrew/bin:/Users/ann/.docker/bin:"
                        "/Applications/Docker.app/Contents/Resources/bin:/usr/bin:/bin:/usr/sbin:/sbin")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("inherited: " + c.inherited.value_or("<none>").toStdString());
        EXPECT_EQ(SearchPath::widened(ann, c.inherited), c.expected);
    }
}
