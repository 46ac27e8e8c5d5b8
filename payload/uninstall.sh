#!/usr/bin/env bash
# Orvantic: stop and remove the product's containers.
#
#   bash uninstall.sh docker [--yes] [--purge]
#
# Without --purge the data volumes, the settings and the keys stay in the installation folder, so running install.sh
# again (Repair) brings Orvantic back with its data. With --purge the volumes, the keys and the installation folder
# are deleted as well; that cannot be undone.
#
# Environment: ORVANTIC_LANG (tr or en), NO_COLOR.
# Written for the bash that macOS ships (3.2).
set -Eeuo pipefail

readonly SCRIPT_VERSION="1.3.0" RUN_TR="kaldırmayı" RUN_TR_START="Kaldırmayı" RUN_EN="removal"
SCRIPT_DIR=$(CDPATH="" cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/lib/common.sh # The shared helpers (and the umask), from lib/ beside this script: never from the current folder or PATH.
. "$SCRIPT_DIR/lib/common.sh" || { printf 'ERROR: %s could not be read.\nFix: Copy the installation files again.\nCode: OV-%s-L%s\n' "$SCRIPT_DIR/lib/common.sh" "$SCRIPT_VERSION" "$LINENO" >&2; exit 1; }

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

INSTALL_DIR=$SCRIPT_DIR
cd "$INSTALL_DIR"

PROJECT=$(env_get ORVANTIC_COMPOSE_PROJECT)
PROJECT="${PROJECT:-${ORVANTIC_COMPOSE_PROJECT:-orvantic}}"
case "$PROJECT" in '' | [!a-z0-9]* | *[!a-z0-9_-]*)
    fail $LINENO "Geçersiz Compose proje adı: $PROJECT" "Not a valid Compose project name: $PROJECT" \
        "$INSTALL_DIR/$ENV_FILE içindeki ORVANTIC_COMPOSE_PROJECT değerini düzeltin." \
        "Correct ORVANTIC_COMPOSE_PROJECT in $INSTALL_DIR/$ENV_FILE."
    ;;
esac

if [ "$PURGE" = 1 ]; then
    say "Orvantic $INSTALL_DIR klasöründen verileriyle birlikte kaldırılıyor." \
        "Removing Orvantic and its data from $INSTALL_DIR."
else
    say "Orvantic kaldırılıyor; veriler ve ayarlar $INSTALL_DIR klasöründe kalıyor." \
        "Removing Orvantic; its data and settings stay in $INSTALL_DIR."
fi
confirm_or_stop $LINENO

# ---- [1] Containers -----------------------------------------------------------------------------------------------

step 1 "Servisler durduruluyor" "Stopping the services"
if ! command -v docker >/dev/null 2>&1; then
    fail $LINENO "docker komutu bulunamadı." "The docker command was not found." \
        "Docker Desktop'u açın ve yeniden deneyin." "Start Docker Desktop and try again."
fi
compose_args=(-p "$PROJECT" -f "$COMPOSE_FILE")
[ -r "$ENV_FILE" ] && compose_args+=(--env-file "$ENV_FILE")
# Every optional part, so that none of its containers is left behind.
compose_args+=(--profile demo --profile tower --profile updater)
down_args=(down --remove-orphans)
[ "$PURGE" = 1 ] && down_args+=(-v)
if [ ! -r "$COMPOSE_FILE" ]; then
    fail $LINENO "$INSTALL_DIR/$COMPOSE_FILE bulunamadı." "$INSTALL_DIR/$COMPOSE_FILE was not found." \
        "Kurulum dosyalarını yeniden kopyalayın (Güncelle), sonra yeniden kaldırın." \
        "Copy the installation files again (Update), then remove again."
fi
if ! docker compose "${compose_args[@]}" "${down_args[@]}"; then
    fail $LINENO "Orvantic servisleri durdurulamadı." "The Orvantic services could not be stopped." \
        "Docker Desktop'un çalıştığından emin olun ve yeniden deneyin." "Make sure Docker Desktop runs and try again."
fi

if [ "$PURGE" = 0 ]; then
    say "Orvantic kaldırıldı. Veriler ve ayarlar duruyor: install.sh yeniden çalıştırılınca geri gelir." \
        "Orvantic is removed. Its data and settings are kept: running install.sh again brings it back."
    exit 0
fi

# ---- [2] Files ----------------------------------------------------------------------------------------------------

step 2 "Anahtarlar ve dosyalar siliniyor" "Deleting the keys and the files"
# Only a folder that this product installed is deleted: it must hold our scripts and our compose file, and it must
# not be the home folder or the root.
if [ "$INSTALL_DIR" = / ] || [ "$INSTALL_DIR" = "${HOME:-}" ] || [ ! -f install.sh ] || [ ! -f "$COMPOSE_FILE" ]; then
    fail $LINENO "$INSTALL_DIR bir Orvantic kurulum klasörüne benzemiyor; silinmedi." \
        "$INSTALL_DIR does not look like an Orvantic installation folder; it was not deleted." \
        "Klasörü denetleyip elle silin." "Check the folder and delete it by hand."
fi
rm -f "$ENV_FILE" deploy/docker/secrets/admin_password
cd /
rm -rf -- "$INSTALL_DIR"
say "Orvantic ve verileri silindi." "Orvantic and its data are deleted."
