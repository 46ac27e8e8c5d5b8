/*
 * Spells each validation field as text through a switch over the enumeration; "existing" and
 * "adminConfirm" have no matching key in InstallConfig. A value outside the enumeration gives an
 * empty string.
 */
#include "Problem.h"

QString Problem::key(Field field) {
    switch (field) {
    case Field::dir:
        return QStringLiteral("dir");
    case Field::existing:
        return QStringLiteral("existing");
    case Field::port:
        return QStringLiteral("port");
    case Field::grpcPort:
        return QStringLiteral("grpcPort");
    case Field::towerPort:
        return QStringLiteral("towerPort");
    case Field::runners:
        return QStringLiteral("runners");
    case Field::adminEmail:
        return QStringLiteral("adminEmail");
    case Field::adminPassword:
        return QStringLiteral("adminPassword");
    case Field::adminConfirm:
        return QStringLiteral("adminConfirm");
    case Field::composeProject:
        return QStringLiteral("composeProject");
    }
    return {};
}
