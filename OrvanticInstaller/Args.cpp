/*
 * Keeps one process-wide list that capture() fills and argValue() and argPresent() search; the
 * lookups in Args take whatever list they are given.
 */
#include "Args.h"

#include <QFile>

namespace Args {

namespace {
QStringList& captured() {
    static QStringList arguments;
    return arguments;
}
} // namespace

void capture(int argc, const char* const* argv) {
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    // Replaces the whole list without a lock, so it must happen before other threads read it.
    captured() = std::move(arguments);
}

const QStringList& all() {
    return captured();
}

std::optional<QString> value(const QStringList& arguments, const QString& flag) {
    const qsizetype at = arguments.indexOf(flag);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

bool has(const QStringList& arguments, const QString& flag) {
    // Starts at 1 to skip the program path, whereas value() searches from the first element.
    return arguments.indexOf(flag, 1) >= 1;
}

} // namespace Args

std::optional<QString> argValue(const QString& flag) {
    return Args::value(Args::all(), flag);
}

bool argPresent(const QString& flag) {
    return Args::has(Args::all(), flag);
}
