#pragma once

#include <QString>

// Why a run failed: each text in whichever language the script or the engine wrote it.
struct Failure {
    QString message;
    QString fix;
    QString code;
    bool operator==(const Failure&) const = default;
};
