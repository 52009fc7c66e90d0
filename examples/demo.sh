#!/usr/bin/env bash
# The demo session: the host loads the add-on, the portal has left three buildups in the
# add-on's buildups folder, the user imports them, looks at the model, and imports the
# same buildups once more. DEMO_DEBUG=1 also shows the add-on's debug lines.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
bin="$build/bin"
examples="$(cd "$(dirname "$0")" && pwd)/buildups"

addon_folder=$(sed -n 's/^TEGULON_ADDON_FOLDER:[A-Z]*=//p' "$build/CMakeCache.txt")
buildups="$addon_folder/buildups"
mkdir -p "$buildups"

stage() {
  cp "$examples"/*.json "$buildups/"
  echo "demo: staged $(ls "$buildups" | grep -c '\.json') buildup files in $buildups"
}

session() {
  if [ "${DEMO_DEBUG:-0}" = 1 ]; then cat; else grep -v '^debug: '; fi
}

project="$build/demo-project.json"

stage
"$bin/bimhost" --addon "$bin/Tegulon.so" <<SESSION | session
say The user opens the add-on's palette from the host's menu.
menu 32650 1
palettes
say The user presses the import button: every buildup file becomes a building material per layer,
say a composite and a wall, a slab or a roof; the run is one undo step and the palette closes.
click 5
steps
say The project now holds three composites, their building materials and one element of each kind,
say each with the buildup's properties, IFC values, categories and element ID text.
show composites
show materials
show elements
show properties
say The user saves the project.
save $project
quit
SESSION

echo "demo: the portal delivers the same three buildups again; the wall's fire rating is now REI 120"
stage
sed -i 's/"REI 90", "Type": "FireRating/"REI 120", "Type": "FireRating/; s/"2024-03-18"/"2024-06-01"/' \
  "$buildups/aussenwand-ks-wdvs-160.json"
"$bin/bimhost" --addon "$bin/Tegulon.so" --project "$project" <<SESSION | session
say The user opens the saved project and imports again.
menu 32650 1
click 5
say The second import finds the composites: it updates them and the properties of their elements,
say and places nothing. The wall now carries REI 120 and its new "Last Update".
show elements
steps
say The user undoes the second import; the project is as it was saved.
undo
show elements
quit
SESSION
