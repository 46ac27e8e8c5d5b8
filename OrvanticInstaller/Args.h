#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The process's command line, captured once at start, and the lookup of a flag's value in it.
namespace Args {

// Keeps the arguments the process was started with (the program path first). Called once, from main().
void capture(int argc, const char* const* argv);
// The captured arguments; empty before capture().
const QStringList& all();

// The value of flag in arguments: the element after the first element that equals flag exactly (case-sensitive),
// whatever it holds, even empty or itself starting with "--". Absent when no element equals flag or it is the last.
std::optional<QString> value(const QStringList& arguments, const QString& flag);

// Whether flag appears anywhere after the program path, exactly as written (case-sensitive).
bool has(const QStringList& arguments, const QString& flag);

} // namespace Args

// The value of a flag on this process's command line (see Args::value).
std::optional<QString> argValue(const QString& flag);
// Whether a flag without a value is on this process's command line (see Args::has).
bool argPresent(const QString& flag);
