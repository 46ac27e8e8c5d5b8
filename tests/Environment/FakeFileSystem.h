#pragma once

#include "Environment/FileSystem.h"

#include <QMap>
#include <QSet>

// Answers the file-system questions from fixed sets instead of the disk.
class FakeFileSystem : public FileSystem {
public:
    QSet<QString> executables;          // regular files the user may execute
    QSet<QString> others;               // anything else that exists
    QMap<QString, QByteArray> contents; // readable files

    bool exists(const QString& path) const override {
        return executables.contains(path) || others.contains(path) || contents.contains(path);
    }
    bool isExecutableFile(const QString& path) const override { return executables.contains(path); }
    std::optional<QByteArray> read(const QString& path) const override {
        const auto it = contents.constFind(path);
        return it == contents.constEnd() ? std::nullopt : std::optional(*it);
    }
};
