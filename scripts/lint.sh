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
    local files=() sources=() patterns=() skipped=() f
    mapfile -t files < <(git ls-files -- 'InstallerCore/*.cpp' 'OrvanticInstaller/*.cpp' 'tests/*.cpp' |
        grep -v '^tests/fuzz/')
    for f in "${files[@]}"; do
        if grep -qF "\"file\": \"$root/$f\"" build/compile_commands.json; then
            sources+=("$f")
            patterns+=("^$(printf '%s' "$root/$f" | sed 's/[][\\.*^$+?(){}|]/\\&/g')\$")
        else
            skipped+=("$f")
        fi
    done
    [ ${#sources[@]} -gt 0 ] || { echo "clang-tidy: no source in build/compile_commands.json" >&2; return 1; }
    # The tests' precompiled header is GCC's, which clang cannot read; without it each file is checked as written,
    # so one that leans on the precompiled header for an include it lacks fails here too.
    local db
    db=$(mktemp -d)
    python3 - build/compile_commands.json "$db/compile_commands.json" <<'EOF' || { rm -rf "$db"; return 1; }
import json, shlex, sys

entries = json.load(open(sys.argv[1]))
for entry in entries:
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
json.dump(entries, open(sys.argv[2], "w"), indent=1)
EOF
    local jobs
    jobs=$(nproc)
    echo "clang-tidy: ${#sources[@]} files, $jobs at a time${skipped[*]:+ (not built on this system: ${skipped[*]})}"
    local log status=0
    log=$(mktemp)
    if command -v run-clang-tidy >/dev/null; then
        run-clang-tidy -quiet -p "$db" -j "$jobs" "${patterns[@]}" >"$log" 2>&1 || status=$?
    else
        printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 1 clang-tidy -quiet -p "$db" >"$log" 2>&1 || status=$?
    fi
    # Only the findings: not the command lines nor the count of warnings left out from outside the project.
    sed 's/\x1b\[[0-9;]*m//g' "$log" |
        grep -vE '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$)' || true
    if [ "$status" -ne 0 ]; then
        echo "clang-tidy findings (a header's once, however many files include it):"
        sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sort -u |
            sed "s|^$root/|  |"
    fi
    rm -rf "$log" "$db"
    return "$status"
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
