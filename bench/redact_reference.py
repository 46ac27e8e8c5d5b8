#!/usr/bin/env python3
"""The report's cleaning and redaction written plainly with Python's re module, as a yardstick.

    redact_reference.py LOG [--out FILE] [--known SECRET ...]

Cleans the whole log of escape sequences and carriage returns, removes the known secrets and applies the seven
redaction rules to every line, then cuts the tail, and prints the time taken (wall clock and CPU). With --out it
writes the redacted text (before the cut) so it can be compared with the installer's.
"""
import argparse
import re
import sys
import time

OSC = re.compile(r"\x1B\][^\x1B\x07]*(?:\x1B\\|\x07)")
CSI = re.compile(r"\x1B\[[0-9;]*[A-Za-z]")

RULES = [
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

MAX_TAIL = 16000


def strip(text):
    return CSI.sub("", OSC.sub("", text)).replace("\r", "")


def redact(text, known):
    parts = [p for k in known for p in re.split(r"[\r\n]", k) if p]
    out = []
    for line in text.split("\n"):
        for part in parts:
            line = line.replace(part, "[redacted]")
        for rx, template in RULES:
            line = rx.sub(template, line)
        out.append(line)
    return "\n".join(out)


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
