// The added redaction rules: one table of patterns, each with the group that holds the secret and the literal
// anchors every match contains. The quick check is generated from those anchors, so a rule and its check are
// written once, side by side.
//
// Matching is case-insensitive with Unicode case folding. The engine folds K (Kelvin sign) to k, ſ to s and ẞ to
// ß by itself; the Turkish dotted and dotless i are written out in the patterns as [iıİ], and ß as an alternative
// to ss. The anchor scan folds the same letters to their ASCII forms (ß and ẞ to a single s).
#include "Report/SecretForms.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <bit>
#include <vector>

namespace Report::SecretForms {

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
const QStringList keyAnchors = {u"swor"_s,   u"swd"_s,    u"sphr"_s,  u"pwd"_s,    u"secre"_s,  u"token"_s, u"api"_s,
                                u"privat"_s, u"access"_s, u"setup"_s, u"licens"_s, u"parola"_s, u"ifre"_s};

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

struct RuleRow {
    const char* name;
    QString pattern;
    bool caseless;
    int group; // the capture group that holds the secret
    QStringList anchors;
};

// The added line rules. Each comment says what stays and what goes.
QList<RuleRow> ruleTable() {
    const QStringList withPass = keyAnchors + QStringList{u"pass"_s};
    return {
        // JSON, PHP, Ruby, YAML, INI and XML-attribute keys with a quoted value: the whole quoted value goes,
        // spaces and escaped quotes included. {"password": "a b"}, 'password' => 'x', password = "a b".
        {"quoted value after a key", expand(uR"(%KEY["']?%SEP(%QV))"_s), true, 1, keyAnchors},
        // A key followed by an unquoted value, with the key words the seven rules do not know (api-key, X-API-Key,
        // private key, PrivateKey, access_key, pwd, Turkish words with suffixes, ŞİFRE, Sifre) and keys in quotes
        // ("token": 123). An authorisation scheme at the start of the value goes with it (token: Bearer X).
        // Paths (/…, ~/…), plain setting words (true, false, null, on, off, yes, no, none, disabled, enabled,
        // auto) and a YAML block indicator (| or >) stay: PWD=/home/… is a folder, --secret-scanning=off a switch.
        {"unquoted value after a key",
         expand(uR"(%KEY(["'])?%SEP(?![\s"'])(?!~?/)(?!%PLAIN(?![\p{L}\p{N}_]))(?![|>][1-9+-]{0,2}\s*$))"
                uR"(((?:(?:bearer|bas[iıİ]c|token|d[iıİ]gest)[ \t]+(?=\S))?(?(1)[^\s,;}\]]+|\S+)))"_s),
         true, 2, keyAnchors},
        // The text of an XML element named for a secret: <password>…</password>, <db:adminPassword a="1">…<.
        {"XML element",
         expand(uR"(<(?:[\p{L}\p{N}_.-]+:)?[\p{L}\p{N}_.-]*?%KW[\p{L}\p{M}\p{N}_.-]*)"
                uR"((?:\s[^<>]*)?>(?|<!\[CDATA\[(.*?)(?:\]\]>|$)|([^<]+)))"_s),
         true, 1, keyAnchors},
        // Any --…password, --…token, --…secret option (and the other key words) after any separator, with =, spaces
        // or non-breaking spaces before its value; a quoted value goes whole; inside parentheses the closing one
        // stays. A tab is not taken as the separator.
        {"option with a secret value",
         expand(uR"((?:(\()|(?<![\p{L}\p{M}\p{N}_-]))--?%OPT(?:[ \x{A0}\x{202F}\x{2007}]+|=))"
                uR"((%QV0|(?(1)\S+?(?=\)?(?:\s|$))|\S+)))"_s),
         true, 2, withPass},
        // An option and its value as two elements of a printed list: ['--admin-password', '…'], or shell-quoted
        // "--password" "…".
        {"option and value in a list",
         expand(uR"((["'])--?%OPT\1(?|[ \t]*,[ \t]*([bru]?%QV0|[^\s,\])'"]+)|[ \t]+(%QV0)))"_s), true, 2, withPass},
        // -p VALUE and -pVALUE (a lower-case p) in a command that takes its password that way: the MySQL and
        // MariaDB clients, sshpass, and registry logins (docker, podman, nerdctl, buildah, skopeo, oras, helm).
        {"-p of a password-taking command",
         expand(uR"((?<![\p{L}\p{N}_-])(?:mysql(?:dump|adm[iıİ]n|import|show|check|sh)?|)"
                uR"(mar[iıİ]adb(?:-?(?:dump|adm[iıİ]n|import|show|check))?|sshpass|)"
                uR"((?:docker|podman|nerdctl|bu[iıİ]ldah|skopeo|oras|helm(?:[ \t]+reg[iıİ]stry)?)[ \t]+log[iıİ]n))"
                uR"((?![\p{L}\p{N}_-])[^;&|\n]*?(?<=[\s'"])(?-i:-p))"
                uR"((?|[ \t\x{A0}]+(?!-)(%QV0|\S+)|(%QV0|[^\s-]\S*)))"_s),
         true,
         1,
         {u"mysql"_s, u"mariadb"_s, u"sshpass"_s, u"login"_s}},
        // An Authorization (or Proxy-Authorization) header in any case, with any scheme or none: the credentials
        // go, the scheme stays.
        {"authorization header",
         uR"((?<![\p{L}\p{N}_])author[iıİ]zat[iıİ]on["']?[ \t\x{A0}]*[:=][ \t\x{A0}]*["']?)"
         uR"((?:\p{L}[\p{L}\p{N}_-]*[ \t]+(?=[^\s'"]))?([^\s'"]+))"_s,
         true,
         1,
         {u"authoriz"_s}},
        // Bearer or Basic in any case, followed by something that looks like a credential (a digit in eight or
        // more token characters, or twenty or more): "BEARER eyJ…" goes, "the bearer token" stays.
        {"bearer or basic in any case",
         uR"((?<![\p{L}\p{N}_])(?:bearer|bas[iıİ]c)[ \t\x{A0}]+)"
         uR"(((?=[A-Za-z0-9._~+/=-]*\d)[A-Za-z0-9._~+/=-]{8,}|[A-Za-z0-9._~+/=-]{20,}))"_s,
         true,
         1,
         {u"bearer"_s, u"basic"_s}},
        // The password of credentials in a URL, also with an empty user (redis://:pw@host) and with / or @ inside
        // it: it ends at the @ that a host name follows, or at a space or tab right before that @. A port
        // (host:8080/…, host:8080 @x) is not a password.
        {"URL password",
         uR"(://[^/:@\s]*:(?!\d{1,5}(?:[/?#]|\s|$))(?|(\S+?)@|([^\s/@]+)[ \t]@))"
         uR"((?=[\p{L}\p{N}][\p{L}\p{N}.-]*(?::\d{1,5})?(?:[/?#\s'"),;\]>]|$)))"_s,
         false,
         1,
         {u"://"_s}},
        // A token as the user name of a URL: a known token prefix, twenty or more characters with a letter and a
        // digit, or twelve or more mixing upper case, lower case and digits. https://user@host, ssh://git@host and
        // https://user.name@host stay.
        {"URL token as user",
         uR"(://((?:gh[pousr]_|github_pat_|glpat-)[A-Za-z0-9_]+|)"
         uR"((?=[A-Za-z0-9_.~-]*\d)(?=[A-Za-z0-9_.~-]*[A-Za-z])[A-Za-z0-9_.~-]{20,}|)"
         uR"((?=[A-Za-z0-9_.~-]*\d)(?=[A-Za-z0-9_.~-]*[a-z])(?=[A-Za-z0-9_.~-]*[A-Z])[A-Za-z0-9_.~-]{12,})@)"_s,
         false,
         1,
         {u"://"_s}},
        // user:password@host without a scheme, standing alone (after a space, a quote, =, (, <, ",", ; or [).
        // An image reference with a digest (name:tag@sha256:…) stays.
        {"user:password@host",
         uR"((?<![^\s'"=(<,;\[])[\p{L}_][\p{L}\p{N}_.+-]*:([^\s:@/'"]+)@(?!sha\d+:))"
         uR"((?=[\p{L}\p{N}][\p{L}\p{N}-]*(?:\.[\p{L}\p{N}-]+)*(?::\d{1,5})?(?:[/?#\s'"),;\]>]|$)))"_s,
         false,
         1,
         {u"@"_s}},
        // A private key written on one line (line breaks escaped, as in JSON): what lies between the markers.
        {"private key on one line",
         uR"(-----BEGIN [A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?-----(\S.*?)(?=-----END |$))"_s,
         false,
         1,
         {u"-----"_s}},
        // A setup code after its name (code, setup code, setup_code, kod, kurulum kodu, kodunuz …), in any of the
        // shapes people copy it in (see setupCode), also with a colour sequence before it. "code 0", error codes
        // (OV-1.3.0-L1191), versions and commit hashes stay: none is twelve characters of the code alphabet.
        {"setup code after its name",
         expand(uR"((?<![\p{L}\p{N}_])[\p{L}\p{N}_-]*?(?:code|kod)\p{L}*)"
                uR"((?:[^\p{L}\p{N}\n]{0,3}(?:is|was|şu)(?![\p{L}\p{N}]))?[^\p{L}\p{N}\n]{1,6}?(?:%CSI)*)"
                uR"((%CODE)(?=\x1B|[^\p{L}\p{N}]|$))"_s),
         true,
         1,
         {u"code"_s, u"kod"_s}},
        // A setup code that a colour sequence touches: ESC[1mABCD-EFGH-JKMNESC[0m.
        {"setup code in colour sequences",
         expand(uR"((?|%CSI([A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4})(?=\x1B|[^A-Za-z0-9]|$)|)"
                uR"((?<![A-Za-z0-9])([A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4})(?=\x1B)))"_s),
         false,
         1,
         {u"\x1B"_s}},
        // The product's tokens in other spellings: the prefix in any case, joined by _ or one or two hyphens, with a
        // token-like rest (eight or more token characters with a letter and a digit). Environment variable names
        // (OVRUN_LOG_LEVEL2=…) and hyphenated names (ovrun-controller-2) stay.
        {"product token, other spellings",
         uR"((?<![A-Za-z0-9])ov(?:otlp|tower|run|hook)(?:_|-{1,2}))"
         uR"((?-i:(?=[A-Za-z0-9._~+/-]*\d)(?=[A-Za-z0-9._~+/-]*[A-Za-z]))"
         uR"((?![A-Z0-9_]*_[A-Z0-9_]*(?![A-Za-z0-9._~+/-]))(?![a-z]+(?:-[a-z0-9]+)+(?![A-Za-z0-9._~+/-]))))"
         uR"(([A-Za-z0-9._~+/-]{8,}={0,2}))"_s,
         true,
         1,
         {u"ovotlp"_s, u"ovtower"_s, u"ovrun"_s, u"ovhook"_s}},
        // A signed product token with two parts only: OVR1.<payload>, the payload token-like (eight or more
        // characters with a letter and a digit, or sixteen or more). "OVR1.onlytwo parts" stays.
        {"signed token, two parts",
         uR"((?<![A-Za-z0-9])OVR1\.((?=[A-Za-z0-9_-]*\d)(?=[A-Za-z0-9_-]*[A-Za-z])[A-Za-z0-9_-]{8,}|)"
         uR"([A-Za-z0-9_-]{16,}))"_s,
         false,
         1,
         {u"ovr1."_s}},
        // A sentence that gives a secret: "the password is X", "token was X", "parola olarak X", "şifre şu: X",
        // when X looks like a credential: eight or more characters with a letter and a digit, six or more mixing
        // upper and lower case with a sign, or eight or more with a capital after a small letter. Sentence marks
        // after it stay; "the password is stored in the keychain" and "password is too short" stay.
        {"secret given in a sentence",
         expand(uR"re((?<![\p{L}\p{N}_])%KW\p{L}*[ \t]+)re"
                uR"re((?:is(?:[ \t]+now)?|was|will[ \t]+be|set[ \t]+to|olarak|şu(?:dur)?)(?:[ \t]*:)?[ \t]+["'`]?)re"
                uR"re(((?:(?=\S{8})(?=\S*?\p{L})(?=\S*?\d)|)re"
                uR"re((?=\S{6})(?-i:(?=\S*?[a-z])(?=\S*?[A-Z]))(?=\S*?[^\s\p{L}\p{N}.,;:!?)"'`])|)re"
                uR"re((?=\S{8})(?-i:(?=\S*?[a-z][A-Z])))(?!~?/)\S+?)(?=[.,;:!?)"'`]*(?:\s|$)))re"_s),
         true, 1, keyAnchors},
    };
}

struct Rule {
    const char* name;
    QRegularExpression re;
    int group;
};

// ---- Anchor scan --------------------------------------------------------------------------------------------------

// A character as the anchors see it: ASCII in lower case, the letters that fold to ASCII letters (İ ı → i, K → k,
// ſ ß ẞ → s), and 0 for everything else.
inline char16_t scanFold(char16_t c) {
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

struct Compiled {
    std::vector<Rule> rules;
    QStringList anchors;                     // folded
    std::vector<std::uint32_t> hits;         // per anchor: the rules it lets through
    std::array<char16_t, 128> fold{};        // scanFold of the ASCII characters
    std::array<std::uint64_t, 128> first{};  // anchors (as bits) by their first character
    std::array<std::uint64_t, 128> second{}; // anchors of two or more characters by their second character
    std::uint64_t single = 0;                // the anchors of one character
    std::uint32_t keyRules = 0;              // the rules built on a key word
    std::uint32_t pemRule = 0;
};

const Compiled& compiled() {
    static const Compiled c = [] {
        Compiled out;
        const QList<RuleRow> table = ruleTable();
        Q_ASSERT(table.size() <= 32);
        for (qsizetype r = 0; r < table.size(); ++r) {
            const RuleRow& row = table[r];
            QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
            if (row.caseless)
                options |= QRegularExpression::CaseInsensitiveOption;
            QRegularExpression re(row.pattern, options);
            if (!re.isValid())
                qFatal("redaction rule \"%s\" does not compile: %s at %lld", row.name, qPrintable(re.errorString()),
                       qlonglong(re.patternErrorOffset()));
            re.optimize();
            out.rules.push_back({row.name, re, row.group});
            const std::uint32_t bit = 1u << r;
            if (row.anchors == keyAnchors)
                out.keyRules |= bit;
            if (row.anchors.contains(u"-----"_s))
                out.pemRule = bit;
            for (const QString& a : row.anchors) {
                qsizetype index = out.anchors.indexOf(a);
                if (index < 0) {
                    index = out.anchors.size();
                    out.anchors.append(a);
                    out.hits.push_back(0);
                }
                out.hits[size_t(index)] |= bit;
            }
        }
        Q_ASSERT(out.anchors.size() <= 64);
        for (char16_t c = 0; c < 128; ++c)
            out.fold[c] = scanFold(c);
        for (qsizetype a = 0; a < out.anchors.size(); ++a) {
            const QString& anchor = out.anchors[a];
            out.first[anchor[0].unicode()] |= std::uint64_t(1) << a;
            if (anchor.size() == 1)
                out.single |= std::uint64_t(1) << a;
            else
                out.second[anchor[1].unicode()] |= std::uint64_t(1) << a;
        }
        out.first[0] = 0; // the characters no anchor holds
        return out;
    }();
    return c;
}

} // namespace

int ruleCount() {
    return int(compiled().rules.size());
}

const char* ruleName(int rule) {
    return compiled().rules[size_t(rule)].name;
}

std::uint32_t candidates(QStringView line) {
    const Compiled& c = compiled();
    const char16_t* s = line.utf16();
    const qsizetype n = line.size();
    auto fold = [&c](char16_t ch) { return ch < 128 ? c.fold[ch] : scanFold(ch); };
    std::uint32_t bits = 0;
    for (qsizetype i = 0; i < n; ++i) {
        std::uint64_t m = c.first[fold(s[i])];
        if (m == 0) [[likely]]
            continue;
        if (m & c.single) {
            for (std::uint64_t one = m & c.single; one != 0; one &= one - 1)
                bits |= c.hits[size_t(std::countr_zero(one))];
            m &= ~c.single;
        }
        if (m == 0 || i + 1 >= n)
            continue;
        m &= c.second[fold(s[i + 1])];
        while (m != 0) {
            const int a = std::countr_zero(m);
            m &= m - 1;
            const QString& anchor = c.anchors[a];
            if (n - i < anchor.size())
                continue;
            bool match = true;
            for (qsizetype k = 2; k < anchor.size() && match; ++k)
                match = fold(s[i + k]) == anchor[k].unicode();
            if (match)
                bits |= c.hits[size_t(a)];
        }
    }
    return bits;
}

void spans(QStringView line, std::uint32_t rules, std::vector<Span>& out) {
    const Compiled& c = compiled();
    for (size_t r = 0; r < c.rules.size(); ++r) {
        if (!(rules & (1u << r)))
            continue;
        const Rule& rule = c.rules[r];
        QRegularExpressionMatchIterator it = rule.re.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype start = m.capturedStart(rule.group);
            const qsizetype end = m.capturedEnd(rule.group);
            if (start >= 0 && end > start)
                out.push_back({start, end});
        }
    }
}

const QString& keyNamePattern() {
    static const QString pattern = expand(u"%KEY"_s);
    return pattern;
}

std::uint32_t keyRules() {
    return compiled().keyRules;
}

std::uint32_t privateKeyRule() {
    return compiled().pemRule;
}

} // namespace Report::SecretForms
