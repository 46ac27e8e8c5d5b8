// The words our Turkish vocabulary rules out in every sense, kept out of our own texts: imaj (görüntü), kayıt
// dosyası (günlük dosyası), Tekrar dene (Yeniden dene), Docker Desktop altında (Docker Desktop üzerinde), sağlıksız
// (sağlık denetiminden geçemedi) and şifre (parola; "Mac şifrenizi", the Mac's own login password, is the one şifre
// there is). Words that are right in other senses (durum, kayıt, paket) are left to review.
//
// The texts are read from the files the program, the payload and the packages are made of, so a new text is checked
// where it is written: every string literal of the program's C++ sources (adjacent literals joined, as the compiler
// joins them), the payload's scripts without their comments, the payload's other files, and the packages' files (the
// desktop entry, the manual page, the macOS bundle's names).
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>
#include <utility>

namespace {

// ---- Reading the texts --------------------------------------------------------------------------------------------

// One text as written in a file, with the line where each of its parts starts (a joined literal or a file's line).
struct Text {
    QString file; // relative to the tree's root
    QString text;
    QList<std::pair<qsizetype, int>> starts; // offset in text → line in the file, ascending

    int lineAt(qsizetype offset) const {
        int line = starts.isEmpty() ? 0 : starts.first().second;
        for (const auto& [at, number] : starts)
            if (at <= offset)
                line = number;
        return line;
    }
};

// A whole file (or what is left of it) as one text; every line of it starts a part.
Text wholeText(const QString& file, const QString& content) {
    Text t{file, content, {{0, 1}}};
    int line = 1;
    for (qsizetype i = 0; i < content.size(); ++i)
        if (content.at(i) == QLatin1Char('\n'))
            t.starts.append({i + 1, ++line});
    return t;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The string literals of C and C++ source (and of a macOS strings file, which is written the same way): ordinary and
// raw literals with any encoding prefix, adjacent ones joined into one text. Comments and character literals are
// skipped; the escapes \n, \t, \", \', \\, \uXXXX and \UXXXXXXXX are decoded, others kept as written.
QList<Text> literalTexts(const QString& file, const QString& src) {
    static const QSet<QString> rawPrefixes = {QStringLiteral("R"), QStringLiteral("uR"), QStringLiteral("UR"),
                                              QStringLiteral("LR"), QStringLiteral("u8R")};
    static const QSet<QString> prefixes = {QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("L"),
                                           QStringLiteral("u8")};
    QList<Text> out;
    const qsizetype n = src.size();
    const auto at = [&](qsizetype k) { return k < n ? src.at(k) : QChar(); };
    int line = 1;
    bool joining = false; // the last token was a literal, so a literal next joins it
    qsizetype i = 0;
    const auto skipTo = [&](qsizetype end) { // moves i to end, counting the lines passed
        for (; i < end && i < n; ++i)
            if (src.at(i) == QLatin1Char('\n'))
                ++line;
    };
    while (i < n) {
        const QChar c = src.at(i);
        if (c.isSpace()) {
            skipTo(i + 1);
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('/')) {
            const qsizetype end = src.indexOf(QLatin1Char('\n'), i);
            skipTo(end < 0 ? n : end);
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            skipTo(end < 0 ? n : end + 2);
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(src.at(i)))
                ++i;
            const QString word = src.mid(start, i - start);
            // A digit separator (1'000) keeps the number going.
            while (word.at(0).isDigit() && at(i) == QLatin1Char('\'') && isWordChar(at(i + 1)))
                for (++i; i < n && isWordChar(src.at(i));)
                    ++i;
            if (at(i) != QLatin1Char('"') || !(prefixes.contains(word) || rawPrefixes.contains(word)))
                joining = false;
            if (at(i) == QLatin1Char('"') && rawPrefixes.contains(word)) {
                const qsizetype open = src.indexOf(QLatin1Char('('), i + 1);
                const QString close = QLatin1Char(')') + src.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const qsizetype end = open < 0 ? -1 : src.indexOf(close, open + 1);
                if (end < 0) { // not a raw literal after all; read on
                    ++i;
                    continue;
                }
                const QString body = src.mid(open + 1, end - open - 1);
                if (joining)
                    out.last().starts.append({out.last().text.size(), line});
                else
                    out.append({file, QString(), {{0, line}}});
                int bodyLine = line;
                for (qsizetype k = 0; k < body.size(); ++k) // a raw literal's own lines
                    if (body.at(k) == QLatin1Char('\n'))
                        out.last().starts.append({out.last().text.size() + k + 1, ++bodyLine});
                out.last().text += body;
                joining = true;
                skipTo(end + close.size());
                while (i < n && isWordChar(src.at(i))) // a literal suffix (_s)
                    ++i;
            }
        } else if (c == QLatin1Char('"')) {
            QString body;
            const int startLine = line;
            for (++i; i < n && src.at(i) != QLatin1Char('"') && src.at(i) != QLatin1Char('\n'); ++i) {
                if (src.at(i) != QLatin1Char('\\') || i + 1 >= n) {
                    body += src.at(i);
                    continue;
                }
                const QChar e = src.at(++i);
                if (e == QLatin1Char('n')) {
                    body += QLatin1Char('\n');
                } else if (e == QLatin1Char('t')) {
                    body += QLatin1Char('\t');
                } else if (e == QLatin1Char('"') || e == QLatin1Char('\'') || e == QLatin1Char('\\')) {
                    body += e;
                } else if (e == QLatin1Char('u') || e == QLatin1Char('U')) {
                    const int digits = e == QLatin1Char('u') ? 4 : 8;
                    bool ok = false;
                    const char32_t code = src.mid(i + 1, digits).toUInt(&ok, 16);
                    if (ok) {
                        body += QString::fromUcs4(&code, 1);
                        i += digits;
                    } else {
                        body += QLatin1Char('\\') + e;
                    }
                } else {
                    body += QLatin1Char('\\') + e;
                }
            }
            if (i < n && src.at(i) == QLatin1Char('"'))
                ++i;
            if (joining)
                out.last().starts.append({out.last().text.size(), startLine});
            else
                out.append({file, QString(), {{0, startLine}}});
            out.last().text += body;
            joining = true;
            while (i < n && isWordChar(src.at(i))) // a literal suffix (_s)
                ++i;
        } else if (c == QLatin1Char('\'')) {
            for (++i; i < n && src.at(i) != QLatin1Char('\'') && src.at(i) != QLatin1Char('\n'); ++i)
                if (src.at(i) == QLatin1Char('\\'))
                    ++i;
            if (i < n && src.at(i) == QLatin1Char('\''))
                ++i;
            joining = false;
        } else {
            joining = false;
            ++i;
        }
    }
    return out;
}

// A shell script without its comments (a "#" that starts a word outside quotes, up to the end of its line); quoted
// text, escaped characters and here-document bodies stay as written, and so does every line break.
QString shellWithoutComments(const QString& src) {
    QString out;
    const qsizetype n = src.size();
    const auto at = [&](qsizetype k) { return k < n ? src.at(k) : QChar(); };
    QStringList hereDocs; // the end words of the here-documents whose bodies start on the next line
    QList<bool> hereTabs; // for each: <<- (leading tabs of its lines are not part of the end word)
    qsizetype i = 0;
    while (i < n) {
        const QChar c = src.at(i);
        if (c == QLatin1Char('\n')) {
            out += c;
            ++i;
            for (qsizetype d = 0; d < hereDocs.size(); ++d) { // the bodies, as they are
                while (i < n) {
                    qsizetype end = src.indexOf(QLatin1Char('\n'), i);
                    if (end < 0)
                        end = n;
                    QString lineText = src.mid(i, end - i);
                    out += lineText + (end < n ? QStringLiteral("\n") : QString());
                    i = end + 1;
                    if (hereTabs.at(d))
                        while (lineText.startsWith(QLatin1Char('\t')))
                            lineText.remove(0, 1);
                    if (lineText == hereDocs.at(d))
                        break;
                }
            }
            hereDocs.clear();
            hereTabs.clear();
            i = std::min(i, n);
        } else if (c == QLatin1Char('\\')) {
            out += src.mid(i, 2);
            i += 2;
        } else if (c == QLatin1Char('\'')) {
            const bool ansi = i > 0 && src.at(i - 1) == QLatin1Char('$');
            qsizetype end = i + 1;
            while (end < n && src.at(end) != QLatin1Char('\''))
                end += ansi && src.at(end) == QLatin1Char('\\') ? 2 : 1;
            end = std::min(end + 1, n);
            out += src.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('"')) {
            qsizetype end = i + 1;
            while (end < n && src.at(end) != QLatin1Char('"'))
                end += src.at(end) == QLatin1Char('\\') ? 2 : 1;
            end = std::min(end + 1, n);
            out += src.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('#') &&
                   (i == 0 || src.at(i - 1).isSpace() || QStringLiteral(";&|()<>").contains(src.at(i - 1)))) {
            const qsizetype end = src.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('<') && at(i + 1) == QLatin1Char('<') && at(i + 2) != QLatin1Char('<')) {
            static const QRegularExpression word(
                QStringLiteral(R"re(<<(-?)[ \t]*(?:'([^'\n]*)'|"([^"\n]*)"|([^\s;&|()<>]+)))re"));
            const QRegularExpressionMatch m =
                word.match(src, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                hereTabs.append(!m.captured(1).isEmpty());
                hereDocs.append(m.captured(2) + m.captured(3) + m.captured(4).remove(QLatin1Char('\\')));
                out += m.captured();
                i += m.capturedLength();
            } else {
                out += src.mid(i, 2);
                i += 2;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// A manual page's source without its comments (from \" to the end of the line, and lines that begin .\").
QString roffWithoutComments(const QString& src) {
    QStringList lines = src.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.startsWith(QStringLiteral(".\\\"")) || line.startsWith(QStringLiteral("'\\\"")))
            line.clear();
        const qsizetype comment = line.indexOf(QStringLiteral("\\\""));
        if (comment >= 0)
            line.truncate(comment);
    }
    return lines.join(QLatin1Char('\n'));
}

// A file of "#" comment lines (the desktop entry) without them.
QString withoutHashLines(const QString& src) {
    QStringList lines = src.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.trimmed().startsWith(QLatin1Char('#')))
            line.clear();
    return lines.join(QLatin1Char('\n'));
}

// The texts of one file, read by its kind.
QList<Text> textsOf(const QString& file, const QString& content) {
    if (file.endsWith(QStringLiteral(".cpp")) || file.endsWith(QStringLiteral(".h")) ||
        file.endsWith(QStringLiteral(".strings")))
        return literalTexts(file, content);
    if (file.endsWith(QStringLiteral(".sh")))
        return {wholeText(file, shellWithoutComments(content))};
    if (file.endsWith(QStringLiteral(".1.in")))
        return {wholeText(file, roffWithoutComments(content))};
    if (file.endsWith(QStringLiteral(".desktop")))
        return {wholeText(file, withoutHashLines(content))};
    return {wholeText(file, content)};
}

// Where our own texts live under a tree's root: the program's sources, the payload and the packages' files.
const QStringList textRoots = {QStringLiteral("InstallerCore"), QStringLiteral("OrvanticInstaller"),
                               QStringLiteral("payload"), QStringLiteral("packaging")};
constexpr qint64 maxFileBytes = 4 << 20; // far above any source file; a bigger one is no text of ours

struct Reading {
    QList<Text> texts;
    QStringList unread; // files that are too big or not text
};

Reading readTree(const QString& root) {
    Reading r;
    for (const QString& top : textRoots) {
        QDirIterator it(root + QLatin1Char('/') + top, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString& path : files) {
            const QString file = QDir(root).relativeFilePath(path);
            QFile f(path);
            QByteArray bytes;
            if (f.open(QIODevice::ReadOnly))
                bytes = f.read(maxFileBytes + 1);
            if (!f.isOpen() || bytes.size() > maxFileBytes || bytes.contains('\0')) {
                r.unread << file;
                continue;
            }
            r.texts += textsOf(file, QString::fromUtf8(bytes));
        }
    }
    return r;
}

// ---- The ruled-out words ------------------------------------------------------------------------------------------

struct Rule {
    QString word; // as the glossary writes it
    QString use;  // what the glossary gives instead
    QRegularExpression pattern;
};

QRegularExpression caseless(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

// Each word at the start of a word, with any suffix, across any run of spaces and line breaks; the Turkish i's and
// ı's written out, since case folding does not pair them.
const QList<Rule>& rules() {
    static const QList<Rule> all = {
        {QStringLiteral("imaj"), QStringLiteral("görüntü"), caseless(QStringLiteral(R"((?<!\p{L})[iİI]maj)"))},
        {QStringLiteral("kayıt dosyası"), QStringLiteral("günlük dosyası"),
         caseless(QStringLiteral(R"((?<!\p{L})kay[ıI]t\s+dosya)"))},
        {QStringLiteral("Tekrar dene"), QStringLiteral("Yeniden dene, yeniden deneyin"),
         caseless(QStringLiteral(R"((?<!\p{L})tekrar\s+dene)"))},
        {QStringLiteral("Docker Desktop altında"), QStringLiteral("Docker Desktop üzerinde"),
         caseless(QStringLiteral(R"((?<!\p{L})docker\s+desktop\s+alt[ıI]nda)"))},
        {QStringLiteral("sağlıksız"), QStringLiteral("sağlık denetiminden geçemedi"),
         caseless(QStringLiteral(R"((?<!\p{L})sa[ğĞ]l[ıI]ks[ıI]z)"))},
        {QStringLiteral("şifre"), QStringLiteral("parola (\"Mac şifrenizi\" only for the Mac's login password)"),
         caseless(QStringLiteral(R"((?<!\p{L})(?<!Mac\s)[şŞ][iİI]fre)"))},
    };
    return all;
}

// Texts that hold a ruled-out word for another reason than saying it: the file and the word.
struct Exemption {
    QString file;
    QString word;
    QString why;
};
const QList<Exemption> exemptions = {
    {QStringLiteral("InstallerCore/Report/LineRules.cpp"), QStringLiteral("şifre"),
     QStringLiteral("its key words find a password in the script's output, which is not ours")},
};

struct Miss {
    QString file;
    int line = 0;
    QString word;
    QString use;
    QString context;

    bool operator==(const Miss& o) const { return file == o.file && line == o.line && word == o.word; }
};

std::ostream& operator<<(std::ostream& os, const Miss& m) {
    return os << (m.file + QLatin1Char(':') + QString::number(m.line) + QStringLiteral(": \"") + m.word +
                  QStringLiteral("\" (use ") + m.use + QStringLiteral(") in: ") + m.context)
                     .toStdString();
}

// Every ruled-out word in the texts; those the exemptions allow are counted in exempted.
QList<Miss> missesIn(const QList<Text>& texts, QSet<int>* exempted = nullptr) {
    QList<Miss> misses;
    for (const Text& t : texts) {
        for (const Rule& rule : rules()) {
            for (auto it = rule.pattern.globalMatch(t.text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const auto exemption = std::find_if(exemptions.begin(), exemptions.end(), [&](const Exemption& e) {
                    return e.file == t.file && e.word == rule.word;
                });
                if (exemption != exemptions.end()) {
                    if (exempted)
                        exempted->insert(int(exemption - exemptions.begin()));
                    continue;
                }
                // The line of the text that holds the word, for the message.
                const qsizetype from = t.text.lastIndexOf(QLatin1Char('\n'), m.capturedStart()) + 1;
                qsizetype to = t.text.indexOf(QLatin1Char('\n'), m.capturedEnd());
                if (to < 0)
                    to = t.text.size();
                const QString context = t.text.mid(from, std::min<qsizetype>(to - from, 160)).trimmed();
                misses.append({t.file, t.lineAt(m.capturedStart()), rule.word, rule.use, context});
            }
        }
    }
    return misses;
}

QStringList wordsIn(const QString& sentence) {
    QStringList words;
    for (const Miss& m : missesIn({wholeText(QStringLiteral("sentence"), sentence)}))
        words << m.word;
    return words;
}

// ---- The rules ----------------------------------------------------------------------------------------------------

TEST(OwnTexts, EachRuledOutWordIsFoundInAnyFormAndTheRightSensesAreLeft) {
    const struct {
        const char* sentence;
        QStringList words;
    } cases[] = {
        {"İmajlar indiriliyor", {"imaj"}},
        {"Geçersiz imaj adı", {"imaj"}},
        {"Orvantic imajları indirilemedi", {"imaj"}},
        {"İMAJ", {"imaj"}},
        {"Görüntüler indiriliyor", {}},
        {"hata sürerse kayıt dosyasını gönderin", {"kayıt dosyası"}},
        {"KAYIT DOSYASI", {"kayıt dosyası"}},
        {"Kayıtlara bakın", {}}, // kayıt alone is right in other senses
        {"kayıt defteri", {}},
        {"Tekrar dene", {"Tekrar dene"}},
        {"bağlantıyı denetleyip tekrar deneyin", {"Tekrar dene"}},
        {"Parola (tekrar)", {}},
        {"Yeniden dene", {}},
        {"Orvantic'i Docker Desktop altında kurun", {"Docker Desktop altında"}},
        {"Docker Desktop\n                          altında", {"Docker Desktop altında"}},
        {"Docker Desktop üzerinde", {}},
        {"Web servisi sağlıksız durumda.", {"sağlıksız"}},
        {"Web servisi sağlıklı.", {}},
        {"Yönetici şifresi", {"şifre"}},
        {"ŞİFRE", {"şifre"}},
        {"Şifrenizi girin", {"şifre"}},
        {"Mac şifrenizi isteyebilir", {}},
        {"Mac'in şifresi", {"şifre"}},
        {"durum 1, paket yok", {}},
        {"imaj, şifre ve kayıt dosyası bir arada", {"imaj", "kayıt dosyası", "şifre"}},
    };
    for (const auto& c : cases) {
        QStringList found = wordsIn(TestSupport::u8(c.sentence));
        found.sort();
        QStringList expected = c.words;
        expected.sort();
        EXPECT_EQ(found, expected) << c.sentence;
    }
}

// ---- The readers, on a small tree with a miss planted in each kind of file and decoys in their comments --------

TEST(OwnTexts, EveryKindOfFileIsReadForItsTextsAndNotItsComments) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    const auto write = [&](const char* file, const char* content) {
        TestSupport::writeFile(root + QLatin1Char('/') + QLatin1String(file), content);
    };
    write("InstallerCore/Engine/Sample.cpp",
          "// İmaj in a comment is no text\n"                                          // 1
          "/* nor is\n   tekrar dene */ const char q = '\"';\n"                        // 2-3
          "const int big = 1'000'000; // the digit separators are no quote\n"          // 4
          "QString a = QStringLiteral(\"Görüntü adı\");\n"                             // 5
          "QString b = lang.t(QStringLiteral(\"Orvantic'i Docker Desktop \"\n"         // 6
          "                                  \"altında kurun\"), u\"On Docker\"_s);\n" // 7
          "QString c = QStringLiteral(R\"x(a raw \"text\" with\n"                      // 8
          "its \\n imajı)x\");\n"                                                      // 9
          "QString d = QStringLiteral(\"Mac şifrenizi isteyebilir\\n\");\n"            // 10
          "QString e = QStringLiteral(\"\\u0130maj escaped\");\n");                    // 11
    write("OrvanticInstaller/Views/Button.h", "#pragma once\nconst char* label = \"Tekrar dene\";\n");
    write("payload/install.sh",
          "#!/bin/bash\n"                                         // 1
          "# imaj in a comment\n"                                 // 2
          "n=${#OPT_IMAGE}; echo $# # şifre in a comment\n"       // 3
          "say \"Geçersiz imaj adı: $OPT_IMAGE\" \"Not valid\"\n" // 4
          "say 'a # in quotes' \"web \\\"sağlıksız\\\"\"\n"       // 5
          "cat <<'EOF'\n"                                         // 6
          "# kayıt dosyası, in a here-document\n"                 // 7
          "EOF\n"                                                 // 8
          "echo done # Tekrar dene\n");                           // 9
    write("payload/LICENSE.md", "# Lisans\n\nYazılım ve şifreleri.\n");
    write("packaging/linux/sample.desktop",
          "[Desktop Entry]\n# Comment[tr]=imaj\nComment[tr]=Docker Desktop altında\n");
    write("packaging/linux/sample.1.in", ".\\\" imaj\n.TH X 1\nimaj \\\" şifre in a comment\n");
    write("packaging/macos/tr.lproj/InfoPlist.strings", "/* şifre */\n\"CFBundleName\" = \"Orvantic imajı\";\n");
    write("tests/NotOurs.cpp", "const char* x = \"imaj\";\n"); // tests are not the product's texts

    const Reading reading = readTree(root);
    EXPECT_TRUE(reading.unread.isEmpty()) << reading.unread.join(QLatin1Char(' ')).toStdString();
    const auto miss = [](const char* file, int line, const char* word) {
        return Miss{QLatin1String(file), line, TestSupport::u8(word), {}, {}};
    };
    const QList<Miss> expected = {
        miss("InstallerCore/Engine/Sample.cpp", 6, "Docker Desktop altında"),
        miss("InstallerCore/Engine/Sample.cpp", 9, "imaj"),
        miss("InstallerCore/Engine/Sample.cpp", 11, "imaj"),
        miss("OrvanticInstaller/Views/Button.h", 2, "Tekrar dene"),
        miss("packaging/linux/sample.1.in", 3, "imaj"),
        miss("packaging/linux/sample.desktop", 3, "Docker Desktop altında"),
        miss("packaging/macos/tr.lproj/InfoPlist.strings", 2, "imaj"),
        miss("payload/LICENSE.md", 3, "şifre"),
        miss("payload/install.sh", 4, "imaj"),
        miss("payload/install.sh", 5, "sağlıksız"),
        miss("payload/install.sh", 7, "kayıt dosyası"),
    };
    QList<Miss> found = missesIn(reading.texts);
    const auto order = [](const Miss& a, const Miss& b) {
        return std::tie(a.file, a.line, a.word) < std::tie(b.file, b.line, b.word);
    };
    std::sort(found.begin(), found.end(), order);
    EXPECT_EQ(found, expected) << testing::PrintToString(found);

    // The literals read as the compiler reads them: the joined pair, the raw one as written, the escapes decoded.
    QStringList literals;
    for (const Text& t : reading.texts)
        if (t.file.endsWith(QStringLiteral("Sample.cpp")))
            literals << t.text;
    EXPECT_EQ(literals,
              (QStringList{TestSupport::u8("Görüntü adı"), TestSupport::u8("Orvantic'i Docker Desktop altında kurun"),
                           QStringLiteral("On Docker"), TestSupport::u8("a raw \"text\" with\nits \\n imajı"),
                           TestSupport::u8("Mac şifrenizi isteyebilir\n"), TestSupport::u8("İmaj escaped")}));
}

// ---- Our own texts ------------------------------------------------------------------------------------------------

bool hasTurkishLetter(const QString& text) {
    static const QRegularExpression letter(QStringLiteral("[çğıöşüİÇĞÖŞÜ]"));
    return text.contains(letter);
}

TEST(OwnTexts, NoTextOfTheProductUsesARuledOutWord) {
    const Reading reading = readTree(TestSupport::sourceDir());
    EXPECT_TRUE(reading.unread.isEmpty()) << "not read: " << reading.unread.join(QLatin1Char(' ')).toStdString();

    // Each place is read: its Turkish texts are found.
    for (const QString& top : textRoots) {
        const bool found = std::any_of(reading.texts.begin(), reading.texts.end(), [&](const Text& t) {
            return t.file.startsWith(top + QLatin1Char('/')) && hasTurkishLetter(t.text);
        });
        EXPECT_TRUE(found) << "no Turkish text read under " << top.toStdString();
    }

    QSet<int> exempted;
    const QList<Miss> misses = missesIn(reading.texts, &exempted);
    for (const Miss& m : misses)
        ADD_FAILURE() << m;
    // An exemption nothing needs any more goes.
    for (int i = 0; i < exemptions.size(); ++i)
        EXPECT_TRUE(exempted.contains(i)) << "unused exemption: " << exemptions.at(i).file.toStdString() << " "
                                          << exemptions.at(i).word.toStdString();
}

} // namespace
