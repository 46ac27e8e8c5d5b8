#!/usr/bin/env bash
# Checks the code without building it, stage by stage, and stops at the first stage that finds something:
#   format  the C++ sources tracked by git against .clang-format (nothing is rewritten)
#   shell   the tracked shell scripts (by their .sh name or a shell on their #! line) with shellcheck
#   tidy    InstallerCore, the application and the tests (not the fuzz targets: the build/ configuration has none)
#           with clang-tidy (.clang-tidy), each file with its flags from build/compile_commands.json (the build is
#           configured first when it is not) less the tests' precompiled header
# ./scripts/lint.sh runs every stage; ./scripts/lint.sh tidy (or format, shell) only those named. format and shell
# need nothing configured; .ci/run runs them before the tests and tidy after them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
root=$(pwd -P)

# Fuzz seeds are inputs, not scripts: some are fragments, one is cut short on purpose.
not_scripts='^tests/fuzz/corpus/'
shell_line='^#!.*[/[:space:]](ba|da|k)?sh([[:space:]]|$)'

lint_format() {
    local files=() out
    mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
    echo "clang-format: ${#files[@]} files"
    if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
        printf '%s\n' "$out" | head -n 60
        echo "clang-format would change these files (clang-format -i FILE… rewrites them):"
        printf '%s\n' "$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u | sed 's/^/  /'
        return 1
    fi
}

lint_shell() {
    local files=() f first
    while IFS= read -r -d '' f; do
        [[ "$f" =~ $not_scripts ]] && continue
        [ -f "$f" ] || continue
        first=""
        IFS= read -r -n 200 first <"$f" 2>/dev/null || true
        if [[ "$f" == *.sh || "$f" == *.bash || "$first" =~ $shell_line ]]; then
            files+=("$f")
        fi
    done < <(git ls-files -z)
    echo "shellcheck: ${#files[@]} scripts"
    shellcheck -x "${files[@]}"
}

lint_tidy() {
    # Configured by the build script when there is no build yet; otherwise files added or removed since are picked up.
    if [ -f build/build.ninja ]; then
        cmake --build build --target build.ninja >/dev/null || return 1
    else
        ./scripts/build.sh --target build.ninja >/dev/null || return 1
    fi
    local files=()
    mapfile -t files < <(git ls-files -- 'InstallerCore/*.cpp' 'OrvanticInstaller/*.cpp' 'tests/*.cpp' |
        grep -v '^tests/fuzz/')
    # Each file with its flags from the build, less the tests' precompiled header: it is GCC's, which clang cannot
    # read, and without it each file is checked as written (one that leans on it for an include it lacks fails).
    # A file found clean is remembered by everything its check read: clang-tidy's version, the .clang-tidy files,
    # the flags, and the content of the file and of every header it includes (with this checkout's path taken out,
    # so another checkout of the same tree finds it too); a file is checked again only when one of them changed, and
    # a file with findings every time.
    python3 - "$root" "$(nproc)" "${XDG_CACHE_HOME:-$HOME/.cache}/orvantic-installer/tidy" "${files[@]}" <<'EOF'
import concurrent.futures, hashlib, json, os, re, shlex, subprocess, sys, tempfile, time

root, jobs, cache, files = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
entries = {}
for entry in json.load(open(os.path.join(root, "build", "compile_commands.json"))):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, skip = [], False
    for i, arg in enumerate(args):
        if skip:
            skip = False
        elif arg == "-include" and i + 1 < len(args) and args[i + 1].endswith("/cmake_pch.hxx"):
            skip = True
        elif arg != "-Winvalid-pch":
            kept.append(arg)
    entry.pop("command", None)
    entry["arguments"] = kept
    entries[entry["file"]] = entry
sources = [f for f in files if os.path.join(root, f) in entries]
skipped = [f for f in files if os.path.join(root, f) not in entries]
if not sources:
    sys.exit("clang-tidy: no source in build/compile_commands.json")
scratch = tempfile.mkdtemp()
with open(os.path.join(scratch, "compile_commands.json"), "w") as db:
    json.dump(list(entries.values()), db)

def run(args):
    return subprocess.run(args, cwd=root, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

def unrooted(text):
    return text.replace(root + "/", "/")

digests = {}
def digest(path):
    if path not in digests:
        with open(path, "rb") as f:
            digests[path] = hashlib.sha256(f.read()).hexdigest()
    return digests[path]

common = hashlib.sha256(run(["clang-tidy", "--version"]).stdout.encode())
for config in sorted(run(["git", "ls-files", "--", ".clang-tidy", "*/.clang-tidy"]).stdout.split()):
    common.update(("\0" + config + "\0" + digest(os.path.join(root, config))).encode())

def key(source):
    entry = entries[os.path.join(root, source)]
    flags, skip = [], False
    for arg in entry["arguments"][1:]:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg not in ("-c", "-MD", "-MMD"):
            flags.append(arg)
    deps = subprocess.run(["clang++"] + flags + ["-M"], cwd=entry["directory"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if deps.returncode != 0:
        return None  # checked every time: clang-tidy names the fault
    h = common.copy()
    h.update(unrooted("\0".join(flags)).encode())
    for dep in re.split(r"(?<!\\)\s+", deps.stdout.split(":", 1)[1].replace("\\\n", " ")):
        if dep:
            path = os.path.normpath(os.path.join(entry["directory"], dep.replace("\\ ", " ")))
            h.update(("\0" + unrooted(path) + "\0" + digest(path)).encode())
    return h.hexdigest()

def check(source):
    k = key(source)
    if k and os.path.exists(os.path.join(cache, k)):
        os.utime(os.path.join(cache, k))
        return source, None, ""
    result = run(["clang-tidy", "-quiet", "-p", scratch, source])
    if result.returncode == 0 and k:
        os.makedirs(cache, exist_ok=True)
        open(os.path.join(cache, k), "w").close()
    return source, result.returncode, result.stdout

print("clang-tidy: %d files, %d at a time%s" % (len(sources), jobs,
      " (not built on this system: %s)" % " ".join(skipped) if skipped else ""), flush=True)
# Only the findings: not the count of warnings left out from outside the project.
noise = re.compile(r"^([0-9]+ warnings?( and [0-9]+ errors?)? generated\.|Suppressed [0-9]+ warnings.*|"
                   r"Use -header-filter=.*|Error while processing .*)$")
checked, findings, failed = 0, set(), []
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for source, status, output in pool.map(check, sources):
        if status is None:
            continue
        checked += 1
        lines = [l for l in re.sub(r"\x1b\[[0-9;]*m", "", output).splitlines() if not noise.match(l)]
        if lines:
            print("\n".join(lines), flush=True)
        if status != 0:
            failed.append(source)
            findings.update(l.replace(root + "/", "") for l in lines
                            if re.match(r"^[^ ]+:[0-9]+:[0-9]+: (warning|error): ", l))
os.remove(os.path.join(scratch, "compile_commands.json"))
os.rmdir(scratch)
# Entries not used for a month are dropped.
if os.path.isdir(cache):
    for name in os.listdir(cache):
        if os.path.getmtime(os.path.join(cache, name)) < time.time() - 30 * 86400:
            os.remove(os.path.join(cache, name))
print("clang-tidy: %d files checked, %d unchanged since they were found clean" % (checked, len(sources) - checked))
if failed:
    print("clang-tidy findings (a header's once, however many files include it):")
    def place(finding):  # file, line, column
        path, line, column = finding.split(":")[:3]
        return path, int(line), int(column)
    print("\n".join("  " + f for f in sorted(findings, key=place)) or "  (none listed: see the messages above)")
    print("files with findings: " + " ".join(sorted(failed)))
    sys.exit(1)
EOF
}

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(format shell tidy)
for stage in "${stages[@]}"; do
    case "$stage" in
    format | shell | tidy) ;;
    *) echo "usage: $0 [format|shell|tidy]…" >&2; exit 2 ;;
    esac
done
for stage in "${stages[@]}"; do
    start=$SECONDS
    if ! "lint_$stage"; then
        echo "lint: $stage failed" >&2
        exit 1
    fi
    echo "lint: $stage passed ($((SECONDS - start)) s)"
done
