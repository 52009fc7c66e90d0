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

# ---- the portal round ----------------------------------------------------------------
# A test portal on 127.0.0.1 and the real portal window program (under a virtual display
# when there is none): the downloads button starts the portal window, whose page exports
# the wall's buildup (the confirmation answered OK) and later both markers; the import
# brings the buildup in, and the next press of the downloads button sends the project, the
# buildup and the quantity report, which the portal prints as it receives them.
vistapane="$addon_folder/Vistapane/Contents/MacOS/Vistapane"
work=$(mktemp -d)
server_pid="" xvfb_pid="" host_pid="" portal_pid=""

cleanup() {
  exec 4>&- 2>/dev/null || true
  for pid in $portal_pid $host_pid $server_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $portal_pid $host_pid $server_pid $xvfb_pid; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
  rm -f "$addon_folder/download.txt" "$addon_folder/calc.txt"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$(( $1 * 10 )); shift
  for (( i = 0; i < limit; i++ )); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
fail() { echo "demo: $*" >&2; exit 1; }

# The pids of running programs whose executable path holds "Drovan" (the add-on starts no
# portal window while one runs).
drovan_pids() {
  local p exe
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    case "$exe" in *Drovan*) echo "${p#/proc/}";; esac
  done
}
no_drovan() { [ -z "$(drovan_pids)" ]; }
portal_window_pid() {
  local p
  for p in $(drovan_pids); do
    [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$vistapane" ] && { echo "$p"; return 0; }
  done
  return 1
}

[ -x "$vistapane" ] || fail "the portal window program is not installed at $vistapane"
command -v xdotool >/dev/null || fail "xdotool is needed for the portal round"
wait_for 60 no_drovan || fail "another portal window runs on this machine: $(drovan_pids | tr '\n' ' ')"
rm -f "$addon_folder/download.txt" "$addon_folder/calc.txt" "$buildups"/*.json

# A virtual display of the demo's own. Other programs may start displays at the same moment,
# so each attempt takes a number picked at random from a wide range, skips one that shows a
# lock or a socket, and counts only once the server accepts a client; a failed attempt tries
# another number.
start_display() {
  local attempt n i ready
  for (( attempt = 0; attempt < 10; attempt++ )); do
    n=$(( 100 + RANDOM % 30000 ))
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp 2>"$work/xvfb.log" &
    xvfb_pid=$!
    ready=no
    for (( i = 0; i < 1200; i++ )); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then ready=yes; break; fi
      sleep 0.1
    done
    if [ "$ready" = yes ]; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  return 1
}

if [ -z "${DISPLAY:-}" ]; then
  start_display || fail "Xvfb did not start: $(cat "$work/xvfb.log" 2>/dev/null)"
  echo "demo: a virtual display $DISPLAY for the portal window"
fi

buildup="$examples/aussenwand-ks-wdvs-160.json"
"$bin/portal_server" "$buildup" 4711 >"$work/portal.log" 2>&1 &
server_pid=$!
wait_for 120 grep -q '^portal: listening on ' "$work/portal.log" || fail "the portal server did not start"
portal=$(sed -n 's/^portal: listening on //p' "$work/portal.log")
echo "demo: the test portal listens on $portal; the portal user is 4711"

mkfifo "$work/session"
(
  export TEGULON_PORTAL_URL="$portal" GDK_BACKEND=x11 HOME="$work" XDG_RUNTIME_DIR="$work" \
         XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
  exec "$bin/bimhost" --addon "$bin/Tegulon.so" --untitled <"$work/session" 2>"$work/host-stderr.log"
) | session >"$work/host.out" &
host_pid=$!
exec 4>"$work/session"
say() { echo "$*" >&4; }

say "say The user opens the palette and presses the downloads button: the portal window starts."
say "menu 32650 1"
say "click 3"
wait_for 120 portal_window_pid >/dev/null || fail "the portal window did not start"
portal_pid=$(portal_window_pid)
windows() { "$bin/portal_window_control" list "$portal_pid" 2>/dev/null; }
wait_for 120 test -n "$(windows)" || fail "the portal window shows no window"
main_window=$(windows | head -n1)
dialog() { windows | grep -vx "$main_window"; }
wait_for 120 test -n "$(dialog)" || fail "the portal window asks no confirmation"
echo "demo: the page follows the export link; the portal window asks for confirmation; the user presses Return (OK)"
xdotool windowfocus --sync "$(dialog | head -n1)" key Return
stored="$buildups/$(basename "$buildup")"
wait_for 120 test -s "$stored" || fail "the buildup export was not stored"
echo "demo: the portal window stored $stored"

say "say Seven seconds after the button no marker is there yet. The user presses the import button."
say "click 5"
wait_for 120 test ! -e "$stored" || fail "the import did not take the buildup"
curl -fsS "$portal/demo/release" >/dev/null || fail "the portal server does not answer"
wait_for 120 test -s "$addon_folder/download.txt" -a -s "$addon_folder/calc.txt" || fail "the markers were not stored"
echo "demo: the portal page followed the download and the calculation marker links; both markers are stored"

say "say The user presses the downloads button again: the portal window runs, so none is started;"
say "say seven seconds later the markers send the project, buildup and quantity reports."
say "menu 32650 1"
say "click 3"
say "show elements"
wait_for 120 grep -q '^portal: GET /addCalculation/4711/ready/0/cad$' "$work/portal.log" \
  || fail "the quantity report did not arrive"
echo "demo: the user closes the portal window"
"$bin/portal_window_control" close "$portal_pid" || true
wait_for 120 test ! -e "/proc/$portal_pid" || fail "the portal window did not end"
portal_pid=""
say "quit"
exec 4>&-
wait "$host_pid" || true
host_pid=""

echo "demo: the host session of the portal round:"
cat "$work/host.out"
echo "demo: the test portal received these report requests:"
grep '^portal: GET ' "$work/portal.log" | sed 's/^portal: GET /  /'
grep -E '^(curl_easy_perform|fork failure|execl)' "$work/host-stderr.log" || true
