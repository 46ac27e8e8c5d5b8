// Finding the secrets given by value: plain text search, line by line and across backslash-continued lines.
#include "Report/KnownSecrets.h"

#include <QRegularExpression>
#include <QStringMatcher>

#include <algorithm>

namespace Report {

namespace {

// Where a line ends: the position of its line feed, or the end of the text.
qsizetype endOfLine(QStringView text, qsizetype pos) {
    const qsizetype lf = text.indexOf(u'\n', pos);
    return lf < 0 ? text.size() : lf;
}

// How many code units at the end of the line continue it onto the next: a backslash, or a backslash and a carriage
// return; 0 when the line is not continued.
qsizetype continuationSize(QStringView line) {
    if (line.endsWith(u"\\"))
        return 1;
    if (line.endsWith(u"\\\r"))
        return 2;
    return 0;
}

// The position of the next backslash at or after from that continues its line; -1 when there is none.
qsizetype nextContinuation(QStringView text, qsizetype from) {
    for (qsizetype at = text.indexOf(u'\\', from); at >= 0; at = text.indexOf(u'\\', at + 1)) {
        const QStringView after = text.mid(at + 1, 2);
        if (after.startsWith(u'\n') || after == u"\r\n")
            return at;
    }
    return -1;
}

} // namespace

KnownSecrets::KnownSecrets(const QStringList& known) {
    auto add = [this](const QString& piece) {
        if (!parts_.contains(piece))
            parts_.append(piece);
        for (QString::NormalizationForm form : {QString::NormalizationForm_C, QString::NormalizationForm_D,
                                                QString::NormalizationForm_KC, QString::NormalizationForm_KD}) {
            const QString variant = piece.normalized(form);
            if (!variant.isEmpty() && !parts_.contains(variant))
                parts_.append(variant);
        }
    };
    for (const QString& entry : known) {
        if (entry.isEmpty())
            continue;
        if (!entry.contains(QLatin1Char('\n')) && !entry.contains(QLatin1Char('\r'))) {
            add(entry);
            continue;
        }
        for (QStringView piece :
             QStringView(entry).split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts))
            add(piece.toString());
    }
}

std::vector<qsizetype> KnownSecrets::linesHolding(QStringView text) const {
    std::vector<qsizetype> found;
    for (const QString& part : parts_) {
        const QStringMatcher matcher(part, Qt::CaseSensitive);
        qsizetype from = 0;
        while (from < text.size()) {
            const qsizetype hit = part.size() == 1 ? text.indexOf(part.front(), from) : matcher.indexIn(text, from);
            if (hit < 0)
                break;
            found.push_back(hit);
            const qsizetype lf = text.indexOf(u'\n', hit + part.size());
            from = lf < 0 ? text.size() : lf + 1;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

QString KnownSecrets::replace(QStringView line, const std::vector<Range>& extra) const {
    std::vector<Range> hits(extra);
    for (const QString& part : parts_)
        for (qsizetype hit = line.indexOf(part); hit >= 0; hit = line.indexOf(part, hit + 1))
            hits.push_back({hit, hit + part.size()});
    if (hits.empty())
        return line.toString();
    std::sort(hits.begin(), hits.end());
    const QString mark = QStringLiteral("[redacted]");
    QString out;
    out.reserve(line.size() + 2 * mark.size());
    qsizetype last = 0;
    for (size_t i = 0; i < hits.size();) {
        const qsizetype start = hits[i].first;
        qsizetype end = hits[i].second;
        for (++i; i < hits.size() && hits[i].first < end; ++i)
            end = std::max(end, hits[i].second);
        out += line.mid(last, start - last);
        out += mark;
        last = end;
    }
    out += line.mid(last);
    return out;
}

std::vector<KnownSecrets::SplitPiece> KnownSecrets::splitPieces(QStringView text) const {
    std::vector<SplitPiece> pieces;
    if (parts_.isEmpty())
        return pieces;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype join = nextContinuation(text, from);
        if (join < 0)
            break;
        // The command's first line, and each line after it as long as the one before is continued.
        qsizetype start = join > 0 ? text.lastIndexOf(u'\n', join - 1) + 1 : 0;
        QString joined;
        std::vector<qsizetype> origin; // position in the text of every code unit of joined
        qsizetype pos = start;
        while (true) {
            const qsizetype end = endOfLine(text, pos);
            const QStringView line = text.mid(pos, end - pos);
            const qsizetype cont = end < text.size() ? continuationSize(line) : 0;
            const qsizetype keep = line.size() - cont;
            joined += line.left(keep);
            for (qsizetype i = 0; i < keep; ++i)
                origin.push_back(pos + i);
            if (cont == 0 || end >= text.size()) {
                from = end + 1;
                break;
            }
            pos = end + 1;
        }
        for (const QString& part : parts_) {
            for (qsizetype hit = joined.indexOf(part); hit >= 0; hit = joined.indexOf(part, hit + 1)) {
                const qsizetype last = hit + part.size() - 1;
                if (origin[size_t(last)] - origin[size_t(hit)] == last - hit)
                    continue; // inside one line: the line's own search finds it
                // One piece per run of consecutive positions, each in its own line.
                for (qsizetype i = hit; i <= last;) {
                    qsizetype j = i;
                    while (j < last && origin[size_t(j + 1)] == origin[size_t(j)] + 1)
                        ++j;
                    const qsizetype lineStart =
                        origin[size_t(i)] > 0 ? text.lastIndexOf(u'\n', origin[size_t(i)] - 1) + 1 : 0;
                    pieces.push_back({lineStart, {origin[size_t(i)] - lineStart, origin[size_t(j)] + 1 - lineStart}});
                    i = j + 1;
                }
            }
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const SplitPiece& a, const SplitPiece& b) { return a.lineStart < b.lineStart; });
    return pieces;
}

} // namespace Report
