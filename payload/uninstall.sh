#!/usr/bin/env bash
# Orvantic: stop and remove the product's containers.
#
#   bash uninstall.sh docker [--yes] [--purge]
#
# Without --purge the data volumes, the settings and the keys stay in the installation folder, so running install.sh
# again (Repair) brings Orvantic back with its data. With --purge the volumes, the keys and the files of the
# installation (those its manifest lists, and the files every installation has) are deleted as well, and then the
# folder itself when nothing else is left in it; that cannot be undone.
#
# Environment: ORVANTIC_LANG (tr or en), NO_COLOR, ORVANTIC_INSTALL_DIR (the installation folder, which must hold
# this script; by default the folder of this script), ORVANTIC_COMPOSE_PROJECT (the Compose project when the settings
# file names none).
# Written for the bash that macOS ships (3.2).
set -Eeuo pipefail

readonly SCRIPT_VERSION="1.3.0" RUN_TR="kaldırmayı" RUN_TR_START="Kaldırmayı" RUN_EN="removal"
SCRIPT_NAME=${BASH_SOURCE[0]##*/} SCRIPT_DIR=.
case "${BASH_SOURCE[0]}" in */*) SCRIPT_DIR=${BASH_SOURCE[0]%/*}/ ;; esac
# The script's folder with links resolved; the final "." keeps line breaks at the end of its name, which $(…) drops.
SCRIPT_DIR=$(CDPATH="" cd -P -- "$SCRIPT_DIR" && pwd -P && echo .) || SCRIPT_DIR=""
SCRIPT_DIR=${SCRIPT_DIR%$'\n.'}
# shellcheck source=SCRIPTDIR/lib/common.sh # The shared helpers (and the umask), from lib/ beside this script: never from the current folder or PATH.
if [ -z "$SCRIPT_DIR" ] || ! . "$SCRIPT_DIR/lib/common.sh"; then printf 'ERROR: %s could not be read.\nFix: Copy the installation files again.\nCode: OV-%s-L%s\n' "$SCRIPT_DIR/lib/common.sh" "$SCRIPT_VERSION" "$LINENO" >&2; exit 1; fi

TARGET="" ASSUME_YES=0 PURGE=0
while [ $# -gt 0 ]; do
    case "$1" in
    docker) TARGET=docker; shift ;;
    --yes) ASSUME_YES=1; shift ;;
    --purge) PURGE=1; shift ;;
    *)
        fail $LINENO "Bilinmeyen seçenek: $1" "Unknown option: $1" \
            "Seçenekler: docker, --yes, --purge." "The options are: docker, --yes, --purge."
        ;;
    esac
done

if [ "$TARGET" != docker ]; then
    fail $LINENO "Kaldırma hedefi verilmedi." "No target was given." \
        "Betiği 'bash uninstall.sh docker' biçiminde çalıştırın." "Run the script as 'bash uninstall.sh docker'."
fi

enter_install_dir $LINENO
check_own_folders $LINENO

# The Compose project: the one the settings file names, else the one given in the environment, else the name
# install.sh derives from the folder's name (with the suffix it took, found by the containers of this folder).
PROJECT=$(env_get ORVANTIC_COMPOSE_PROJECT)
PROJECT="${PROJECT:-${ORVANTIC_COMPOSE_PROJECT:-}}"
forget_managed_environment
if [ -n "$PROJECT" ] && ! is_project "$PROJECT"; then
    fail $LINENO "Geçersiz Compose proje adı: $PROJECT" "Not a valid Compose project name: $PROJECT" \
        "$INSTALL_DIR/$ENV_FILE içindeki ORVANTIC_COMPOSE_PROJECT değerini düzeltin." \
        "Correct ORVANTIC_COMPOSE_PROJECT in $INSTALL_DIR/$ENV_FILE."
fi

if [ "$PURGE" = 1 ]; then
    # The root, the home folder and every folder above it are never purged, however HOME is written.
    home_real=""
    if [ -n "${HOME:-}" ] && real_dir "$HOME"; then home_real=$REAL_DIR/; fi
    case "$home_real" in "${INSTALL_DIR%/}/"*) home_real=inside ;; esac
    if [ "$INSTALL_DIR" = / ] || [ "$home_real" = inside ]; then
        fail $LINENO \
            "$INSTALL_DIR kök klasör, ana klasörünüz ya da onu içeren bir klasör; hiçbir şey durdurulmadı ya da silinmedi." \
            "$INSTALL_DIR is the root folder, your home folder or a folder that holds it; nothing was stopped or deleted." \
            "Verileri silmeden kaldırın, sonra bu klasördeki Orvantic dosyalarını elle silin." \
            "Remove Orvantic without deleting its data, then delete its files in that folder by hand."
    fi
    # Only an installation of this product is purged: it holds our scripts and our compose file.
    if [ ! -f install.sh ] || [ ! -f "$COMPOSE_FILE" ]; then
        fail $LINENO "$INSTALL_DIR bir Orvantic kurulum klasörüne benzemiyor; silinmedi." \
            "$INSTALL_DIR does not look like an Orvantic installation folder; it was not deleted." \
            "Klasörü denetleyip elle silin." "Check the folder and delete it by hand."
    fi
    say "Orvantic $INSTALL_DIR klasöründen verileriyle birlikte kaldırılıyor." \
        "Removing Orvantic and its data from $INSTALL_DIR."
else
    say "Orvantic kaldırılıyor; veriler ve ayarlar $INSTALL_DIR klasöründe kalıyor." \
        "Removing Orvantic; its data and settings stay in $INSTALL_DIR."
fi
confirm_or_stop $LINENO

# ---- [1] Containers -----------------------------------------------------------------------------------------------

step 1 "$((PURGE + 1))" "Servisler durduruluyor" "Stopping the services"
if ! command -v docker >/dev/null 2>&1; then
    fail $LINENO "docker komutu bulunamadı." "The docker command was not found." \
        "Docker Desktop'u açın ve yeniden deneyin." "Start Docker Desktop and try again."
fi
if [ ! -r "$COMPOSE_FILE" ]; then
    fail $LINENO "$INSTALL_DIR/$COMPOSE_FILE bulunamadı." "$INSTALL_DIR/$COMPOSE_FILE was not found." \
        "Kurulum dosyalarını yeniden kopyalayın (Güncelle), sonra yeniden kaldırın." \
        "Copy the installation files again (Update), then remove again."
fi
if [ -z "$PROJECT" ]; then
    derived_project
    PROJECT=$DERIVED
    n=1
    while [ "$n" -lt 1000 ]; do
        candidate=$DERIVED
        [ "$n" = 1 ] || candidate="$DERIVED-$n"
        project_owner "$candidate" || break
        if [ "$OWN_CONTAINERS" = 1 ] && [ -z "$OTHER_DIR" ]; then PROJECT=$candidate; break; fi
        [ -n "$OTHER_DIR" ] || break
        n=$((n + 1))
    done
fi
# The containers of the project must belong to this installation: stopping them would stop another one.
if ! project_owner "$PROJECT"; then
    fail $LINENO "Orvantic servisleri durdurulamadı." "The Orvantic services could not be stopped." \
        "Docker Desktop'un çalıştığından emin olun ve yeniden deneyin." "Make sure Docker Desktop runs and try again."
fi
if [ -n "$OTHER_DIR" ]; then
    fail_project_taken $LINENO "$PROJECT" \
        "Hiçbir şey durdurulmadı. Önce $OTHER_DIR klasöründeki kurulumu kaldırın, sonra yeniden deneyin." \
        "Nothing was stopped. Remove the installation in $OTHER_DIR first, then try again."
fi

compose_args=(-p "$PROJECT" -f "$COMPOSE_FILE")
is_own_file "$ENV_FILE" && compose_args+=(--env-file "$ENV_FILE")
# Every optional part, so that none of its containers is left behind.
compose_args+=(--profile demo --profile tower --profile updater)
down_args=(down --remove-orphans)
[ "$PURGE" = 1 ] && down_args+=(-v)
if ! docker compose "${compose_args[@]}" "${down_args[@]}"; then
    fail $LINENO "Orvantic servisleri durdurulamadı." "The Orvantic services could not be stopped." \
        "Docker Desktop'un çalıştığından emin olun ve yeniden deneyin." "Make sure Docker Desktop runs and try again."
fi

if [ "$PURGE" = 0 ]; then
    say "Orvantic kaldırıldı. Veriler ve ayarlar duruyor: install.sh yeniden çalıştırılınca Orvantic verileriyle geri gelir." \
        "Orvantic is removed. Its data and settings are kept: running install.sh again brings it back."
    exit 0
fi

# ---- [2] Files ----------------------------------------------------------------------------------------------------

step 2 2 "Anahtarlar ve dosyalar siliniyor" "Deleting the keys and the files"
# Only what the installation made is deleted: the entries of its manifest and the files every installation has.
# Files and links go (a link, never what it points to); folders go deepest first, and only when they are empty.
# Nothing is done below a link: an entry whose parent folder inside the installation is a link is left alone.
ENTRIES=() FOLDERS=()
add_entry() { ENTRIES+=("$1"); }
each_manifest_line add_entry
for entry in $KNOWN_ENTRIES; do add_entry "$entry"; done
# slashes PATH: sets SLASHES to the number of "/" in PATH.
slashes() {
    local rest=$1
    SLASHES=0
    while [ "$rest" != "${rest#*/}" ]; do rest=${rest#*/}; SLASHES=$((SLASHES + 1)); done
}
purge_entry() {
    local entry=$1 path parent="" rest
    case "$entry" in '' | '#'* | /* | *[[:cntrl:]]*) return 0 ;; esac
    path=${entry%/}
    case "/$path/" in *//* | */./* | */../*) return 0 ;; esac
    rest=$path
    while [ "$rest" != "${rest#*/}" ]; do
        parent="$parent${parent:+/}${rest%%/*}"
        rest=${rest#*/}
        if [ -L "$parent" ] || [ ! -d "$parent" ]; then return 0; fi
    done
    if [ -L "$path" ]; then
        rm -f -- "$path"
    elif [ -d "$path" ]; then
        [ "$entry" = "$path" ] || FOLDERS+=("$path")
    elif [ -e "$path" ]; then
        rm -f -- "$path"
    fi
}
for entry in "${ENTRIES[@]}"; do purge_entry "$entry"; done
# Deepest first: a folder with more parts goes before the folders it lies in.
deepest=0
for folder in ${FOLDERS[@]+"${FOLDERS[@]}"}; do
    slashes "$folder"
    [ "$SLASHES" -lt "$deepest" ] || deepest=$SLASHES
done
depth=$deepest
while [ "$depth" -ge 0 ]; do
    for folder in ${FOLDERS[@]+"${FOLDERS[@]}"}; do
        slashes "$folder"
        if [ "$SLASHES" = "$depth" ]; then rmdir -- "$folder" 2>/dev/null || true; fi
    done
    depth=$((depth - 1))
done
cd /
rmdir -- "$INSTALL_DIR" 2>/dev/null || true
if [ -e "$INSTALL_DIR" ]; then
    say "Orvantic ve verileri silindi; $INSTALL_DIR klasörü başka dosyalar içerdiği için yerinde bırakıldı." \
        "Orvantic and its data are deleted; the folder $INSTALL_DIR is kept because it holds other files."
else
    say "Orvantic ve verileri silindi." "Orvantic and its data are deleted."
fi
