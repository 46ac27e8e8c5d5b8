# Orvantic: what the product needs from the machine, named once. install.sh sources this file; the installer's
# checks read the same lines as data, never running them: keep every line a comment or NAME=VALUE, with no quotes,
# spaces or commands.
# shellcheck shell=bash
# shellcheck disable=SC2034 # used by install.sh, which sources this file

# The oldest Docker Compose the installation works with: MAJOR.MINOR.
COMPOSE_MINIMUM=2.20
