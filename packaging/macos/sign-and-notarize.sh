#!/usr/bin/env bash
# Signs the app bundle and notarises the disk image of the macOS build. CPack calls it while it makes the image
# (cpack -G DragNDrop); it can also be run by hand:
#
#   sign-and-notarize.sh sign "Orvantic Installer.app"
#   sign-and-notarize.sh notarize Orvantic-Installer-1.3.0.dmg
#
# Everything secret comes from the environment, and nothing secret is put on a command line:
#
#   ORVANTIC_SIGN_IDENTITY   the "Developer ID Application: …" certificate in the keychain (or its SHA-1 hash)
#   ORVANTIC_NOTARY_PROFILE  a keychain profile stored once with `xcrun notarytool store-credentials`, or instead
#   ORVANTIC_NOTARY_KEY, ORVANTIC_NOTARY_KEY_ID, ORVANTIC_NOTARY_ISSUER
#                            an App Store Connect API key: the path of its .p8 file, its key ID and the issuer ID
#
# Without the identity (or, for notarize, without the credentials) it prints what it skipped and exits 0, so an
# unsigned image is still made. Any failure of a step that does run ends it with a non-zero status.
set -euo pipefail

usage() {
    echo "usage: $0 sign APP | notarize DMG" >&2
    exit 2
}

[ $# -eq 2 ] || usage
step=$1
target=$2
[ -e "$target" ] || { echo "sign-and-notarize: $target does not exist" >&2; exit 2; }

identity=${ORVANTIC_SIGN_IDENTITY:-}
if [ -z "$identity" ]; then
    echo "sign-and-notarize: ORVANTIC_SIGN_IDENTITY is not set; $step of $target skipped (the result is unsigned)"
    exit 0
fi

case "$step" in
sign)
    # The hardened runtime and a secure time stamp are what notarisation asks for. The frameworks and plug-ins that
    # macdeployqt copied in are signed with the app, innermost first.
    codesign --force --deep --options runtime --timestamp --sign "$identity" "$target"
    codesign --verify --deep --strict --verbose=2 "$target"
    ;;
notarize)
    notary=()
    if [ -n "${ORVANTIC_NOTARY_PROFILE:-}" ]; then
        notary=(--keychain-profile "$ORVANTIC_NOTARY_PROFILE")
    elif [ -n "${ORVANTIC_NOTARY_KEY:-}" ] && [ -n "${ORVANTIC_NOTARY_KEY_ID:-}" ] &&
        [ -n "${ORVANTIC_NOTARY_ISSUER:-}" ]; then
        notary=(--key "$ORVANTIC_NOTARY_KEY" --key-id "$ORVANTIC_NOTARY_KEY_ID" --issuer "$ORVANTIC_NOTARY_ISSUER")
    else
        echo "sign-and-notarize: no notary credentials (ORVANTIC_NOTARY_PROFILE, or ORVANTIC_NOTARY_KEY with" \
            "ORVANTIC_NOTARY_KEY_ID and ORVANTIC_NOTARY_ISSUER); notarisation of $target skipped"
        exit 0
    fi
    codesign --force --timestamp --sign "$identity" "$target"
    xcrun notarytool submit "$target" "${notary[@]}" --wait
    xcrun stapler staple "$target"
    xcrun stapler validate "$target"
    ;;
*)
    usage
    ;;
esac
