#!/usr/bin/env bash
# Orvantic: install, update or repair the product under Docker Compose.
#
#   bash install.sh docker [--yes] [--port N] [--grpc-port N] [--runners N] [--with-demo|--no-demo]
#                          [--tower on|off] [--tower-port N] [--updater on|off] [--admin-email ADDRESS]
#                          [--version VERSION] [--image IMAGE]
#
# It installs into the folder that holds it (or ORVANTIC_INSTALL_DIR, which must be that folder). A folder that
# already holds an installation keeps its settings and secrets: only the flags given on the command line and the
# version change.
#
# Environment:
#   ORVANTIC_LANG             tr or en: the language of the messages and of the product's first start
#   ORVANTIC_ADMIN_PASSWORD   password of the first administrator (with --admin-email); never pass it as a flag
#   ORVANTIC_COMPOSE_PROJECT  Docker Compose project name of a new installation (default: made from the folder's
#                             name, with a number added when another installation uses it)
#   ORVANTIC_INSTALL_DIR      the installation folder, links resolved (set by the installer)
#   ORVANTIC_WAIT_SECONDS     how long to wait for the web interface to become healthy (default: 180)
#   ORVANTIC_REPORT           "off": no failure summary file is written
#   NO_COLOR                  set: plain output without colours
#
# Written for the bash that macOS ships (3.2): no associative arrays, no ${x,,}, no mapfile.
set -Eeuo pipefail

readonly SCRIPT_VERSION="1.3.0" RUN_TR="kurulumu" RUN_TR_START="Kurulumu" RUN_EN="installation"
SCRIPT_NAME=${BASH_SOURCE[0]##*/} SCRIPT_DIR=.
case "${BASH_SOURCE[0]}" in */*) SCRIPT_DIR=${BASH_SOURCE[0]%/*}/ ;; esac
# The script's folder with links resolved; the final "." keeps line breaks at the end of its name, which $(…) drops.
SCRIPT_DIR=$(CDPATH="" cd -P -- "$SCRIPT_DIR" && pwd -P && echo .) || SCRIPT_DIR=""
SCRIPT_DIR=${SCRIPT_DIR%$'\n.'}
# shellcheck source=SCRIPTDIR/lib/common.sh # The shared helpers (and the umask), from lib/ beside this script: never from the current folder or PATH.
if [ -z "$SCRIPT_DIR" ] || ! . "$SCRIPT_DIR/lib/common.sh"; then printf 'ERROR: %s could not be read.\nFix: Copy the installation files again.\nCode: OV-%s-L%s\n' "$SCRIPT_DIR/lib/common.sh" "$SCRIPT_VERSION" "$LINENO" >&2; exit 1; fi
# shellcheck source=SCRIPTDIR/lib/requirements.sh # What the product needs (COMPOSE_MINIMUM), named once for this script and the installer's checks.
. "$SCRIPT_DIR/lib/requirements.sh" || { printf 'ERROR: %s could not be read.\nFix: Copy the installation files again.\nCode: OV-%s-L%s\n' "$SCRIPT_DIR/lib/requirements.sh" "$SCRIPT_VERSION" "$LINENO" >&2; exit 1; }

readonly DEFAULT_REPOSITORY="orvantic/orvantic"
readonly SETUP_CODE_ALPHABET="ABCDEFGHJKMNPQRSTUVWXYZ23456789"

SECRETS_DIR="deploy/docker/secrets"
ADMIN_PASSWORD_FILE="deploy/docker/secrets/admin_password"
INFO_FILE="orvantic-install-info.txt"
FAILURE_FILE="orvantic-install-failure.txt"

# ---- Values -------------------------------------------------------------------------------------------------------

is_port() { case "$1" in '' | *[!0-9]*) return 1 ;; esac; [ "${#1}" -le 5 ] && [ "$((10#$1))" -ge 1 ] && [ "$((10#$1))" -le 65535 ]; }
is_count() { case "$1" in '' | *[!0-9]*) return 1 ;; esac; [ "${#1}" -le 2 ] && [ "$((10#$1))" -ge 1 ] && [ "$((10#$1))" -le 64 ]; }
is_switch() { [ "$1" = on ] || [ "$1" = off ]; }
# A Docker tag: letters, digits, "_", "." and "-", not starting with "." or "-", at most 128 characters.
is_version() { case "$1" in '' | [.-]* | *[!A-Za-z0-9_.-]*) return 1 ;; esac; [ "${#1}" -le 128 ]; }
# An image reference: nothing that a shell, Compose's variable syntax or the .env file would read differently.
is_image() { case "$1" in '' | [!a-z0-9]* | *[!A-Za-z0-9._/:@-]*) return 1 ;; esac; [ "${#1}" -le 255 ]; }
is_email() {
    case "$1" in *[[:space:]\"\'\`\$\\#]* | *@*@* | @* | *@) return 1 ;; *@*.*) ;; *) return 1 ;; esac
    local domain=${1#*@}
    case "$domain" in .* | *. | *..*) return 1 ;; esac
    [ "${#1}" -le 254 ]
}

# random_hex BYTES: that many random bytes from the kernel, as lower-case hexadecimal.
random_hex() { od -An -tx1 -N"$1" /dev/urandom | tr -d ' \n'; }

# A setup code: three groups of four characters from a 31-character alphabet without look-alikes (no I, L, O, 0, 1).
# Bytes of 248 and above are dropped so every character is equally likely (248 = 8 × 31).
setup_code() {
    local code="" byte
    while [ "${#code}" -lt 12 ]; do
        for byte in $(od -An -tu1 -N32 /dev/urandom); do
            [ "$byte" -lt 248 ] || continue
            code="$code${SETUP_CODE_ALPHABET:$((byte % 31)):1}"
            [ "${#code}" -lt 12 ] || break
        done
    done
    printf '%s-%s-%s' "${code:0:4}" "${code:4:4}" "${code:8:4}"
}

# Reads the existing settings file, if any (a link is not read): each key this script manages (MANAGED_KEYS, in
# lib/common.sh) becomes OLD_<key> (the last line wins); every other line (the user's own settings and comments) is
# kept in FOREIGN_LINES, to be written back unchanged. The file is read, never sourced: its lines are data, not
# commands.
readonly SETTINGS_HEADER="# Orvantic settings, written by install.sh"
is_managed_key() {
    case "$1" in '' | *[!A-Z0-9_]*) return 1 ;; esac
    case " $MANAGED_KEYS " in *" $1 "*) return 0 ;; esac
    return 1
}
load_settings() {
    local key_name
    for key_name in $MANAGED_KEYS; do printf -v "OLD_$key_name" '%s' ''; done
    FOREIGN_LINES=""
    each_env_line load_setting
}
load_setting() {
    local line=$1 key
    case "$line" in '' | "$SETTINGS_HEADER"*) return 0 ;; esac
    key=${line%%=*}
    if [ "$key" != "$line" ] && is_managed_key "$key"; then
        printf -v "OLD_$key" '%s' "${line#*=}"
    else
        FOREIGN_LINES="$FOREIGN_LINES$line"$'\n'
    fi
}

# ---- Arguments ----------------------------------------------------------------------------------------------------

TARGET="" ASSUME_YES=0
OPT_PORT="" OPT_GRPC_PORT="" OPT_RUNNERS="" OPT_DEMO="" OPT_TOWER="" OPT_TOWER_PORT="" OPT_UPDATER=""
OPT_ADMIN_EMAIL="" OPT_VERSION="" OPT_IMAGE=""

# need_value FLAG COUNT: the flag must be followed by a value.
need_value() {
    [ "$2" -ge 2 ] && return 0
    fail "$3" "$1 bir değer bekliyor." "$1 needs a value." \
        "Komutu '$1 <değer>' biçiminde yazın." "Write the command as '$1 <value>'."
}

while [ $# -gt 0 ]; do
    case "$1" in
    docker) TARGET=docker; shift ;;
    --yes) ASSUME_YES=1; shift ;;
    --port) need_value "$1" $# $LINENO; OPT_PORT="$2"; shift 2 ;;
    --grpc-port) need_value "$1" $# $LINENO; OPT_GRPC_PORT="$2"; shift 2 ;;
    --runners) need_value "$1" $# $LINENO; OPT_RUNNERS="$2"; shift 2 ;;
    --with-demo) OPT_DEMO=on; shift ;;
    --no-demo) OPT_DEMO=off; shift ;;
    --tower) need_value "$1" $# $LINENO; OPT_TOWER="$2"; shift 2 ;;
    --tower-port) need_value "$1" $# $LINENO; OPT_TOWER_PORT="$2"; shift 2 ;;
    --updater) need_value "$1" $# $LINENO; OPT_UPDATER="$2"; shift 2 ;;
    --admin-email) need_value "$1" $# $LINENO; OPT_ADMIN_EMAIL="$2"; shift 2 ;;
    --version) need_value "$1" $# $LINENO; OPT_VERSION="$2"; shift 2 ;;
    --image) need_value "$1" $# $LINENO; OPT_IMAGE="$2"; shift 2 ;;
    *)
        fail $LINENO "Bilinmeyen seçenek: $1" "Unknown option: $1" \
            "Seçenekleri betiğin başındaki açıklamada bulabilirsiniz." \
            "The options are listed at the top of the script."
        ;;
    esac
done

if [ "$TARGET" != docker ]; then
    fail $LINENO "Kurulum hedefi verilmedi." "No installation target was given." \
        "Betiği 'bash install.sh docker' biçiminde çalıştırın." "Run the script as 'bash install.sh docker'."
fi
for pair in "--port:$OPT_PORT" "--grpc-port:$OPT_GRPC_PORT" "--tower-port:$OPT_TOWER_PORT"; do
    flag=${pair%%:*} value=${pair#*:}
    if [ -n "$value" ] && ! is_port "$value"; then
        fail $LINENO "$flag için geçerli bir port değil: $value" "Not a valid port for $flag: $value" \
            "1 ile 65535 arasında bir sayı verin." "Give a number from 1 to 65535."
    fi
done
if [ -n "$OPT_RUNNERS" ] && ! is_count "$OPT_RUNNERS"; then
    fail $LINENO "Runner sayısı 1 ile 64 arasında olmalı: $OPT_RUNNERS" "Runners must be between 1 and 64: $OPT_RUNNERS" \
        "--runners için 1 ile 64 arasında bir sayı verin." "Give --runners a number from 1 to 64."
fi
for pair in "--tower:$OPT_TOWER" "--updater:$OPT_UPDATER"; do
    flag=${pair%%:*} value=${pair#*:}
    if [ -n "$value" ] && ! is_switch "$value"; then
        fail $LINENO "$flag yalnızca on ya da off alır: $value" "$flag takes only on or off: $value" \
            "'$flag on' ya da '$flag off' yazın." "Write '$flag on' or '$flag off'."
    fi
done
if [ -n "$OPT_ADMIN_EMAIL" ] && ! is_email "$OPT_ADMIN_EMAIL"; then
    fail $LINENO "Geçersiz e-posta adresi: $OPT_ADMIN_EMAIL" "Not a valid e-mail address: $OPT_ADMIN_EMAIL" \
        "ad@example.com biçiminde, boşluk ve tırnak içermeyen bir adres verin." \
        "Give an address like name@example.com, without spaces or quotes."
fi
if [ -n "$OPT_VERSION" ] && ! is_version "$OPT_VERSION"; then
    fail $LINENO "Geçersiz sürüm: $OPT_VERSION" "Not a valid version: $OPT_VERSION" \
        "1.3.0 gibi bir sürüm verin (harf, rakam, '.', '_' ve '-')." \
        "Give a version such as 1.3.0 (letters, digits, '.', '_' and '-')."
fi
if [ -n "$OPT_IMAGE" ] && ! is_image "$OPT_IMAGE"; then
    fail $LINENO "Geçersiz görüntü adı: $OPT_IMAGE" "Not a valid image name: $OPT_IMAGE" \
        "orvantic/orvantic:1.3.0 gibi bir görüntü adı verin." "Give an image name such as orvantic/orvantic:1.3.0."
fi

# ---- The installation folder --------------------------------------------------------------------------------------

enter_install_dir $LINENO
check_own_folders $LINENO

if [ ! -r "$COMPOSE_FILE" ]; then
    fail $LINENO "$INSTALL_DIR/$COMPOSE_FILE bulunamadı." "$INSTALL_DIR/$COMPOSE_FILE was not found." \
        "Kurulum dosyalarını yeniden kopyalayın (Güncelle)." "Copy the installation files again (Update)."
fi

# What the environment gives is read now; then the settings leave it, so Compose sees only the settings file.
ENV_PROJECT="${ORVANTIC_COMPOSE_PROJECT:-}"
ENV_ADMIN_PASSWORD="${ORVANTIC_ADMIN_PASSWORD:-}"
forget_managed_environment

load_settings
EXISTING=0
[ -n "$OLD_ORVANTIC_SECRET_KEY" ] && EXISTING=1

FOLDER_VERSION=""
if is_own_file VERSION; then
    FOLDER_VERSION=$(head -c 256 VERSION | tr -d ' \t\r\n')
fi
[ -n "$FOLDER_VERSION" ] || FOLDER_VERSION="$SCRIPT_VERSION"

if [ "$EXISTING" = 1 ]; then
    say "Orvantic $INSTALL_DIR klasöründe güncelleniyor; ayarlar ve anahtarlar korunuyor." \
        "Updating Orvantic in $INSTALL_DIR; its settings and keys are kept."
else
    say "Orvantic $INSTALL_DIR klasörüne kuruluyor." "Installing Orvantic into $INSTALL_DIR."
fi

confirm_or_stop $LINENO

# ---- [1] Docker ---------------------------------------------------------------------------------------------------

step 1 6 "Docker denetleniyor" "Checking Docker"
if ! command -v docker >/dev/null 2>&1; then
    fail $LINENO "docker komutu bulunamadı." "The docker command was not found." \
        "Docker Desktop'u kurun ve açın, sonra yeniden deneyin." "Install and start Docker Desktop, then try again."
fi
if ! server_version=$(docker info --format '{{.ServerVersion}}' 2>&1); then
    detail "$server_version"
    fail $LINENO "Docker çalışmıyor." "Docker is not running." \
        "Docker Desktop'u açın, motorun başlamasını bekleyin ve yeniden deneyin." \
        "Start Docker Desktop, wait until its engine runs and try again."
fi
detail "Docker $server_version"

if ! compose_version=$(docker compose version --short 2>&1); then
    detail "${compose_version%%$'\n'*}" # a client without Compose prints its whole usage: its first line says why
    fail $LINENO "Docker Compose bulunamadı." "Docker Compose was not found." \
        "Docker Desktop'u güncelleyin; Compose onunla birlikte gelir." \
        "Update Docker Desktop; Compose comes with it."
fi
compose_version=${compose_version#v}
compose_major=${compose_version%%.*}
compose_minor=${compose_version#*.}
compose_minor=${compose_minor%%.*}
case "$compose_major$compose_minor" in '' | *[!0-9]*) compose_major=0 compose_minor=0 ;; esac
minimum_major=${COMPOSE_MINIMUM%%.*}
minimum_minor=${COMPOSE_MINIMUM#*.}
minimum_minor=${minimum_minor%%.*}
if [ "$compose_major" -lt "$minimum_major" ] ||
    { [ "$compose_major" -eq "$minimum_major" ] && [ "$compose_minor" -lt "$minimum_minor" ]; }; then
    fail $LINENO "Docker Compose $compose_version çok eski; $COMPOSE_MINIMUM ya da daha yenisi gerekiyor." \
        "Docker Compose $compose_version is too old; $COMPOSE_MINIMUM or later is needed." \
        "Docker Desktop'u güncelleyin." "Update Docker Desktop."
fi
detail "Docker Compose $compose_version"

# ---- [2] Settings -------------------------------------------------------------------------------------------------

step 2 6 "Ayarlar hazırlanıyor" "Preparing the settings"

# Start from the existing settings (or the defaults), then apply what the command line gives.
SECRET_KEY="$OLD_ORVANTIC_SECRET_KEY"
DB_PASSWORD="$OLD_ORVANTIC_DB_PASSWORD"
SETUP_CODE="$OLD_ORVANTIC_SETUP_CODE"
PORT="${OLD_ORVANTIC_PORT:-8470}"
GRPC_PORT="${OLD_ORVANTIC_GRPC_PORT:-8471}"
RUNNERS="${OLD_ORVANTIC_RUNNERS:-2}"
DEMO="${OLD_ORVANTIC_DEMO:-on}"
TOWER="${OLD_ORVANTIC_TOWER:-off}"
TOWER_PORT="${OLD_ORVANTIC_TOWER_PORT:-4318}"
UPDATER="${OLD_ORVANTIC_UPDATER:-off}"
PRODUCT_LANG="${OLD_ORVANTIC_LANG:-$UI_LANG}"
ADMIN_EMAIL="$OLD_ORVANTIC_ADMIN_EMAIL"
PROJECT="$OLD_ORVANTIC_COMPOSE_PROJECT"
PREVIOUS_IMAGE="$OLD_ORVANTIC_IMAGE"

# The Compose project: the one the settings file names, else the one given in the environment, else one made from
# the folder's name (see below).
PROJECT_FROM=settings
if [ -z "$PROJECT" ]; then
    PROJECT=$ENV_PROJECT PROJECT_FROM=environment
    [ -n "$PROJECT" ] || PROJECT_FROM=folder
elif [ -n "$ENV_PROJECT" ] && [ "$ENV_PROJECT" != "$PROJECT" ]; then
    note "Mevcut Compose projesi korunuyor: $PROJECT" "Keeping the existing Compose project: $PROJECT"
fi
if [ "$PROJECT_FROM" != folder ] && ! is_project "$PROJECT"; then
    fail $LINENO "Geçersiz Compose proje adı: $PROJECT" "Not a valid Compose project name: $PROJECT" \
        "Küçük harf, rakam, '_' ve '-' kullanın; ad harf ya da rakamla başlasın." \
        "Use lower-case letters, digits, '_' and '-', starting with a letter or digit."
fi

[ -n "$OPT_PORT" ] && PORT=$((10#$OPT_PORT))
[ -n "$OPT_GRPC_PORT" ] && GRPC_PORT=$((10#$OPT_GRPC_PORT))
[ -n "$OPT_RUNNERS" ] && RUNNERS=$((10#$OPT_RUNNERS))
[ -n "$OPT_DEMO" ] && DEMO="$OPT_DEMO"
[ -n "$OPT_TOWER" ] && TOWER="$OPT_TOWER"
[ -n "$OPT_TOWER_PORT" ] && TOWER_PORT=$((10#$OPT_TOWER_PORT))
[ -n "$OPT_UPDATER" ] && UPDATER="$OPT_UPDATER"

# Values that come from an existing settings file are checked like the flags.
bad_setting=""
is_port "$PORT" || bad_setting="ORVANTIC_PORT=$PORT"
is_port "$GRPC_PORT" || bad_setting="ORVANTIC_GRPC_PORT=$GRPC_PORT"
is_port "$TOWER_PORT" || bad_setting="ORVANTIC_TOWER_PORT=$TOWER_PORT"
is_count "$RUNNERS" || bad_setting="ORVANTIC_RUNNERS=$RUNNERS"
is_switch "$DEMO" || bad_setting="ORVANTIC_DEMO=$DEMO"
is_switch "$TOWER" || bad_setting="ORVANTIC_TOWER=$TOWER"
is_switch "$UPDATER" || bad_setting="ORVANTIC_UPDATER=$UPDATER"
case "$PRODUCT_LANG" in tr | en) ;; *) bad_setting="ORVANTIC_LANG=$PRODUCT_LANG" ;; esac
[ -z "$ADMIN_EMAIL" ] || is_email "$ADMIN_EMAIL" || bad_setting="ORVANTIC_ADMIN_EMAIL=$ADMIN_EMAIL"
if [ -n "$bad_setting" ]; then
    fail $LINENO "Ayarlar dosyasında geçersiz bir değer var: $bad_setting" \
        "The settings file holds an invalid value: $bad_setting" \
        "$INSTALL_DIR/$ENV_FILE dosyasında bu satırı düzeltin." "Correct that line in $INSTALL_DIR/$ENV_FILE."
fi

if [ "$PORT" = "$GRPC_PORT" ] || { [ "$TOWER" = on ] && { [ "$TOWER_PORT" = "$PORT" ] || [ "$TOWER_PORT" = "$GRPC_PORT" ]; }; }; then
    fail $LINENO "Portlar birbirinden farklı olmalı (web $PORT, runner $GRPC_PORT, Redad $TOWER_PORT)." \
        "The ports must differ (web $PORT, runner $GRPC_PORT, Redad $TOWER_PORT)." \
        "--port, --grpc-port ve --tower-port için farklı değerler verin." \
        "Give --port, --grpc-port and --tower-port different values."
fi

# One Compose project per installation: a project whose containers belong to another folder is never taken over.
# A name made from the folder's name gets the first free suffix (NAME, NAME-2, NAME-3 …); for a new installation a
# name whose volumes exist is not free either, so it never starts on another installation's data.
fail_docker_down() {
    fail "$1" "Docker çalışmıyor." "Docker is not running." \
        "Docker Desktop'u açın, motorun başlamasını bekleyin ve yeniden deneyin." \
        "Start Docker Desktop, wait until its engine runs and try again."
}
if [ "$PROJECT_FROM" = folder ]; then
    derived_project
    n=1
    while :; do
        PROJECT=$DERIVED
        [ "$n" = 1 ] || PROJECT="$DERIVED-$n"
        n=$((n + 1))
        project_owner "$PROJECT" || fail_docker_down $LINENO
        [ -z "$OTHER_DIR" ] || continue
        if [ "$OWN_CONTAINERS" = 1 ] || [ "$EXISTING" = 1 ]; then break; fi
        volumes=$(docker volume ls -q --filter "label=com.docker.compose.project=$PROJECT" 2>/dev/null) ||
            fail_docker_down $LINENO
        [ -n "$volumes" ] || break
    done
else
    project_owner "$PROJECT" || fail_docker_down $LINENO
    if [ -n "$OTHER_DIR" ] && [ "$PROJECT_FROM" = environment ]; then
        fail_project_taken $LINENO "$PROJECT" \
            "ORVANTIC_COMPOSE_PROJECT ile başka bir proje adı verin ya da önce $OTHER_DIR klasöründeki kurulumu kaldırın." \
            "Give another project name in ORVANTIC_COMPOSE_PROJECT, or remove the installation in $OTHER_DIR first."
    elif [ -n "$OTHER_DIR" ]; then
        fail_project_taken $LINENO "$PROJECT" \
            "$INSTALL_DIR/$ENV_FILE içindeki ORVANTIC_COMPOSE_PROJECT değerini başka bir adla değiştirin ya da önce $OTHER_DIR klasöründeki kurulumu kaldırın." \
            "Change ORVANTIC_COMPOSE_PROJECT in $INSTALL_DIR/$ENV_FILE to another name, or remove the installation in $OTHER_DIR first."
    fi
fi

# The image: --image as given (its tag is the version; without a tag the version is added), otherwise the
# repository of the existing installation or our own, tagged with --version or the version of these files.
VERSION_WANTED="${OPT_VERSION:-$FOLDER_VERSION}"
if [ -n "$OPT_IMAGE" ]; then
    IMAGE="$OPT_IMAGE"
    last_part=${IMAGE##*/}
    case "$last_part" in
    *@*) ;;
    *:*) VERSION_WANTED=${last_part##*:} ;;
    *) IMAGE="$IMAGE:$VERSION_WANTED" ;;
    esac
else
    repository="$DEFAULT_REPOSITORY"
    if [ -n "$PREVIOUS_IMAGE" ] && is_image "$PREVIOUS_IMAGE"; then
        repository=${PREVIOUS_IMAGE%@*}
        case "${repository##*/}" in *:*) repository=${repository%:*} ;; esac
    fi
    IMAGE="$repository:$VERSION_WANTED"
fi

# The first administrator: an e-mail address on the command line and the password in ORVANTIC_ADMIN_PASSWORD.
ADMIN_PASSWORD_GIVEN=0
if [ -n "$OPT_ADMIN_EMAIL" ]; then
    admin_password=$ENV_ADMIN_PASSWORD
    if [ "${#admin_password}" -lt 8 ]; then
        fail $LINENO "Yönetici parolası verilmedi ya da 8 karakterden kısa." \
            "The administrator password is missing or shorter than 8 characters." \
            "Parolayı ORVANTIC_ADMIN_PASSWORD ortam değişkeninde verin (en az 8 karakter)." \
            "Give the password in the ORVANTIC_ADMIN_PASSWORD environment variable (at least 8 characters)."
    fi
    ADMIN_EMAIL="$OPT_ADMIN_EMAIL"
    ADMIN_PASSWORD_GIVEN=1
fi

if [ -z "$SECRET_KEY" ]; then
    SECRET_KEY=$(random_hex 32)
    DB_PASSWORD=$(random_hex 24)
    if [ -z "$ADMIN_EMAIL" ]; then
        SETUP_CODE=$(setup_code)
    fi
fi
if [ "${#SECRET_KEY}" -lt 32 ]; then
    fail $LINENO "Rastgele anahtar üretilemedi." "Could not create a random key." \
        "/dev/urandom okunabilir olmalı; sistemi denetleyip yeniden deneyin." \
        "/dev/urandom must be readable; check the system and try again."
fi
[ -n "$DB_PASSWORD" ] || DB_PASSWORD=$(random_hex 24)

# The manifest names what this script creates, beside the installation files the installer lists there: a purge
# deletes only what it names. Its lines stay as they are, in their order; missing entries are added at the end.
MANIFEST_TEXT=""
keep_manifest_line() { MANIFEST_TEXT="$MANIFEST_TEXT$1"$'\n'; }
each_manifest_line keep_manifest_line
manifest_before=$MANIFEST_TEXT
[ -n "$MANIFEST_TEXT" ] || MANIFEST_TEXT="$MANIFEST_HEADER"$'\n'
for entry in "$ENV_FILE" "$SECRETS_DIR/" "$ADMIN_PASSWORD_FILE" "$INFO_FILE" "$FAILURE_FILE" "$MANIFEST_FILE"; do
    case $'\n'"$MANIFEST_TEXT" in *$'\n'"$entry"$'\n'*) ;; *) MANIFEST_TEXT="$MANIFEST_TEXT$entry"$'\n' ;; esac
done
if [ "$MANIFEST_TEXT" != "$manifest_before" ]; then
    write_file $LINENO "$MANIFEST_FILE" 644 "$MANIFEST_TEXT"
fi

# The settings file is private to the user: it holds the keys. Written as a new file, then moved over the old one.
mkdir -p "$SECRETS_DIR"
chmod 700 "$SECRETS_DIR"
settings=$(
    printf '%s %s. Private: it holds the installation'\''s keys.\n' "$SETTINGS_HEADER" "$SCRIPT_VERSION"
    printf 'ORVANTIC_SECRET_KEY=%s\n' "$SECRET_KEY"
    printf 'ORVANTIC_DB_PASSWORD=%s\n' "$DB_PASSWORD"
    printf 'ORVANTIC_IMAGE=%s\n' "$IMAGE"
    printf 'ORVANTIC_VERSION=%s\n' "$VERSION_WANTED"
    printf 'ORVANTIC_PORT=%s\n' "$PORT"
    printf 'ORVANTIC_GRPC_PORT=%s\n' "$GRPC_PORT"
    printf 'ORVANTIC_RUNNERS=%s\n' "$RUNNERS"
    printf 'ORVANTIC_DEMO=%s\n' "$DEMO"
    printf 'ORVANTIC_TOWER=%s\n' "$TOWER"
    printf 'ORVANTIC_TOWER_PORT=%s\n' "$TOWER_PORT"
    printf 'ORVANTIC_UPDATER=%s\n' "$UPDATER"
    printf 'ORVANTIC_LANG=%s\n' "$PRODUCT_LANG"
    printf 'ORVANTIC_ADMIN_EMAIL=%s\n' "$ADMIN_EMAIL"
    printf 'ORVANTIC_COMPOSE_PROJECT=%s\n' "$PROJECT"
    [ -z "$SETUP_CODE" ] || printf 'ORVANTIC_SETUP_CODE=%s\n' "$SETUP_CODE"
    printf '%s' "$FOREIGN_LINES"
)
write_file $LINENO "$ENV_FILE" 600 "$settings"$'\n'

# The password reaches the product as a Compose secret: a file only the user can read, mounted into the web service
# and emptied as soon as the web service is healthy (the product has created the account by then). Whatever ends the
# script (a failure, an unexpected error, a signal), the password leaves the disk; the empty file stays for Compose,
# whose secret refers to it. The file is emptied where it is (a running container may hold it open), and only when it
# is a file of its own in the private secrets folder, never a link.
empty_admin_password() {
    if is_own_file "$ADMIN_PASSWORD_FILE"; then
        : >"$ADMIN_PASSWORD_FILE"
    else
        put_file "$ADMIN_PASSWORD_FILE" 600 ""
    fi
}
forget_admin_password() {
    if [ -s "$ADMIN_PASSWORD_FILE" ] || [ -L "$ADMIN_PASSWORD_FILE" ]; then empty_admin_password; fi 2>/dev/null || true
}
# A signal ends the script as it would have, after the password is gone.
on_signal() {
    forget_admin_password
    trap - "$1" EXIT
    kill -s "$1" $$
}
trap forget_admin_password EXIT
trap 'on_signal INT' INT
trap 'on_signal TERM' TERM
trap 'on_signal HUP' HUP
if [ "$ADMIN_PASSWORD_GIVEN" = 1 ]; then
    write_file $LINENO "$ADMIN_PASSWORD_FILE" 600 "$admin_password"
elif ! is_own_file "$ADMIN_PASSWORD_FILE"; then
    write_file $LINENO "$ADMIN_PASSWORD_FILE" 600 ""
fi
chmod 600 "$ADMIN_PASSWORD_FILE"

note "Ayarlar: $INSTALL_DIR/$ENV_FILE" "Settings: $INSTALL_DIR/$ENV_FILE"
note "Görüntü: $IMAGE" "Image: $IMAGE"

PROFILE_ARGS=()
[ "$DEMO" = on ] && PROFILE_ARGS+=(--profile demo)
[ "$TOWER" = on ] && PROFILE_ARGS+=(--profile tower)
[ "$UPDATER" = on ] && PROFILE_ARGS+=(--profile updater)

compose() {
    docker compose -p "$PROJECT" -f "$COMPOSE_FILE" --env-file "$ENV_FILE" \
        ${PROFILE_ARGS[@]+"${PROFILE_ARGS[@]}"} "$@"
}

# ---- [3] Images ---------------------------------------------------------------------------------------------------

step 3 6 "Görüntüler indiriliyor" "Pulling the images"
if ! compose pull; then
    fail $LINENO "Orvantic görüntüleri indirilemedi ($IMAGE)." "Could not pull the Orvantic images ($IMAGE)." \
        "İnternet bağlantısını ve görüntü adını denetleyip yeniden deneyin." \
        "Check the internet connection and the image name, then try again."
fi

# ---- [4] Services -------------------------------------------------------------------------------------------------

step 4 6 "Servisler başlatılıyor" "Starting the services"
if ! compose up -d --remove-orphans --scale "runner=$RUNNERS"; then
    fail $LINENO "Orvantic servisleri başlatılamadı." "The Orvantic services could not be started." \
        "Portların ($PORT, $GRPC_PORT) boş olduğundan emin olun; ayrıntılar: docker compose -p $PROJECT logs" \
        "Make sure the ports ($PORT, $GRPC_PORT) are free; details: docker compose -p $PROJECT logs"
fi

# ---- [5] Health ---------------------------------------------------------------------------------------------------

step 5 6 "Web arayüzü bekleniyor" "Waiting for the web interface"
WAIT_SECONDS="${ORVANTIC_WAIT_SECONDS:-180}"
case "$WAIT_SECONDS" in '' | *[!0-9]*) WAIT_SECONDS=180 ;; esac
deadline=$((SECONDS + 10#$WAIT_SECONDS))
while :; do
    health=$(compose ps --format '{{.Health}}' web 2>/dev/null || true)
    case "$health" in
    *unhealthy*)
        fail $LINENO "Web servisi sağlık denetiminden geçemedi." "The web service is unhealthy." \
            "Servisin günlüğüne bakın: docker compose -p $PROJECT logs web" \
            "Look at its log: docker compose -p $PROJECT logs web"
        ;;
    *healthy*) break ;;
    esac
    if [ "$SECONDS" -ge "$deadline" ]; then
        fail $LINENO "Web arayüzü $WAIT_SECONDS saniyede hazır olmadı." \
            "The web interface did not become ready within $WAIT_SECONDS seconds." \
            "Docker Desktop'a daha fazla bellek verin ya da kurulumu Onar ile yeniden çalıştırın." \
            "Give Docker Desktop more memory or run the installation again with Repair."
    fi
    sleep 2
done
note "Web servisi sağlık denetiminden geçti." "The web service is healthy."

# The account exists now: the password is no longer needed on disk.
empty_admin_password

# ---- [6] Finish ---------------------------------------------------------------------------------------------------

step 6 6 "Kurulum tamamlanıyor" "Finishing the installation"
write_file $LINENO VERSION 644 "$VERSION_WANTED"$'\n'

ADDRESS="http://localhost:$PORT"
printf -v q_dir '%q' "$INSTALL_DIR"
COMPOSE_COMMAND="docker compose -p $PROJECT -f $q_dir/$COMPOSE_FILE --env-file $q_dir/$ENV_FILE"
# The install-info file: "Label: value" lines.
info=""
info_line() { info="$info$1"$'\n'; }
info_field() { t "$1" "$2"; info_line "$T: $3"; }
info_line "Orvantic $VERSION_WANTED"
info_line ""
info_field "Adres" "Address" "$ADDRESS"
info_field "Runner portu" "Runner port" "$GRPC_PORT (gRPC)"
[ "$TOWER" = off ] || info_field "Redad (OTLP)" "Redad (OTLP)" "$TOWER_PORT"
info_field "Klasör" "Folder" "$INSTALL_DIR"
t "(gizli tutun ve yedekleyin)" "(keep it private and back it up)"
info_field "Anahtarlar" "Keys" "$INSTALL_DIR/$ENV_FILE $T"
if [ -n "$SETUP_CODE" ]; then
    t "ayarlar dosyasındaki ORVANTIC_SETUP_CODE; ilk yönetici hesabı tarayıcıda bu kodla açılır" \
        "ORVANTIC_SETUP_CODE in the settings file; the first administrator account is created with it in the browser"
    info_field "Kurulum kodu" "Setup code" "$T"
else
    info_field "Yönetici" "Administrator" "$ADMIN_EMAIL"
fi
info_line ""
t "Veritabanı yedeği:" "Database backup:" && info_line "$T"
t orvantic-yedek.sql orvantic-backup.sql
info_line "  $COMPOSE_COMMAND exec -T db pg_dump -U orvantic orvantic > $T"
info_line ""
t "Kaldırma:" "Uninstall:" && info_line "$T"
info_line "  bash $q_dir/uninstall.sh docker"
write_file $LINENO "$INFO_FILE" 600 "$info"
rm -f "$FAILURE_FILE"

say "Orvantic $VERSION_WANTED hazır: $ADDRESS" "Orvantic $VERSION_WANTED is ready: $ADDRESS"
if [ -n "$SETUP_CODE" ] && [ -z "$ADMIN_EMAIL" ]; then
    say "Kurulum kodu: $SETUP_CODE" "Setup code: $SETUP_CODE"
fi
say "Ayrıntılar: $INSTALL_DIR/$INFO_FILE" "Details: $INSTALL_DIR/$INFO_FILE"
