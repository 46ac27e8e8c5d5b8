#pragma once

#include "Lang.h"

#include <QMetaEnum>
#include <QObject>
#include <QString>

// One validation finding: the field concerned and its text in both languages.
struct Problem {
    Q_GADGET

public:
    // The fields a problem can be about; the pages look their problems up by these.
    enum class Field : unsigned char {
        dir,
        existing, // the folder already holds an installation
        port,
        grpcPort,
        towerPort,
        runners,
        adminEmail,
        adminPassword,
        adminConfirm,
        composeProject,
    };
    Q_ENUM(Field)

    Field field = Field::dir;
    QString tr;
    QString en;

    QString text(Lang lang) const { return lang.t(tr, en); }
    bool operator==(const Problem&) const = default;

    // The field's name as the configuration spells it ("grpcPort", "adminConfirm", …), for messages and tests.
    static QString key(Field field) { return QString::fromLatin1(QMetaEnum::fromType<Field>().valueToKey(int(field))); }
};
