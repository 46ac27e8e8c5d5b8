# Orvantic: what install.sh and uninstall.sh share — the language, the messages, failures with their codes, the
# confirmation, the installation folder and its checks, safe writes, the reading of the settings file and of the
# manifest, and the Compose project's owner. Sourced by both (never run on its own) after they set SCRIPT_DIR (the
# folder of the running script), SCRIPT_VERSION, RUN_TR, RUN_TR_START and RUN_EN (the run named in an unexpected
# error) and, for a failure summary file, FAILURE_FILE.
#
# Written for the bash that macOS ships (3.2): no associative arrays, no ${x,,}, no mapfile.
# shellcheck shell=bash
umask 022

# Commands are looked up only in absolute folders: an empty or relative entry of PATH would find them in whatever
# folder the script runs in.
clean_search_path() {
    local rest="${PATH:-}:" entry kept=""
    while [ -n "$rest" ]; do
        entry=${rest%%:*}
        rest=${rest#*:}
        case "$entry" in /*) kept="$kept${kept:+:}$entry" ;; esac
    done
    PATH=${kept:-/usr/bin:/bin:/usr/sbin:/sbin}
    export PATH
    hash -r
}
clean_search_path

# shellcheck disable=SC2034 # COMPOSE_FILE is used by install.sh and uninstall.sh, which source this file
COMPOSE_FILE="deploy/docker/compose.yaml"
ENV_FILE="deploy/docker/.env"
MANIFEST_FILE="orvantic-manifest.txt"
INSTALL_DIR=""

# The settings install.sh writes into the settings file. Compose prefers the environment to that file when it fills in
# the compose file, so the scripts take these out of their environment before they run docker.
readonly MANAGED_KEYS="ORVANTIC_SECRET_KEY ORVANTIC_DB_PASSWORD ORVANTIC_IMAGE ORVANTIC_VERSION ORVANTIC_PORT \
ORVANTIC_GRPC_PORT ORVANTIC_RUNNERS ORVANTIC_DEMO ORVANTIC_TOWER ORVANTIC_TOWER_PORT ORVANTIC_UPDATER ORVANTIC_LANG \
ORVANTIC_ADMIN_EMAIL ORVANTIC_COMPOSE_PROJECT ORVANTIC_SETUP_CODE"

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
step() { t "$3" "$4"; printf '%s==> [%s/%s] %s%s\n' "$BOLD" "$1" "$2" "$T" "$RESET"; }
detail() { printf '%s    %s%s\n' "$DIM" "$1" "$RESET"; }
note() { t "$1" "$2"; detail "$T"; }

# ---- Writing files ------------------------------------------------------------------------------------------------

# put_file PATH MODE TEXT: PATH (relative to the installation folder) holds exactly TEXT with the permissions MODE.
# The text goes into a new file made in the same folder (mktemp creates it exclusively, readable by the user only),
# which then replaces PATH in one rename. A link at PATH is removed, never written through; a folder at PATH fails.
put_file() {
    local target=$1 mode=$2 text=$3 dir name temp
    case "$target" in */*) dir=${target%/*} ;; *) dir=. ;; esac
    name=${target##*/}
    if [ -d "$target" ] && [ ! -L "$target" ]; then return 1; fi
    temp=$(mktemp "$dir/.$name.XXXXXX") || return 1
    if ! { printf '%s' "$text" >"$temp" && { [ "$mode" = 600 ] || chmod "$mode" "$temp"; }; }; then
        rm -f -- "$temp"
        return 1
    fi
    if [ -L "$target" ]; then rm -f -- "$target"; fi
    if [ -d "$target" ] || ! mv -f -- "$temp" "$target"; then
        rm -f -- "$temp"
        return 1
    fi
}

# write_file LINE PATH MODE TEXT: put_file, and a failure with its fix when the file cannot be written.
write_file() {
    put_file "$2" "$3" "$4" && return 0
    fail "$1" "$INSTALL_DIR/$2 yazılamadı." "$INSTALL_DIR/$2 could not be written." \
        "Bunun bir klasör olmadığından ve kurulum klasörüne yazılabildiğinden emin olun, sonra yeniden deneyin." \
        "Make sure it is not a folder and that the installation folder is writable, then try again."
}

# ---- Failures -----------------------------------------------------------------------------------------------------

# Writes a short failure summary into the installation folder when the script names a FAILURE_FILE, unless
# ORVANTIC_REPORT=off. No secrets go into it.
write_failure_summary() {
    [ -n "${FAILURE_FILE:-}" ] && [ "${ORVANTIC_REPORT:-}" != off ] && [ -n "$INSTALL_DIR" ] || return 0
    local summary
    summary=$(
        printf 'Orvantic %s %s\n' "${0##*/}" "$SCRIPT_VERSION"
        printf 'code: %s\nmessage: %s\nfix: %s\n' "$1" "$2" "$3"
        printf 'system: %s\n' "$(uname -srm 2>/dev/null || echo unknown)"
    )
    put_file "$FAILURE_FILE" 644 "$summary"$'\n' 2>/dev/null || true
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
        "Beklenmeyen bir hata $RUN_TR durdurdu ($command, çıkış kodu $status)." \
        "An unexpected error stopped the $RUN_EN ($command, status $status)." \
        "$RUN_TR_START yeniden çalıştırın; hata sürerse günlük dosyasını destek ekibine gönderin." \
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

# ---- The installation folder --------------------------------------------------------------------------------------

# real_dir DIR: sets REAL_DIR to the path of DIR with every link resolved; fails (status 1) when DIR cannot be
# entered. The final "." keeps line breaks at the end of the path, which $(…) would otherwise drop.
real_dir() {
    REAL_DIR=$(CDPATH="" cd -P -- "$1" 2>/dev/null && pwd -P && echo .) || return 1
    REAL_DIR=${REAL_DIR%$'\n.'}
}

# enter_install_dir LINE: the installation folder is the one the installer names in ORVANTIC_INSTALL_DIR (it must
# hold this very script, not a link to it), or else the folder of this script. Changes into it; INSTALL_DIR is its
# real path.
enter_install_dir() {
    local dir=$SCRIPT_DIR given=${ORVANTIC_INSTALL_DIR:-}
    if [ -n "$given" ]; then
        case "$given" in
        /*) [ "$given/$SCRIPT_NAME" -ef "$SCRIPT_DIR/$SCRIPT_NAME" ] && [ ! -L "$given/$SCRIPT_NAME" ] || given="" ;;
        *) given="" ;;
        esac
        if [ -z "$given" ]; then
            fail "$1" "ORVANTIC_INSTALL_DIR bu betiğin klasörünü göstermiyor: $ORVANTIC_INSTALL_DIR" \
                "ORVANTIC_INSTALL_DIR does not name the folder of this script: $ORVANTIC_INSTALL_DIR" \
                "ORVANTIC_INSTALL_DIR değişkenini betiği içeren klasöre ayarlayın ya da betiği bu değişken olmadan çalıştırın." \
                "Set ORVANTIC_INSTALL_DIR to the folder that holds the script, or run the script without it."
        fi
        dir=$given
    fi
    real_dir "$dir"
    CDPATH="" cd -P -- "$REAL_DIR" || return 1
    INSTALL_DIR=$REAL_DIR
}

# check_own_folders LINE: deploy, deploy/docker and deploy/docker/secrets, where they exist, are real folders inside
# the installation folder, not links to somewhere else. Both scripts check this before they write, delete or stop
# anything, so nothing of another folder is changed through them.
check_own_folders() {
    local folder inside=${INSTALL_DIR%/}/ outside
    for folder in deploy deploy/docker deploy/docker/secrets; do
        outside=0
        if [ -L "$folder" ]; then
            outside=1
        elif [ -d "$folder" ]; then
            if real_dir "$folder"; then
                case "$REAL_DIR" in "$inside"*) ;; *) outside=1 ;; esac
            else
                outside=1
            fi
        fi
        if [ "$outside" = 1 ]; then
            fail "$1" "$INSTALL_DIR/$folder sembolik bir bağlantı ya da kurulum klasörünün dışına çıkıyor." \
                "$INSTALL_DIR/$folder is a symbolic link or leads outside the installation folder." \
                "Bu bağlantıyı kaldırın, kurulum dosyalarını yeniden kopyalayın (Güncelle) ve yeniden deneyin." \
                "Remove that link, copy the installation files again (Update) and try again."
        fi
    done
}

# forget_managed_environment: after the script has read what it needs from its environment, the settings of the
# settings file (and the administrator password) leave it, so Compose sees only the settings file.
forget_managed_environment() {
    local key
    for key in $MANAGED_KEYS ORVANTIC_ADMIN_PASSWORD; do unset "$key"; done
}

# is_own_file PATH: PATH is a regular file and not a link. Files the scripts read are read only then.
is_own_file() { [ -f "$1" ] && [ ! -L "$1" ]; }

# ---- The settings file --------------------------------------------------------------------------------------------

# each_env_line FUNCTION: calls FUNCTION with every line of the settings file, its trailing carriage return taken
# off; nothing when there is no settings file of our own (a link is not read). The file is read, never sourced: its
# lines are data, not commands.
each_env_line() {
    local line
    is_own_file "$ENV_FILE" || return 0
    while IFS= read -r line || [ -n "$line" ]; do
        "$1" "${line%$'\r'}"
    done < <(head -c 1048576 -- "$ENV_FILE")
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

# ---- The manifest -------------------------------------------------------------------------------------------------

# The manifest lists what belongs to the installation, one path a line relative to the installation folder (folders
# end with "/"; lines starting with "#" are comments). The installer writes it after copying the files, install.sh
# adds what it creates, and a purge deletes only what it lists and what is named below.
# shellcheck disable=SC2034 # MANIFEST_HEADER is used by install.sh
readonly MANIFEST_HEADER="# Orvantic: the files and folders of this installation; a purge deletes only these."
# The files and folders every installation has, listed or not: the installation files (older installations have no
# manifest) and what install.sh makes.
# shellcheck disable=SC2034 # KNOWN_ENTRIES is used by uninstall.sh
readonly KNOWN_ENTRIES="install.sh uninstall.sh VERSION LICENSE.md lib/ lib/common.sh lib/requirements.sh deploy/ deploy/docker/ \
deploy/docker/compose.yaml deploy/docker/.env deploy/docker/.env.new deploy/docker/secrets/ \
deploy/docker/secrets/admin_password orvantic-install-info.txt orvantic-install-info.txt.new \
orvantic-install-failure.txt orvantic-manifest.txt"

# each_manifest_line FUNCTION: calls FUNCTION with every line of the manifest as it is; nothing when there is no
# manifest of our own (a link is not read).
each_manifest_line() {
    local line
    is_own_file "$MANIFEST_FILE" || return 0
    while IFS= read -r line || [ -n "$line" ]; do
        "$1" "$line"
    done < <(head -c 1048576 -- "$MANIFEST_FILE")
}

# ---- The Compose project ------------------------------------------------------------------------------------------

# shellcheck disable=SC2034 # OWN_CONTAINERS is read by install.sh and uninstall.sh
# project_owner NAME: sets OTHER_DIR to the folder of another installation whose containers belong to the Compose
# project NAME (its installation folder when its compose file lies in deploy/docker), or to nothing when every
# container of NAME belongs to this installation (a container without a working folder is nobody's);
# OWN_CONTAINERS is 1 when at least one does. Fails (status 1) when docker cannot answer.
project_owner() {
    local listed own="$INSTALL_DIR/deploy/docker" rest line
    OTHER_DIR="" OWN_CONTAINERS=0
    listed=$(docker ps -a --filter "label=com.docker.compose.project=$1" \
        --format '{{.Label "com.docker.compose.project.working_dir"}}' 2>/dev/null) || return 1
    # One folder a line; a folder of this installation may itself hold line breaks, so it is matched as a whole.
    rest="$listed"$'\n'
    while [ "$rest" != "" ] && [ "$rest" != $'\n' ]; do
        case "$rest" in
        "$own"$'\n'*)
            OWN_CONTAINERS=1
            rest=${rest:${#own}+1}
            ;;
        $'\n'*) rest=${rest:1} ;;
        *)
            line=${rest%%$'\n'*}
            # The same folder written another way (through a link) is still this installation's.
            if real_dir "$line" && [ "$REAL_DIR" = "$own" ]; then
                OWN_CONTAINERS=1
                rest=${rest:${#line}+1}
                continue
            fi
            case "$line" in */deploy/docker) line=${line%/deploy/docker} ;; esac
            OTHER_DIR=$line
            return 0
            ;;
        esac
    done
}

# fail_project_taken LINE NAME FIX_TR FIX_EN: the project NAME is used by the installation in OTHER_DIR.
fail_project_taken() {
    fail "$1" "$2 Compose projesi başka bir kuruluma ait: $OTHER_DIR" \
        "The Compose project $2 belongs to another installation: $OTHER_DIR" "$3" "$4"
}

# is_project NAME: a valid Compose project name.
is_project() { case "$1" in '' | [!a-z0-9]* | *[!a-z0-9_-]*) return 1 ;; esac; [ "${#1}" -le 63 ]; }

# derived_project: sets DERIVED to a Compose project name made from the installation folder's name: lower-case ASCII
# letters, digits, "_" and "-" (every other character becomes "-"), starting with a letter or digit, short enough to
# take a "-NNN" suffix; "orvantic" when nothing is left.
readonly UPPER_LETTERS="ABCDEFGHIJKLMNOPQRSTUVWXYZ" LOWER_LETTERS="abcdefghijklmnopqrstuvwxyz"
derived_project() {
    local name=${INSTALL_DIR##*/} c before i=0
    DERIVED=""
    while [ "$i" -lt "${#name}" ]; do
        c=${name:i:1}
        i=$((i + 1))
        case "$c" in
        [abcdefghijklmnopqrstuvwxyz0123456789_-]) ;;
        [ABCDEFGHIJKLMNOPQRSTUVWXYZ])
            before=${UPPER_LETTERS%%"$c"*}
            c=${LOWER_LETTERS:${#before}:1}
            ;;
        *) c=- ;;
        esac
        # Leading characters other than a letter or a digit are dropped.
        case "$DERIVED$c" in [_-]) continue ;; esac
        DERIVED="$DERIVED$c"
        [ "${#DERIVED}" -lt 59 ] || break
    done
    [ -n "$DERIVED" ] || DERIVED=orvantic
}
