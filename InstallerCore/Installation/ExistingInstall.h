#pragma once

#include "Config/Product.h"
#include "Platform/FileSystem.h"

#include <QString>

#include <optional>

// An installation found in a folder.
struct ExistingInstall {
    QString dir;
    QString version;
    int port = Product::webPort;
    int grpcPort = Product::grpcPort;
    QString setupCode;
    QString composeProject = Product::defaultComposeProject();

    bool operator==(const ExistingInstall&) const = default;

    // <dir>/deploy/docker/.env
    static QString envPath(const QString& dir);
    // The installation in dir, or absent when its .env is unreadable or has no ORVANTIC_SECRET_KEY value.
    static std::optional<ExistingInstall> detect(const QString& dir, const FileSystem& fm = FileSystem::standard());
    // ORVANTIC_SETUP_CODE of dir's .env, or empty. Works on folders detect() rejects. (Named apart from the
    // setupCode field, which C++ cannot overload with a static function.)
    static QString readSetupCode(const QString& dir, const FileSystem& fm = FileSystem::standard());
};
