#pragma once

#include "Lang.h"

#include <QString>

// One validation finding: the key of the field concerned and its text in both languages.
struct Problem {
    QString field;
    QString tr;
    QString en;

    QString text(Lang lang) const { return lang.t(tr, en); }
    bool operator==(const Problem&) const = default;
};
