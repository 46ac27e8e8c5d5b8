# Orvantic: what install.sh and uninstall.sh share — the language, the messages, failures with their codes, the
# confirmation and the reading of the settings file. Sourced by both (never run on its own) after they set
# SCRIPT_VERSION, RUN_TR, RUN_TR_START and RUN_EN (the run named in an unexpected error) and, for a failure summary
# file, FAILURE_FILE.
#
# Written for the bash that macOS ships (3.2): no associative arrays, no ${x,,}, no mapfile.
# shellcheck shell=bash
umask 022
# shellcheck disable=SC2034 # COMPOSE_FILE is used by install.sh and uninstall.sh, which source this file
COMPOSE_FILE="deploy/docker/compose.yaml"
ENV_FILE="deploy/docker/.env"
INSTALL_DIR=""

# ---- Language and output ------------------------------------------------------------------------------------------

UI_LANG="${ORVANTIC_LANG:-}"
if [ -z "$UI_LANG" ]; then
    case "${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}" in tr* | TR*) UI_LANG="tr" ;; *) UI_LANG="en" ;; esac
fi
[ "$UI_LANG" = tr ] || UI_LANG=en

BOLD="" DIM="" RED="" RESET=""
if [ -t 1 ] && [ -z "${NO_COLOR:-}" ]; then
    BOLD=$'\033[1m' DIM=$'\033[2m' RED=$'\033[31m' RESET=$'\033[0m'
fi

# t TR EN: sets T to the text of the run's language (a variable rather than output: no subshell per message).
t() { if [ "$UI_LANG" = tr ]; then T=$1; else T=$2; fi; }
say() { t "$1" "$2"; printf '%s\n' "$T"; }
step() { t "$2" "$3"; printf '%s==> [%s] %s%s\n' "$BOLD" "$1" "$T" "$RESET"; }
detail() { printf '%s    %s%s\n' "$DIM" "$1" "$RESET"; }
note() { t "$1" "$2"; detail "$T"; }

# ---- Failures -----------------------------------------------------------------------------------------------------

# Writes a short failure summary next to the installation when the script names a FAILURE_FILE, unless
# ORVANTIC_REPORT=off. No secrets go into it.
write_failure_summary() {
    [ -n "${FAILURE_FILE:-}" ] && [ "${ORVANTIC_REPORT:-}" != off ] && [ -n "$INSTALL_DIR" ] || return 0
    {
        printf 'Orvantic %s %s\n' "${0##*/}" "$SCRIPT_VERSION"
        printf 'code: %s\nmessage: %s\nfix: %s\n' "$1" "$2" "$3"
        printf 'system: %s\n' "$(uname -srm 2>/dev/null || echo unknown)"
    } >"$FAILURE_FILE" 2>/dev/null || true
}

# fail LINE MESSAGE_TR MESSAGE_EN FIX_TR FIX_EN: reports a failure with its fix and code, then stops.
fail() {
    local code="OV-${SCRIPT_VERSION}-L$1" message fix
    trap - ERR
    t "$2" "$3" && message=$T
    t "$4" "$5" && fix=$T
    t "HATA: " "ERROR: " && printf '%s%s%s%s\n' "$RED" "$T" "$message" "$RESET" >&2
    t "Çözüm: " "Fix: " && printf '%s%s\n' "$T" "$fix" >&2
    t "Kod: " "Code: " && printf '%s%s\n' "$T" "$code" >&2
    write_failure_summary "$code" "$message" "$fix"
    exit 1
}

on_unexpected_error() {
    local status=$1 line=$2 command=$3
    # Inside a command substitution or subshell: let the command that started it report the failure, once.
    [ "$BASH_SUBSHELL" -eq 0 ] || exit "$status"
    fail "$line" \
        "Beklenmeyen bir hata $RUN_TR durdurdu ($command, durum $status)." \
        "An unexpected error stopped the $RUN_EN ($command, status $status)." \
        "$RUN_TR_START yeniden çalıştırın; hata sürerse kayıt dosyasını destek ekibine gönderin." \
        "Run the $RUN_EN again; if it fails again, send the log file to support."
}
trap 'on_unexpected_error $? $LINENO "$BASH_COMMAND"' ERR

# confirm_or_stop LINE: without --yes (ASSUME_YES=0) the user confirms on a terminal; with no terminal to ask on,
# nothing changes.
confirm_or_stop() {
    [ "$ASSUME_YES" = 0 ] || return 0
    if [ ! -t 0 ]; then
        fail "$1" "Onay verilmedi." "No confirmation was given." \
            "Soru sorulamadığında --yes ekleyin." "Add --yes when no question can be asked."
    fi
    t "Devam edilsin mi? [e/H] " "Go on? [y/N] " && printf '%s' "$T"
    read -r answer || answer=""
    case "$answer" in y | Y | yes | e | E | evet) ;; *) say "Vazgeçildi." "Cancelled."; exit 1 ;; esac
}

# ---- The settings file --------------------------------------------------------------------------------------------

# each_env_line FUNCTION: calls FUNCTION with every line of the settings file, its trailing carriage return taken
# off; nothing when there is no readable file. The file is read, never sourced: its lines are data, not commands.
each_env_line() {
    local line
    [ -r "$ENV_FILE" ] || return 0
    while IFS= read -r line || [ -n "$line" ]; do
        "$1" "${line%$'\r'}"
    done <"$ENV_FILE"
}

# env_get KEY: prints the value of KEY in the settings file (the last line wins), or nothing.
env_get() {
    ENV_KEY=$1 ENV_VALUE=""
    each_env_line env_get_line
    printf '%s' "$ENV_VALUE"
}
env_get_line() {
    case "$1" in "$ENV_KEY="*) ENV_VALUE=${1#*=} ;; esac
}
