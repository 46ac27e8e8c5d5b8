#pragma once

#include "Platform/FileSystem.h"

#include <QMap>
#include <QSet>

// Answers the file-system questions from fixed sets instead of the disk.
class FakeFileSystem : public FileSystem {
public:
    QSet<QString> executables;          // regular files the user may execute
    QSet<QString> others;               // anything else that exists
    QMap<QString, QByteArray> contents; // readable files
    QMap<QString, QString> realPaths; // what exists for realPath and status, with its real path (a link: its target's)
    QMap<QString, Status> statuses;   // owner and mode, by real path
    QString homeFolder = QStringLiteral("/home/you");
    uid_t userId = 501;

    bool exists(const QString& path) const override {
        return executables.contains(path) || others.contains(path) || contents.contains(path);
    }
    bool isExecutableFile(const QString& path) const override { return executables.contains(path); }
    std::optional<QByteArray> read(const QString& path) const override {
        const auto it = contents.constFind(path);
        return it == contents.constEnd() ? std::nullopt : std::optional(*it);
    }
    std::optional<QString> realPath(const QString& path) const override {
        const auto it = realPaths.constFind(path);
        return it == realPaths.constEnd() ? std::nullopt : std::optional(*it);
    }
    std::optional<Status> status(const QString& path) const override {
        const auto it = statuses.constFind(path);
        return it == statuses.constEnd() ? std::nullopt : std::optional(*it);
    }
    QString home() const override { return homeFolder; }
    uid_t user() const override { return userId; }
};
