#!/usr/bin/env bash
# The demo session: the host loads the add-on, the user opens its palette and imports.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
bin="$build/bin"

"$bin/bimhost" --addon "$bin/Tegulon.so" <<'SESSION'
say The user opens the add-on's palette from the host's menu.
menu 32650 1
palettes
say The user presses the import button; the import runs as one undo step and the palette closes.
click 5
steps
show
say The user undoes the import.
undo
steps
quit
SESSION
