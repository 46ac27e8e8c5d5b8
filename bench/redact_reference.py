#!/usr/bin/env python3
"""The report's cleaning and redaction written plainly with Python's re module, as a yardstick.

    redact_reference.py LOG [--out FILE] [--known SECRET ...]

Cleans the whole log of escape sequences and carriage returns, removes the known secrets (all of them in one pass
per line, in every Unicode normalisation form, and across lines that a backslash continues), applies the line rules
(those that rewrite the line in order, then those that mark a secret span) to every line and replaces the bodies of
private-key blocks, of YAML block scalars under a secret key and the value on the line after a lone secret key, then
cuts the tail, and prints the time taken (wall clock and CPU). With --out it writes the redacted text (before the
cut) so it can be compared with the installer's.
"""
import argparse
import re
import sys
import time
import unicodedata

OSC = re.compile(r"\x1B\][^\x1B\x07]*(?:\x1B\\|\x07)")
CSI = re.compile(r"\x1B\[[0-9;]*[A-Za-z]")

# The rules that rewrite the line, in order: (pattern, template).
REWRITE = [
    (re.compile(r"""(^|[\s'"])(--?(admin-password|adminpassword|password|token|secret)[ =])\S+""", re.I),
     r"\g<1>\g<2>[redacted]"),
    (re.compile(r"(ov(?:otlp|tower|run|hook))_[A-Za-z0-9._~+/=-]+"), r"\g<1>_[redacted]"),
    (re.compile(r"(OVR1)\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+"), r"\g<1>.[redacted]"),
    (re.compile(r"([A-Za-z0-9_]*(password|passwd|parola|şifre|secret|token|setup_code|api_key|apikey|license_key|"
                r"private_key)[A-Za-z0-9_]*[ \t]*[=:][ \t]*)[^ \t]+", re.I), r"\g<1>[redacted]"),
    (re.compile(r"(Bearer|Basic)[ \t]+[A-Za-z0-9._~+/=-]+"), r"\g<1> [redacted]"),
    (re.compile(r"(://[^/:@\s]+):[^/@\s]+@"), r"\g<1>:[redacted]@"),
    (re.compile(r"(?<![A-Za-z0-9])[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}(?![A-Za-z0-9])"),
     "[redacted]"),
]


# The rules that mark a secret span, written with Python's re: (pattern, flags, secret groups, anchors). A
# branch-reset group of the installer's patterns is written here as several groups, of which the first that took
# part holds the secret.
L = r"[^\W\d_]"
WORD = r"[\w.\u0300-\u036f-]"
KW = (r"(?:pa(?:ss|ß)(?:w(?:or[dt]|d)|phrase)|pwd|secret|token|ap[iıİ][-_ ]?key|pr[iıİ]vate[-_ ]?key|"
      r"access[-_ ]?key|setup[-_ ]?code|l[iıİ]cense[-_ ]?key|parola|[sş][iıİ]fre)")
KEY = r"(?<![\w\u0300-\u036f])" + WORD + "*?" + KW + WORD + "*"
SEP = r"(?>[ \t\xa0]*(?:=>|:=|[:=])[ \t\xa0]*)"
QV = r"""(?:"(?:[^"\\]|\\.)+(?:"|$)|'[^']+(?:'|$))"""
QV0 = r"""(?:"(?:[^"\\]|\\.)*"|'[^']*')"""
OPT = (r"(?:[\w-]*?(?:pa(?:ss|ß)(?:w(?:or[dt]|d)|phrase)|secret|token|ap[iıİ][-_]?key|access[-_]?key|"
       r"setup[-_]?code|l[iıİ]cense[-_]?key)|(?:[\w-]*[-_])?(?:pass|pwd))")
KEY_ANCHORS = ["swor", "swd", "sphr", "pwd", "secre", "token", "api", "privat", "access", "setup", "licens",
               "parola", "ifre"]
PLAIN = r"(?:true|false|null|on|off|yes|no|none|disabled|enabled|auto)"
U = r"[A-HJKMNP-Z2-9]"
LC = r"[a-hjkmnp-z2-9]"
CODE = (r"(?-i:" + U + "{4}(?:-" + U + "{4}-|_" + U + "{4}_| " + U + "{4} |" + U + "{4})" + U + "{4}|"
        r"(?=[a-hjkmnp-z2-9_ -]{0,13}\d)" + LC + "{4}(?:-" + LC + "{4}-|_" + LC + "{4}_| " + LC + "{4} )" + LC + "{4})")
COLOUR = r"\x1B\[[0-9;]*[A-Za-z]"
NOT_LN = r"(?:[^\w\n]|_)"  # neither a letter nor a digit
HOST_AHEAD = r"""(?=[^\W_][\w.-]*(?::\d{1,5})?(?:[/?#\s'"),;\]>]|$))"""
I = re.I
MARK_RULES = [
    (KEY + r"""["']?""" + SEP + "(" + QV + ")", I, [1], KEY_ANCHORS),
    (KEY + r"""(["'])?""" + SEP + r"""(?![\s"'])(?!~?/)(?!""" + PLAIN + r"""(?!\w))(?![|>][1-9+-]{0,2}\s*$)"""
     r"((?:(?:bearer|bas[iıİ]c|token|d[iıİ]gest)[ \t]+(?=\S))?(?(1)[^\s,;}\]]+|\S+))", I, [2], KEY_ANCHORS),
    (r"<(?:[\w.-]+:)?[\w.-]*?" + KW + WORD + r"*(?:\s[^<>]*)?>(?:<!\[CDATA\[(.*?)(?:\]\]>|$)|([^<]+))", I, [1, 2],
     KEY_ANCHORS),
    (r"(?:(\()|(?<![\w\u0300-\u036f-]))--?" + OPT + r"(?:[ \xa0\u202f\u2007]+|=)(" + QV0 +
     r"|(?(1)\S+?(?=\)?(?:\s|$))|\S+))", I, [2], KEY_ANCHORS + ["pass"]),
    (r"""(["'])--?""" + OPT + r"""\1(?:[ \t]*,[ \t]*([bru]?""" + QV0 + r"""|[^\s,\])'"]+)|[ \t]+(""" + QV0 + "))",
     I, [2, 3], KEY_ANCHORS + ["pass"]),
    (r"(?<![\w-])(?:mysql(?:dump|adm[iıİ]n|import|show|check|sh)?|mar[iıİ]adb(?:-?(?:dump|adm[iıİ]n|import|show|"
     r"check))?|sshpass|(?:docker|podman|nerdctl|bu[iıİ]ldah|skopeo|oras|helm(?:[ \t]+reg[iıİ]stry)?)[ \t]+"
     r"""log[iıİ]n)(?![\w-])[^;&|\n]*?(?<=[\s'"])(?-i:-p)(?:[ \t\xa0]+(?!-)(""" + QV0 + r"|\S+)|(" + QV0 +
     r"|[^\s-]\S*))", I, [1, 2], ["mysql", "mariadb", "sshpass", "login"]),
    (r"""(?<!\w)author[iıİ]zat[iıİ]on["']?[ \t\xa0]*[:=][ \t\xa0]*["']?(?:""" + L +
     r"""[\w-]*[ \t]+(?=[^\s'"]))?([^\s'"]+)""", I, [1], ["authoriz"]),
    (r"(?<!\w)(?:bearer|bas[iıİ]c)[ \t\xa0]+((?=[A-Za-z0-9._~+/=-]*\d)[A-Za-z0-9._~+/=-]{8,}|"
     r"[A-Za-z0-9._~+/=-]{20,})", I, [1], ["bearer", "basic"]),
    (r"://[^/:@\s]*:(?!\d{1,5}(?:[/?#]|\s|$))(?:(\S+?)@|([^\s/@]+)[ \t]@)" + HOST_AHEAD, 0, [1, 2], ["://"]),
    (r"://((?:gh[pousr]_|github_pat_|glpat-)[A-Za-z0-9_]+|(?=[A-Za-z0-9_.~-]*\d)(?=[A-Za-z0-9_.~-]*[A-Za-z])"
     r"[A-Za-z0-9_.~-]{20,}|(?=[A-Za-z0-9_.~-]*\d)(?=[A-Za-z0-9_.~-]*[a-z])(?=[A-Za-z0-9_.~-]*[A-Z])"
     r"[A-Za-z0-9_.~-]{12,})@", 0, [1], ["://"]),
    (r"""(?<![^\s'"=(<,;\[])(?:""" + L + r"""|_)[\w.+-]*:([^\s:@/'"]+)@(?!sha\d+:)""" +
     r"""(?=[^\W_][\w-]*(?:\.[\w-]+)*(?::\d{1,5})?(?:[/?#\s'"),;\]>]|$))""", 0, [1], ["@"]),
    (r"-----BEGIN [A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?-----(\S.*?)(?=-----END |$)", 0, [1], ["-----"]),
    (r"(?<!\w)[\w-]*?(?:code|kod)" + L + r"*(?:[ \t]*\([^()\n]{1,40}\))?(?:" + NOT_LN + "{0,3}(?:is|was|şu)(?!" + r"[^\W_]))?" + NOT_LN +
     "{1,6}?(?:" + COLOUR + ")*(" + CODE + r")(?=\x1B|[\W_]|$)", I, [1], ["code", "kod"]),
    ("(?:" + COLOUR + "(" + U + "{4}-" + U + "{4}-" + U + "{4})(?=\x1B|[^A-Za-z0-9]|$)|(?<![A-Za-z0-9])(" + U + "{4}-" +
     U + "{4}-" + U + "{4})(?=\x1B))", 0, [1, 2], ["\x1b"]),
    (r"(?<![A-Za-z0-9])ov(?:otlp|tower|run|hook)(?:_|-{1,2})(?-i:(?=[A-Za-z0-9._~+/-]*\d)(?=[A-Za-z0-9._~+/-]*[A-Za-z])"
     r"(?![A-Z0-9_]*_[A-Z0-9_]*(?![A-Za-z0-9._~+/-]))(?![a-z]+(?:-[a-z0-9]+)+(?![A-Za-z0-9._~+/-])))"
     r"([A-Za-z0-9._~+/-]{8,}={0,2})", I, [1], ["ovotlp", "ovtower", "ovrun", "ovhook"]),
    (r"(?<![A-Za-z0-9])OVR1\.((?=[A-Za-z0-9_-]*\d)(?=[A-Za-z0-9_-]*[A-Za-z])[A-Za-z0-9_-]{8,}|[A-Za-z0-9_-]{16,})", 0,
     [1], ["ovr1."]),
    (r"(?<!\w)" + KW + L + r"*[ \t]+(?:is(?:[ \t]+now)?|was|will[ \t]+be|set[ \t]+to|olarak|şu(?:dur)?)(?:[ \t]*:)?"
     r"""[ \t]+["'`]?((?:(?=\S{8})(?=\S*?""" + L + r""")(?=\S*?\d)|(?=\S{6})(?-i:(?=\S*?[a-z])(?=\S*?[A-Z]))"""
     r"""(?=\S*?[^\s\w.,;:!?)"'`]|\S*?_)|(?=\S{8})(?-i:(?=\S*?[a-z][A-Z])))(?!~?/)\S+?)(?=[.,;:!?)"'`]*(?:\s|$))""",
     I, [1], KEY_ANCHORS),
]
MARK_RULES = [(re.compile(p, f), g, a) for p, f, g, a in MARK_RULES]
FOLD = str.maketrans({"İ": "i", "ı": "i", "\u212a": "k", "ſ": "s", "ß": "s", "ẞ": "s"})
MARK = "[redacted]"

MAX_TAIL = 16000


def strip(text):
    return CSI.sub("", OSC.sub("", text)).replace("\r", "")


def template_pieces(template):
    return [(int(g), None) if g else (None, lit) for g, lit in re.findall(r"\\g<(\d)>|([^\\]+)", template)]


REWRITE = [(rx, template_pieces(t)) for rx, t in REWRITE]


def known_parts(known):
    parts = []
    for entry in known:
        for piece in ([entry] if "\n" not in entry and "\r" not in entry else re.split(r"[\r\n]", entry)):
            if not piece:
                continue
            for variant in [piece] + [unicodedata.normalize(f, piece) for f in ("NFC", "NFD", "NFKC", "NFKD")]:
                if variant and variant not in parts:
                    parts.append(variant)
    return parts


def replace_known(line, parts, extra=()):
    hits = list(extra)
    for part in parts:
        at = line.find(part)
        while at >= 0:
            hits.append((at, at + len(part)))
            at = line.find(part, at + 1)
    if not hits:
        return line
    hits.sort()
    out, last, i = [], 0, 0
    while i < len(hits):
        start, end = hits[i]
        i += 1
        while i < len(hits) and hits[i][0] < end:
            end = max(end, hits[i][1])
            i += 1
        out += [line[last:start], MARK]
        last = end
    out.append(line[last:])
    return "".join(out)


def continued(lines, k):
    """How many characters at the end of line k continue it onto the next: a backslash (and a carriage return)."""
    if k + 1 >= len(lines):
        return 0
    if lines[k].endswith("\\"):
        return 1
    if lines[k].endswith("\\\r"):
        return 2
    return 0


def split_known_pieces(lines, parts):
    """Pieces of known secrets split over backslash-continued lines: line number -> ranges in that line."""
    pieces = {}
    n = 0
    while parts and n < len(lines):
        if not continued(lines, n):
            n += 1
            continue
        joined, origin, k = [], [], n
        while True:
            cont = continued(lines, k)
            keep = len(lines[k]) - cont
            joined.append(lines[k][:keep])
            origin += [(k, i) for i in range(keep)]
            if not cont:
                break
            k += 1
        text = "".join(joined)
        for part in parts:
            at = text.find(part)
            while at >= 0:
                last = at + len(part) - 1
                if origin[at][0] != origin[last][0]:
                    i = at
                    while i <= last:
                        j = i
                        while j < last and origin[j + 1] == (origin[j][0], origin[j][1] + 1):
                            j += 1
                        pieces.setdefault(origin[i][0], []).append((origin[i][1], origin[j][1] + 1))
                        i = j + 1
                at = text.find(part, at + 1)
        n = k + 1
    return pieces


def marked_spans(line):
    folded = line.translate(FOLD).lower()
    spans = []
    for rx, groups, anchors in MARK_RULES:
        if not any(a in folded for a in anchors):
            continue
        for m in rx.finditer(line):
            for g in groups:
                if m.start(g) >= 0:
                    if m.end(g) > m.start(g):
                        spans.append((m.start(g), m.end(g)))
                    break
    return spans


def rewritten_tracked(line):
    text, origin = line, list(range(len(line)))
    for rx, pieces in REWRITE:
        out, org, last = [], [], 0
        for m in rx.finditer(text):
            out.append(text[last:m.start()])
            org += origin[last:m.start()]
            for group, literal in pieces:
                if group is None:
                    out.append(literal)
                    org += [-1] * len(literal)
                elif m.start(group) >= 0:
                    out.append(text[m.start(group):m.end(group)])
                    org += origin[m.start(group):m.end(group)]
            last = m.end()
        if out:
            out.append(text[last:])
            org += origin[last:]
            text, origin = "".join(out), org
    return text, origin


def redact_line(line, parts, extra=()):
    if parts or extra:
        line = replace_known(line, parts, extra)
    spans = marked_spans(line)
    text, origin = rewritten_tracked(line)
    if not spans:
        return text
    secret = bytearray(len(line))
    for start, end in spans:
        secret[start:end] = b"\x01" * (end - start)
    hidden = [o >= 0 and secret[o] for o in origin]
    out, mark_end, i = "", -1, 0
    while i < len(text):
        if not hidden[i]:
            if origin[i] >= 0:
                mark_end = -1
            out += text[i]
            i += 1
            if out.endswith(MARK):
                mark_end = len(out)
            continue
        j = i
        while j < len(text) and hidden[j]:
            j += 1
        run = text[i:j]
        k = j
        while k < len(text) and origin[k] < 0 and not text.startswith(MARK, k):
            k += 1
        if mark_end >= 0:
            out = out[:mark_end]
        elif text.startswith(MARK, k):
            j = k
        else:
            q = run[0]
            out += q + MARK + q if len(run) >= 2 and q in "\"'" and run[-1] == q else MARK
            mark_end = len(out)
        i = j
    return out


# ---- Blocks over several lines: private-key bodies and YAML block scalars under a secret key ----

PEM_BEGIN = re.compile(r"-----BEGIN [A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?-----")
PEM_END = re.compile(r"-----END [A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?-----")
YAML_KEY = re.compile(r"""^([ \t]*)(?:-[ \t]+)?["']?(?:[^:"'\n]*?[ \t])?""" + KEY +
                      r"""["']?[ \t]*:[ \t]*[|>][1-9+-]{0,2}[ \t]*$""", re.I)
DECO = ("[\u00b7\u2022\u2023\u2043\u2139\u2190-\u21ff\u2219\u2300-\u23ff\u25a0-\u27bf\u2b00-\u2bff"
        "\U0001f000-\U0001faff\ufe0e\ufe0f\u200d\u20e3]")
KEY_ALONE = re.compile(r"""^([ \t]*)(?:-[ \t]+|""" + DECO + r"""+[ \t]*)?["']?""" + KEY +
                       r"""["']?[ \t]*:[ \t]*(?:""" + DECO + r"""+[ \t]*)?$""", re.I)
VALUE_LINE = re.compile(r"^([ \t]*)((?:" + DECO + r"+[ \t]+)?)(\S+)")
BASE64 = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=")


def block_indicator(line):
    t = line.rstrip(" \t")
    for c in reversed(t[-3:]):
        if c in "|>":
            return True
        if c not in "+-123456789":
            return False
    return False


def pem_header(rest):
    t = rest.strip()
    colon = t.find(": ")
    return colon > 0 and t[0].isalpha() and all(c.isalnum() or c == "-" for c in t[:colon])


def pem_body_line(line, prefix, headers, end_follows):
    end = len(line.rstrip(" \t"))
    rest = line[len(prefix):] if line.startswith(prefix) else line
    if not rest.strip():
        return "keep", None
    if headers and pem_header(rest):
        return "keep", None
    run = end
    while run > 0 and line[run - 1] in BASE64:
        run -= 1
    if run == end:
        return "stop", None
    whole = len(rest.strip()) == end - run and line.startswith(prefix)
    if not whole and end - run < 16 and not end_follows:
        return "stop", None
    if not whole and run > 0 and line[run - 1] not in " \t|":
        return "stop", None
    return "body", line[:run] + MARK + line[end:]


def next_line_value(lines, n, indent, parts, bodies):
    """The first word of the line after a secret key that stands alone, when that line is indented deeper (or as
    deep with a decoration before the word)."""
    if n + 1 >= len(lines):
        return
    line = lines[n + 1]
    m = VALUE_LINE.match(line)
    if not m:
        return
    own = len(m.group(1))
    if own < indent or (own == indent and not m.group(2)):
        return
    word = m.group(3)
    if word.endswith(":") or word == "-" or word.startswith(("#", "|", ">")):
        return
    bodies.setdefault(n + 1, line[:m.start(3)] + MARK + redact_line(line[m.end(3):], parts))


def may_end_with_colon(line):
    colon = line.rfind(":")
    return colon >= 0 and all(c in " \t" or ord(c) >= 128 for c in line[colon + 1:])


def block_bodies(lines, parts):
    bodies = {}
    for n, line in enumerate(lines):
        b = PEM_BEGIN.search(line)
        e = PEM_END.search(line)
        walks = []
        if b and "-----END " not in line[b.end():]:
            walks.append((line[:b.start()], 1))
        if e and "-----BEGIN " not in line[:e.start()]:
            walks.append((line[:e.start()], -1))
        for prefix, step in walks:
            k, headers = n + step, step > 0
            while 0 <= k < len(lines):
                cur = lines[k]
                if "-----BEGIN " in cur or "-----END " in cur:
                    break
                end_follows = step < 0 or (k + 1 < len(lines) and "-----END " in lines[k + 1])
                kind, text = pem_body_line(cur, prefix, headers if step > 0 else True, end_follows)
                if kind == "stop":
                    break
                if kind == "body":
                    headers = False
                    bodies.setdefault(k, text)
                k += step
        if block_indicator(line):
            m = YAML_KEY.match(line)
            if m:
                indent = len(m.group(1))
                for k in range(n + 1, len(lines)):
                    body = lines[k]
                    own = len(body) - len(body.lstrip(" \t"))
                    if own == len(body):
                        continue
                    if own <= indent:
                        break
                    bodies.setdefault(k, body[:own] + MARK)
        if may_end_with_colon(line):
            m = KEY_ALONE.match(line)
            if m:
                next_line_value(lines, n, len(m.group(1)), parts, bodies)
    return bodies


def redact(text, known):
    parts = known_parts(known)
    lines = text.split("\n")
    bodies = block_bodies(lines, parts)
    split = split_known_pieces(lines, parts)
    return "\n".join(bodies[n] if n in bodies else redact_line(line, parts, split.get(n, ()))
                     for n, line in enumerate(lines))


def tail(text, limit):
    data = text.strip().encode("utf-8")
    if len(data) <= limit:
        return data.decode("utf-8")
    window = data[-limit:]
    lf = window.find(b"\n")
    return "" if lf < 0 else window[lf + 1:].decode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--out")
    parser.add_argument("--known", nargs="*", default=["Hunter2-Orvantic!", "QRST-2345-WXYZ"])
    args = parser.parse_args()
    with open(args.log, "rb") as f:
        data = f.read()
    text = data.decode("utf-8", errors="replace")
    del data
    wall, cpu = time.perf_counter(), time.process_time()
    redacted = redact(strip(text), args.known)
    log_tail = tail(redacted, MAX_TAIL)
    wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
    size = len(text.encode("utf-8")) / 1e6
    print(f"python re: {size:.1f} MB; strip+redact+tail {wall:.3f} s wall = {size / wall:.1f} MB/s, "
          f"{cpu:.3f} s CPU; logTail {len(log_tail.encode('utf-8'))} bytes")
    if args.out:
        with open(args.out, "wb") as f:
            f.write(redacted.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
