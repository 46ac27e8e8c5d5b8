// The line rules: their table, the anchor scan built from it, and how rewritten and marked secrets come together.
//
// Running every rule's regular expression on each of a million lines is slow, so each row lists its anchors: text
// that every match of the rule holds, written as literal characters and [...] classes (a class may be followed by
// {n}). One scan of the line looks for all of them; a rule's expression runs only on a line that holds one of its
// anchors. The scan folds the line the way the rules match it: ASCII in lower case, K (Kelvin sign) as k, ſ as s, the
// Turkish dotted and dotless i as i, ß and ẞ as s. The engine folds K and ſ by itself; the patterns write [iıİ] and ß
// out where they mean them.
#include "Report/LineRules.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

namespace Report::LineRules {

using namespace Qt::StringLiterals;

namespace {

// ---- Pattern pieces -----------------------------------------------------------------------------------------------

// The secret key words, in any case: password, passwd, passwort, passphrase (ss or ß), pwd, secret, token, api key,
// private key, access key, setup code, license key (with -, _, a space or nothing inside), and the Turkish parola
// and şifre (also written sifre).
const QString keyWord =
    QStringLiteral(u"(?:pa(?:ss|ß)(?:w(?:or[dt]|d)|phrase)|pwd|secret|token|ap[iıİ][-_ ]?key|pr[iıİ]vate[-_ ]?key|"
                   u"access[-_ ]?key|setup[-_ ]?code|l[iıİ]cense[-_ ]?key|parola|[sş][iıİ]fre)");

// A key name: a run of letters, digits, _, . and - that holds a key word (Turkish suffixes are letters).
const QString keyName =
    QStringLiteral(u"(?<![\\p{L}\\p{M}\\p{N}_])[\\p{L}\\p{M}\\p{N}_.-]*?%KW[\\p{L}\\p{M}\\p{N}_.-]*");

// Between a key and its value: =, :, := or =>, with spaces, tabs or non-breaking spaces around it.
// Atomic, so that "=>" is never cut into "=" and a value ">".
const QString separator = QStringLiteral(u"(?>[ \\t\\x{A0}]*(?:=>|:=|[:=])[ \\t\\x{A0}]*)");

// A quoted value (backslash escapes inside double quotes); a quote still open at the end of the line runs to it.
const QString quoted = QStringLiteral(u"(?:\"(?:[^\"\\\\]|\\\\.)+(?:\"|$)|'[^']+(?:'|$))");

// A quoted value that may be empty.
const QString quotedOrEmpty = QStringLiteral(u"(?:\"(?:[^\"\\\\]|\\\\.)*\"|'[^']*')");

// The name of an option that takes a secret: it ends with a password word, secret, token, api-key, access-key,
// setup-code or license-key, or it is pass or pwd (alone or after - or _).
const QString optionName =
    QStringLiteral(u"(?:[\\p{L}\\p{N}_-]*?(?:pa(?:ss|ß)(?:w(?:or[dt]|d)|phrase)|secret|token|ap[iıİ][-_]?key|"
                   u"access[-_]?key|setup[-_]?code|l[iıİ]cense[-_]?key)|(?:[\\p{L}\\p{N}_-]*[-_])?(?:pass|pwd))");

// A plain setting word, never a secret: the JSON words and the usual switch values.
const QString plainWord = QStringLiteral(u"(?:true|false|null|on|off|yes|no|none|disabled|enabled|auto)");

// A setup code as people copy it: three groups of four from the code alphabet, in upper case joined by hyphens,
// underscores or spaces or not joined at all, or in lower case (then with a digit, so a word stays) joined by
// hyphens, underscores or spaces.
const QString setupCode = QStringLiteral(
    u"(?-i:[A-HJKMNP-Z2-9]{4}(?:-[A-HJKMNP-Z2-9]{4}-|_[A-HJKMNP-Z2-9]{4}_| [A-HJKMNP-Z2-9]{4} |[A-HJKMNP-Z2-9]{4})"
    u"[A-HJKMNP-Z2-9]{4}|(?=[a-hjkmnp-z2-9_ -]{0,13}\\d)"
    u"[a-hjkmnp-z2-9]{4}(?:-[a-hjkmnp-z2-9]{4}-|_[a-hjkmnp-z2-9]{4}_| [a-hjkmnp-z2-9]{4} )[a-hjkmnp-z2-9]{4})");

// A terminal colour (or other CSI) sequence.
const QString csi = QStringLiteral(u"\\x1B\\[[0-9;]*[A-Za-z]");

// Anchors of every rule built on a key word: each spelling of a key word holds one of them once folded.
const QStringList keyWordAnchors = {u"swor"_s,   u"swd"_s,    u"sphr"_s,   u"pwd"_s,    u"secre"_s,
                                    u"token"_s,  u"api"_s,    u"privat"_s, u"access"_s, u"setup"_s,
                                    u"licens"_s, u"parola"_s, u"ifre"_s};

QString expand(QString pattern) {
    pattern.replace(u"%KEY"_s, keyName);
    pattern.replace(u"%KW"_s, keyWord);
    pattern.replace(u"%SEP"_s, separator);
    pattern.replace(u"%QV0"_s, quotedOrEmpty);
    pattern.replace(u"%QV"_s, quoted);
    pattern.replace(u"%OPT"_s, optionName);
    pattern.replace(u"%PLAIN"_s, plainWord);
    pattern.replace(u"%CODE"_s, setupCode);
    pattern.replace(u"%CSI"_s, csi);
    return pattern;
}

// ---- The table ----------------------------------------------------------------------------------------------------

enum class Kind {
    rewrite, // every match becomes the template: "$1", "$2" insert capture groups, everything else is literal
    mark,    // the capture group `group` of every match is a secret
};

enum class Case { exact, folded };

struct Row {
    const char* name;
    Kind kind;
    QString pattern;
    Case matching;
    QString tmpl; // rewrite
    int group;    // mark
    QStringList anchors;
};

Row rewrite(const char* name, QString pattern, Case matching, QString tmpl, QStringList anchors) {
    return {name, Kind::rewrite, std::move(pattern), matching, std::move(tmpl), 0, std::move(anchors)};
}

Row mark(const char* name, QString pattern, Case matching, int group, QStringList anchors) {
    return {name, Kind::mark, std::move(pattern), matching, QString(), group, std::move(anchors)};
}

// The rules. The rewriting ones come first, in the order they run; each comment says what stays and what goes.
QList<Row> table() {
    const QStringList withPass = keyWordAnchors + QStringList{u"pass"_s};
    const Case exact = Case::exact;
    const Case folded = Case::folded;
    return {
        // A password, token or secret option (- or --, any case) at the start, after white space or a quote, and
        // its value up to the next white space. The option and its separator (a space or =) stay.
        rewrite("option with a password, token or secret",
                uR"((^|[\s'"])(--?(admin-password|adminpassword|password|token|secret)[ =])\S+)"_s, folded,
                u"$1$2[redacted]"_s, {u"-password[ =]"_s, u"-adminpassword[ =]"_s, u"-token[ =]"_s, u"-secret[ =]"_s}),
        // The product's tokens: the prefix and its underscore stay.
        rewrite("product token", uR"((ov(?:otlp|tower|run|hook))_[A-Za-z0-9._~+/=-]+)"_s, exact, u"$1_[redacted]"_s,
                {u"ovotlp_[A-Za-z0-9._~+/=-]"_s, u"ovtower_[A-Za-z0-9._~+/=-]"_s, u"ovrun_[A-Za-z0-9._~+/=-]"_s,
                 u"ovhook_[A-Za-z0-9._~+/=-]"_s}),
        // The product's signed tokens, three dotted parts: the first part stays.
        rewrite("signed product token", uR"((OVR1)\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)"_s, exact, u"$1.[redacted]"_s,
                {u"OVR1.[A-Za-z0-9_-]"_s}),
        // key = value and key: value, the key a word that holds a key word: the value up to the next space or tab
        // goes. .env lines, environment listings, ORVANTIC_SETUP_CODE=…
        rewrite("key = value",
                uR"(([A-Za-z0-9_]*(password|passwd|parola|şifre|secret|token|setup_code|api_key|apikey|license_key|)"
                uR"(private_key)[A-Za-z0-9_]*[ \t]*[=:][ \t]*)[^ \t]+)"_s,
                folded, u"$1[redacted]"_s,
                {u"passw"_s, u"parola"_s, u"ifre"_s, u"secre"_s, u"token"_s, u"setup_code"_s, u"api_key"_s, u"apikey"_s,
                 u"license_key"_s, u"private_key"_s}),
        // HTTP authorisation values: the scheme and one space stay.
        rewrite("Bearer or Basic value", uR"((Bearer|Basic)[ \t]+[A-Za-z0-9._~+/=-]+)"_s, exact, u"$1 [redacted]"_s,
                {u"bearer[ \t]"_s, u"basic[ \t]"_s}),
        // The password of credentials in a URL: the scheme, the user name and the host stay.
        rewrite("URL password", uR"((://[^/:@\s]+):[^/@\s]+@)"_s, exact, u"$1:[redacted]@"_s, {u"://"_s}),
        // A setup code not touching a letter or digit. The neighbours are looked at, not consumed, so two codes one
        // separator apart are both found.
        rewrite("setup code",
                uR"((?<![A-Za-z0-9])[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}(?![A-Za-z0-9]))"_s, exact,
                u"[redacted]"_s, {u"-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}"_s}),

        // JSON, PHP, Ruby, YAML, INI and XML-attribute keys with a quoted value: the whole quoted value goes,
        // spaces and escaped quotes included. {"password": "a b"}, 'password' => 'x', password = "a b".
        mark("quoted value after a key", expand(uR"(%KEY["']?%SEP(%QV))"_s), folded, 1, keyWordAnchors),
        // A key followed by an unquoted value, with the key words key = value does not know (api-key, X-API-Key,
        // private key, PrivateKey, access_key, pwd, Turkish words with suffixes, ŞİFRE, Sifre) and keys in quotes
        // ("token": 123). An authorisation scheme at the start of the value goes with it (token: Bearer X).
        // Paths (/…, ~/…), plain setting words (true, false, null, on, off, yes, no, none, disabled, enabled,
        // auto) and a YAML block indicator (| or >) stay: PWD=/home/… is a folder, --secret-scanning=off a switch.
        mark("unquoted value after a key",
             expand(uR"(%KEY(["'])?%SEP(?![\s"'])(?!~?/)(?!%PLAIN(?![\p{L}\p{N}_]))(?![|>][1-9+-]{0,2}\s*$))"
                    uR"(((?:(?:bearer|bas[iıİ]c|token|d[iıİ]gest)[ \t]+(?=\S))?(?(1)[^\s,;}\]]+|\S+)))"_s),
             folded, 2, keyWordAnchors),
        // The text of an XML element named for a secret: <password>…</password>, <db:adminPassword a="1">…<.
        mark("XML element",
             expand(uR"(<(?:[\p{L}\p{N}_.-]+:)?[\p{L}\p{N}_.-]*?%KW[\p{L}\p{M}\p{N}_.-]*)"
                    uR"((?:\s[^<>]*)?>(?|<!\[CDATA\[(.*?)(?:\]\]>|$)|([^<]+)))"_s),
             folded, 1, keyWordAnchors),
        // Any --…password, --…token, --…secret option (and the other key words) after any separator, with =, spaces
        // or non-breaking spaces before its value; a quoted value goes whole; inside parentheses the closing one
        // stays. A tab is not taken as the separator.
        mark("option with a secret value",
             expand(uR"((?:(\()|(?<![\p{L}\p{M}\p{N}_-]))--?%OPT(?:[ \x{A0}\x{202F}\x{2007}]+|=))"
                    uR"((%QV0|(?(1)\S+?(?=\)?(?:\s|$))|\S+)))"_s),
             folded, 2, withPass),
        // An option and its value as two elements of a printed list: ['--admin-password', '…'], or shell-quoted
        // "--password" "…".
        mark("option and value in a list",
             expand(uR"((["'])--?%OPT\1(?|[ \t]*,[ \t]*([bru]?%QV0|[^\s,\])'"]+)|[ \t]+(%QV0)))"_s), folded, 2,
             withPass),
        // -p VALUE and -pVALUE (a lower-case p) in a command that takes its password that way: the MySQL and
        // MariaDB clients, sshpass, and registry logins (docker, podman, nerdctl, buildah, skopeo, oras, helm).
        mark("-p of a password-taking command",
             expand(uR"((?<![\p{L}\p{N}_-])(?:mysql(?:dump|adm[iıİ]n|import|show|check|sh)?|)"
                    uR"(mar[iıİ]adb(?:-?(?:dump|adm[iıİ]n|import|show|check))?|sshpass|)"
                    uR"((?:docker|podman|nerdctl|bu[iıİ]ldah|skopeo|oras|helm(?:[ \t]+reg[iıİ]stry)?)[ \t]+log[iıİ]n))"
                    uR"((?![\p{L}\p{N}_-])[^;&|\n]*?(?<=[\s'"])(?-i:-p))"
                    uR"((?|[ \t\x{A0}]+(?!-)(%QV0|\S+)|(%QV0|[^\s-]\S*)))"_s),
             folded, 1, {u"mysql"_s, u"mariadb"_s, u"sshpass"_s, u"login"_s}),
        // An Authorization (or Proxy-Authorization) header in any case, with any scheme or none: the credentials
        // go, the scheme stays.
        mark("authorization header",
             uR"((?<![\p{L}\p{N}_])author[iıİ]zat[iıİ]on["']?[ \t\x{A0}]*[:=][ \t\x{A0}]*["']?)"
             uR"((?:\p{L}[\p{L}\p{N}_-]*[ \t]+(?=[^\s'"]))?([^\s'"]+))"_s,
             folded, 1, {u"authoriz"_s}),
        // Bearer or Basic in any case, followed by something that looks like a credential (a digit in eight or
        // more token characters, or twenty or more): "BEARER eyJ…" goes, "the bearer token" stays.
        mark("bearer or basic in any case",
             uR"((?<![\p{L}\p{N}_])(?:bearer|bas[iıİ]c)[ \t\x{A0}]+)"
             uR"(((?=[A-Za-z0-9._~+/=-]*\d)[A-Za-z0-9._~+/=-]{8,}|[A-Za-z0-9._~+/=-]{20,}))"_s,
             folded, 1, {u"bearer"_s, u"basic"_s}),
        // The password of credentials in a URL, also with an empty user (redis://:pw@host) and with / or @ inside
        // it: it ends at the @ that a host name follows, or at a space or tab right before that @. A port
        // (host:8080/…, host:8080 @x) is not a password.
        mark("URL password, any form",
             uR"(://[^/:@\s]*:(?!\d{1,5}(?:[/?#]|\s|$))(?|(\S+?)@|([^\s/@]+)[ \t]@))"
             uR"((?=[\p{L}\p{N}][\p{L}\p{N}.-]*(?::\d{1,5})?(?:[/?#\s'"),;\]>]|$)))"_s,
             exact, 1, {u"://"_s}),
        // A token as the user name of a URL: a known token prefix, twenty or more characters with a letter and a
        // digit, or twelve or more mixing upper case, lower case and digits. https://user@host, ssh://git@host and
        // https://user.name@host stay.
        mark("URL token as user",
             uR"(://((?:gh[pousr]_|github_pat_|glpat-)[A-Za-z0-9_]+|)"
             uR"((?=[A-Za-z0-9_.~-]*\d)(?=[A-Za-z0-9_.~-]*[A-Za-z])[A-Za-z0-9_.~-]{20,}|)"
             uR"((?=[A-Za-z0-9_.~-]*\d)(?=[A-Za-z0-9_.~-]*[a-z])(?=[A-Za-z0-9_.~-]*[A-Z])[A-Za-z0-9_.~-]{12,})@)"_s,
             exact, 1, {u"://"_s}),
        // user:password@host without a scheme, standing alone (after a space, a quote, =, (, <, ",", ; or [).
        // An image reference with a digest (name:tag@sha256:…) stays.
        mark("user:password@host",
             uR"((?<![^\s'"=(<,;\[])[\p{L}_][\p{L}\p{N}_.+-]*:([^\s:@/'"]+)@(?!sha\d+:))"
             uR"((?=[\p{L}\p{N}][\p{L}\p{N}-]*(?:\.[\p{L}\p{N}-]+)*(?::\d{1,5})?(?:[/?#\s'"),;\]>]|$)))"_s,
             exact, 1, {u"@"_s}),
        // A private key written on one line (line breaks escaped, as in JSON): what lies between the markers.
        mark("private key on one line", uR"(-----BEGIN [A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?-----(\S.*?)(?=-----END |$))"_s,
             exact, 1, {u"-----"_s}),
        // A setup code after its name (code, setup code, setup_code, kod, kurulum kodu, kodunuz …), in any of the
        // shapes people copy it in (see setupCode), also with a remark in parentheses after the name ("setup code
        // (typed):") or a colour sequence before the code. "code 0", error codes (OV-1.3.0-L1191), versions and commit
        // hashes stay: none is twelve characters of the code alphabet.
        mark("setup code after its name",
             expand(uR"((?<![\p{L}\p{N}_])[\p{L}\p{N}_-]*?(?:code|kod)\p{L}*(?:[ \t]*\([^()\n]{1,40}\))?)"
                    uR"((?:[^\p{L}\p{N}\n]{0,3}(?:is|was|şu)(?![\p{L}\p{N}]))?[^\p{L}\p{N}\n]{1,6}?(?:%CSI)*)"
                    uR"((%CODE)(?=\x1B|[^\p{L}\p{N}]|$))"_s),
             folded, 1, {u"code"_s, u"kod"_s}),
        // A setup code that a colour sequence touches: ESC[1mABCD-EFGH-JKMNESC[0m.
        mark("setup code in colour sequences",
             expand(uR"((?|%CSI([A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4})(?=\x1B|[^A-Za-z0-9]|$)|)"
                    uR"((?<![A-Za-z0-9])([A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4})(?=\x1B)))"_s),
             exact, 1, {u"\x1B"_s}),
        // The product's tokens in other spellings: the prefix in any case, joined by _ or one or two hyphens, with a
        // token-like rest (eight or more token characters with a letter and a digit). Environment variable names
        // (OVRUN_LOG_LEVEL2=…) and hyphenated names (ovrun-controller-2) stay.
        mark("product token, any spelling",
             uR"((?<![A-Za-z0-9])ov(?:otlp|tower|run|hook)(?:_|-{1,2}))"
             uR"((?-i:(?=[A-Za-z0-9._~+/-]*\d)(?=[A-Za-z0-9._~+/-]*[A-Za-z]))"
             uR"((?![A-Z0-9_]*_[A-Z0-9_]*(?![A-Za-z0-9._~+/-]))(?![a-z]+(?:-[a-z0-9]+)+(?![A-Za-z0-9._~+/-]))))"
             uR"(([A-Za-z0-9._~+/-]{8,}={0,2}))"_s,
             folded, 1, {u"ovotlp"_s, u"ovtower"_s, u"ovrun"_s, u"ovhook"_s}),
        // A signed product token with two parts only: OVR1.<payload>, the payload token-like (eight or more
        // characters with a letter and a digit, or sixteen or more). "OVR1.onlytwo parts" stays.
        mark("signed product token, two parts",
             uR"((?<![A-Za-z0-9])OVR1\.((?=[A-Za-z0-9_-]*\d)(?=[A-Za-z0-9_-]*[A-Za-z])[A-Za-z0-9_-]{8,}|)"
             uR"([A-Za-z0-9_-]{16,}))"_s,
             exact, 1, {u"ovr1."_s}),
        // A sentence that gives a secret: "the password is X", "token was X", "parola olarak X", "şifre şu: X",
        // when X looks like a credential: eight or more characters with a letter and a digit, six or more mixing
        // upper and lower case with a sign, or eight or more with a capital after a small letter. Sentence marks
        // after it stay; "the password is stored in the keychain" and "password is too short" stay.
        mark(
            "secret given in a sentence",
            expand(uR"re((?<![\p{L}\p{N}_])%KW\p{L}*[ \t]+)re"
                   uR"re((?:is(?:[ \t]+now)?|was|will[ \t]+be|set[ \t]+to|olarak|şu(?:dur)?)(?:[ \t]*:)?[ \t]+["'`]?)re"
                   uR"re(((?:(?=\S{8})(?=\S*?\p{L})(?=\S*?\d)|)re"
                   uR"re((?=\S{6})(?-i:(?=\S*?[a-z])(?=\S*?[A-Z]))(?=\S*?[^\s\p{L}\p{N}.,;:!?)"'`])|)re"
                   uR"re((?=\S{8})(?-i:(?=\S*?[a-z][A-Z])))(?!~?/)\S+?)(?=[.,;:!?)"'`]*(?:\s|$)))re"_s),
            folded, 1, keyWordAnchors),
    };
}

// ---- Compiled rules -----------------------------------------------------------------------------------------------

// One piece of a template: a capture group, or literal text when group is negative.
struct Piece {
    int group = -1;
    QString text;
};

QList<Piece> parseTemplate(const QString& tmpl) {
    QList<Piece> pieces;
    QString literal;
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] == u'$' && i + 1 < tmpl.size() && tmpl[i + 1].isDigit()) {
            if (!literal.isEmpty())
                pieces.append(Piece{-1, std::exchange(literal, QString())});
            pieces.append(Piece{tmpl[i + 1].digitValue(), {}});
            ++i;
        } else {
            literal += tmpl[i];
        }
    }
    if (!literal.isEmpty())
        pieces.append(Piece{-1, literal});
    return pieces;
}

struct Rule {
    Kind kind;
    QRegularExpression re;
    QList<Piece> pieces; // rewrite
    int group;           // mark
};

// A set of the 128 ASCII characters.
struct CharSet {
    std::uint64_t bits[2] = {0, 0};
    void add(char16_t c) { bits[c >> 6] |= std::uint64_t(1) << (c & 63); }
    bool has(char16_t c) const { return (bits[c >> 6] >> (c & 63)) & 1; }
};

// A character as the anchors see it: ASCII in lower case, the letters that fold to ASCII letters (İ ı → i, K → k,
// ſ ß ẞ → s), and 0 for everything else. No anchor holds 0.
constexpr char16_t scanFold(char16_t c) {
    if (c < 128)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    switch (c) {
    case 0x0130:
    case 0x0131:
        return u'i';
    case 0x212A:
        return u'k';
    case 0x017F:
    case 0x00DF:
    case 0x1E9E:
        return u's';
    default:
        return 0;
    }
}

// An anchor as the sets of folded characters it allows, position by position. Fatal on what the notation does not
// know: a character outside ASCII, an unclosed class, a bad count.
std::vector<CharSet> parseAnchor(const QString& anchor) {
    std::vector<CharSet> sets;
    auto fail = [&anchor](const char* why) { qFatal("redaction anchor \"%s\": %s", qPrintable(anchor), why); };
    for (qsizetype i = 0; i < anchor.size();) {
        CharSet set;
        auto add = [&](char16_t c) {
            if (c == 0 || c >= 128)
                fail("only ASCII characters");
            set.add(scanFold(c));
        };
        if (anchor[i] == u'[') {
            const qsizetype close = anchor.indexOf(u']', i + 1);
            if (close < 0)
                fail("a class is not closed");
            for (qsizetype k = i + 1; k < close; ++k) {
                const char16_t from = anchor[k].unicode();
                if (k + 2 < close && anchor[k + 1] == u'-') {
                    for (char16_t c = from; c <= anchor[k + 2].unicode(); ++c)
                        add(c);
                    k += 2;
                } else {
                    add(from);
                }
            }
            i = close + 1;
        } else {
            add(anchor[i].unicode());
            ++i;
        }
        int count = 1;
        if (i < anchor.size() && anchor[i] == u'{') {
            const qsizetype close = anchor.indexOf(u'}', i + 1);
            bool ok = false;
            count = close < 0 ? 0 : anchor.mid(i + 1, close - i - 1).toInt(&ok);
            if (!ok || count < 1)
                fail("a bad count");
            i = close + 1;
        }
        sets.insert(sets.end(), size_t(count), set);
    }
    if (sets.empty())
        fail("empty");
    return sets;
}

struct Engine {
    std::vector<Rule> rules;
    Mask rewriting = 0;
    Mask keyWordRules = 0;
    Mask privateKeyRule = 0;

    // The scan: every distinct anchor, the rules each lets through, and the anchors by their first and second set.
    std::vector<std::vector<CharSet>> anchors;
    std::vector<Mask> hits;
    std::array<char16_t, 128> fold{};
    std::array<std::uint64_t, 128> first{};  // anchors whose first set holds the character
    std::array<std::uint64_t, 128> second{}; // anchors of two or more positions whose second set holds it
    std::uint64_t single = 0;                // the anchors of one position
};

const Engine& engine() {
    static const Engine e = [] {
        Engine out;
        const QList<Row> rows = table();
        if (rows.size() > std::numeric_limits<Mask>::digits)
            qFatal("more redaction rules than a Mask holds");
        QStringList anchorTexts;
        bool rewritingDone = false;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
            if (row.matching == Case::folded)
                options |= QRegularExpression::CaseInsensitiveOption;
            QRegularExpression re(row.pattern, options);
            if (!re.isValid())
                qFatal("redaction rule \"%s\" does not compile: %s at %lld", row.name, qPrintable(re.errorString()),
                       qlonglong(re.patternErrorOffset()));
            re.optimize(); // compile (and JIT) now, so matching on any thread only reads it
            const Mask bit = Mask(1) << r;
            if (row.kind == Kind::rewrite) {
                if (rewritingDone)
                    qFatal("redaction rule \"%s\" rewrites after a marking rule", row.name);
                out.rewriting |= bit;
            } else {
                rewritingDone = true;
            }
            out.rules.push_back({row.kind, re, parseTemplate(row.tmpl), row.group});
            if (row.anchors == keyWordAnchors)
                out.keyWordRules |= bit;
            if (row.anchors.contains(u"-----"_s))
                out.privateKeyRule = bit;
            if (row.anchors.isEmpty())
                qFatal("redaction rule \"%s\" has no anchor", row.name);
            for (const QString& a : row.anchors) {
                qsizetype index = anchorTexts.indexOf(a);
                if (index < 0) {
                    index = anchorTexts.size();
                    anchorTexts.append(a);
                    out.anchors.push_back(parseAnchor(a));
                    out.hits.push_back(0);
                }
                out.hits[size_t(index)] |= bit;
            }
        }
        if (out.anchors.size() > 64)
            qFatal("more redaction anchors than the scan holds");
        for (char16_t c = 0; c < 128; ++c)
            out.fold[c] = scanFold(c);
        for (size_t a = 0; a < out.anchors.size(); ++a) {
            const std::vector<CharSet>& sets = out.anchors[a];
            const std::uint64_t bit = std::uint64_t(1) << a;
            for (char16_t c = 1; c < 128; ++c) {
                if (sets[0].has(c))
                    out.first[c] |= bit;
                if (sets.size() > 1 && sets[1].has(c))
                    out.second[c] |= bit;
            }
            if (sets.size() == 1)
                out.single |= bit;
        }
        return out;
    }();
    return e;
}

// ---- Applying the rules -------------------------------------------------------------------------------------------

// A line as the rewriting rules leave it and, when tracked, the position in the original line of every code unit
// (-1: inserted by a template).
struct Tracked {
    QString text;
    std::vector<qsizetype> origin;
};

// Rewrites every match of the rule in text; absent when there is none. origin, when not null, holds where each code
// unit of text came from, and the result's origin follows it.
std::optional<Tracked> rewriteAll(const Rule& rule, QStringView text, const std::vector<qsizetype>* origin) {
    QRegularExpressionMatchIterator it = rule.re.globalMatch(text);
    if (!it.hasNext())
        return std::nullopt;
    Tracked out;
    out.text.reserve(text.size() + 16);
    if (origin)
        out.origin.reserve(size_t(text.size()) + 16);
    auto keep = [&](qsizetype from, qsizetype to) {
        out.text += text.mid(from, to - from);
        if (origin)
            out.origin.insert(out.origin.end(), origin->begin() + from, origin->begin() + to);
    };
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        keep(last, m.capturedStart(0));
        for (const Piece& piece : rule.pieces) {
            if (piece.group < 0) {
                out.text += piece.text;
                if (origin)
                    out.origin.insert(out.origin.end(), size_t(piece.text.size()), qsizetype(-1));
            } else if (m.capturedStart(piece.group) >= 0) {
                keep(m.capturedStart(piece.group), m.capturedEnd(piece.group));
            }
        }
        last = m.capturedEnd(0);
    }
    keep(last, text.size());
    return out;
}

struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
};

// Every code unit of a marked span that the rewriting rules left in the clear is taken away: a run of such code
// units next to a mark, or separated from it only by what a template inserted (the "@" after the mark of a URL whose
// password went on past its first "@", the "_" of "ovotlp_[redacted]"), joins it together with those inserted code
// units; any other run becomes a mark of its own (between the quotes when the run is a whole quoted value).
QString overlay(QStringView line, const Tracked& t, const std::vector<Span>& spans) {
    std::vector<char> secret(size_t(line.size()), 0);
    for (const Span& s : spans)
        std::fill(secret.begin() + s.start, secret.begin() + s.end, char(1));
    auto hidden = [&](qsizetype i) { return t.origin[size_t(i)] >= 0 && secret[size_t(t.origin[size_t(i)])]; };

    const QString mark = QStringLiteral("[redacted]");
    const QStringView text(t.text);
    QString out;
    out.reserve(text.size() + mark.size());
    qsizetype markEnd = -1; // where the last mark in out ends, while only inserted code units follow it
    for (qsizetype i = 0; i < text.size();) {
        if (!hidden(i)) {
            if (t.origin[size_t(i)] >= 0)
                markEnd = -1;
            out += text[i++];
            if (out.endsWith(mark))
                markEnd = out.size();
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && hidden(j))
            ++j;
        const QStringView run = text.mid(i, j - i);
        qsizetype k = j; // past what a template inserted after the run
        while (k < text.size() && t.origin[size_t(k)] < 0 && !text.mid(k).startsWith(mark))
            ++k;
        if (markEnd >= 0) {
            out.truncate(markEnd);
        } else if (text.mid(k).startsWith(mark)) {
            j = k;
        } else {
            const QChar q = run.front();
            if (run.size() >= 2 && (q == u'"' || q == u'\'') && run.back() == q)
                out += q + mark + q;
            else
                out += mark;
            markEnd = out.size();
        }
        i = j;
    }
    return out;
}

// Applies the rules in the mask to line: the marking ones find their spans, the rewriting ones run in order. With
// recheck, the rewriting rules after one that changed the line are those whose pre-check holds for the changed line.
std::optional<QString> run(QStringView line, Mask rules, bool recheck) {
    const Engine& e = engine();
    std::vector<Span> spans;
    for (size_t r = 0; r < e.rules.size(); ++r) {
        const Rule& rule = e.rules[r];
        if (rule.kind != Kind::mark || !(rules & (Mask(1) << r)))
            continue;
        QRegularExpressionMatchIterator it = rule.re.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype start = m.capturedStart(rule.group);
            const qsizetype end = m.capturedEnd(rule.group);
            if (start >= 0 && end > start)
                spans.push_back({start, end});
        }
    }

    const bool track = !spans.empty();
    Tracked t;
    if (track) {
        t.origin.resize(size_t(line.size()));
        for (qsizetype i = 0; i < line.size(); ++i)
            t.origin[size_t(i)] = i;
    }
    bool changed = false; // t.text holds the line as rewritten
    for (size_t r = 0; r < e.rules.size(); ++r) {
        if (!(e.rewriting & rules & (Mask(1) << r)))
            continue;
        const QStringView current = changed ? QStringView(t.text) : line;
        if (std::optional<Tracked> out = rewriteAll(e.rules[r], current, track ? &t.origin : nullptr)) {
            t = std::move(*out);
            changed = true;
            if (recheck)
                rules = candidates(t.text);
        }
    }
    if (track) {
        if (!changed)
            t.text = line.toString();
        QString out = overlay(line, t, spans);
        if (out == line)
            return std::nullopt;
        return out;
    }
    if (!changed)
        return std::nullopt;
    return std::move(t.text);
}

} // namespace

Mask candidates(QStringView line) {
    const Engine& e = engine();
    const char16_t* s = line.utf16();
    const qsizetype n = line.size();
    auto fold = [&e](char16_t ch) { return ch < 128 ? e.fold[ch] : scanFold(ch); };
    Mask found = 0;
    for (qsizetype i = 0; i < n; ++i) {
        std::uint64_t m = e.first[fold(s[i])];
        if (m == 0) [[likely]]
            continue;
        for (std::uint64_t one = m & e.single; one != 0; one &= one - 1)
            found |= e.hits[size_t(std::countr_zero(one))];
        m &= ~e.single;
        if (m == 0 || i + 1 >= n)
            continue;
        m &= e.second[fold(s[i + 1])];
        while (m != 0) {
            const size_t a = size_t(std::countr_zero(m));
            m &= m - 1;
            if ((found & e.hits[a]) == e.hits[a])
                continue;
            const std::vector<CharSet>& sets = e.anchors[a];
            if (n - i < qsizetype(sets.size()))
                continue;
            bool match = true;
            for (size_t k = 2; k < sets.size() && match; ++k)
                match = sets[k].has(fold(s[i + qsizetype(k)]));
            if (match)
                found |= e.hits[a];
        }
    }
    return found;
}

std::optional<QString> apply(QStringView line, Mask candidates) {
    if (candidates == 0)
        return std::nullopt;
    return run(line, candidates, true);
}

std::optional<QString> applyEveryRule(QStringView line) {
    return run(line, ~Mask(0), false);
}

std::optional<QString> withoutLoneSurrogates(QStringView line) {
    std::optional<QString> out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            if (!out)
                out = line.toString();
            (*out)[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

const QString& keyNamePattern() {
    static const QString pattern = expand(u"%KEY"_s);
    return pattern;
}

Mask keyWordRules() {
    return engine().keyWordRules;
}

Mask privateKeyRule() {
    return engine().privateKeyRule;
}

} // namespace Report::LineRules
