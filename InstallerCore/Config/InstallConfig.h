#pragma once

#include "Action.h"
#include "Lang.h"
#include "Product.h"
#include "Util/JsonWriter.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

// Every setting of one run. Its JSON form is the headless configuration file.
struct InstallConfig {
    Action action = Action::install;
    QString dir;
    int port = Product::webPort;
    int grpcPort = Product::grpcPort;
    int runners = Product::runners;
    Lang uiLang = Lang::en;
    bool demo = true;
    // Redad, as the user sees it named everywhere: the metrics receiver, and the port it listens on.
    bool tower = false;
    int towerPort = Product::metricsPort;
    bool updater = false;
    QString adminEmail;
    QString adminPassword;
    bool keepData = true;
    std::optional<QString> version;
    std::optional<QString> image;
    std::optional<QString> composeProject;

    // A fresh install into dir with every default; uiLang from the user's preferred languages now.
    explicit InstallConfig(QString dir);
    InstallConfig(QString dir, Lang uiLang);

    // <home>/orvantic, with exactly one separator.
    static QString defaultDir(const QString& home);

    bool hasAdmin() const { return !adminEmail.isEmpty(); }

    bool operator==(const InstallConfig&) const = default;

    // A decoding failure: which key and why.
    class DecodeError : public std::runtime_error {
    public:
        DecodeError(QString key, QString reason);
        const QString key;
        const QString reason;
        QString description() const;
    };

    // Decodes the headless file format. "dir" is read first and is required; the other keys are read in declaration
    // order, null or missing meaning the default; the first failing key throws DecodeError.
    static InstallConfig fromJson(const QJsonObject& object, const QStringList& preferredLanguages);
    static InstallConfig decode(const QByteArray& json, const QStringList& preferredLanguages);
    static InstallConfig decode(const QByteArray& json); // with the platform's preferred languages

    // The keys in declaration order, the optional ones only when set.
    QList<JsonWriter::Member> members() const;
    QJsonObject toJson() const;
    // The members as compact JSON text in their order.
    QByteArray encode() const;
};
