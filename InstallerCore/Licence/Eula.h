#pragma once

#include "Config/Lang.h"

#include <QString>

// The licence file: Turkish text, a line "---", English text.
namespace Eula {

struct Halves {
    QString tr;
    QString en;
    bool operator==(const Halves&) const = default;
};

Halves split(const QString& licence);
QString text(const QString& licence, Lang lang);

} // namespace Eula
