#pragma once

#include <QByteArray>
#include <QString>

#include <compare>
#include <optional>

// What the payload's install script needs from the machine, as its lib/requirements.sh names it. The file is read
// as data, never run: the script sources it, the checks read its NAME=VALUE lines, so the two never disagree.
namespace Requirements {

// A version as the install script compares it: major and minor only.
struct Version {
    int major = 0;
    int minor = 0;
    auto operator<=>(const Version&) const = default;
};

// The oldest Docker Compose the script accepts, with the text the file gives for it ("2.20").
struct Minimum {
    Version version;
    QString text;
    bool operator==(const Minimum&) const = default;
};

// The file inside a payload folder.
QString file(const QString& payload);

// COMPOSE_MINIMUM from the file's text: the last line that sets it (as sourcing would), when its value reads
// MAJOR.MINOR in ASCII digits; absent otherwise.
std::optional<Minimum> composeMinimum(const QByteArray& text);
// The same from a payload folder's file; absent when the file cannot be read (it must be a regular file, within the
// reader's size limit).
std::optional<Minimum> composeMinimumIn(const QString& payload);

// What `docker compose version --short` printed, read as the install script reads it: a leading "v" dropped, the
// major number before the first ".", the minor one after it up to the next "." (without a dot the whole text is
// both); anything but digits in either makes it 0.0, older than any real minimum.
Version composeVersion(const QString& printed);

enum class Compose { ok, missing, tooOld };
// missing without a version (or an empty one), tooOld below a known minimum, else ok (without a minimum only presence
// is judged).
Compose judge(const std::optional<QString>& composeVersion, const std::optional<Minimum>& minimum);

} // namespace Requirements
