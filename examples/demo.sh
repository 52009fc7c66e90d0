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
"$bin/bimhost" --addon "$bin/Tegulon.so" --own-processes <<SESSION | session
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
"$bin/bimhost" --addon "$bin/Tegulon.so" --own-processes --project "$project" <<SESSION | session
say The user opens the saved project and imports again.
menu 32650 1
click 5
say The second import finds the composites: it updates them and the properties of their elements,
say and places nothing. The wall now carries REI 120 and a new Last Update date.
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
server_pid="" xvfb_pid="" host_pid="" portal_pid="" host_started=no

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

# Every wait ends at a deadline of the clock, and its polls use shell builtins and reads of
# /proc only, so a poll starts no process but the short sleep between two polls.
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$(( SECONDS + $1 )); shift
  until "$@"; do
    (( SECONDS < deadline )) || return 1
    sleep 0.1
  done
}

# Whether the file $1 holds a line that matches the pattern $2 whole.
has_line() {
  local line
  while IFS= read -r line; do
    # shellcheck disable=SC2053  # $2 is a pattern
    [[ $line == $2 ]] && return 0
  done <"$1"
  return 1
}

# Reads /proc/PID/stat of process $1 into stat_state and stat_parent: the pid, the name in
# parentheses (which may hold anything, so it ends at the last parenthesis), the state, the
# parent. Fails when the process is gone.
read_stat() {
  local stat rest
  { IFS= read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  rest=${stat##*\) }
  stat_state=${rest%% *}
  rest=${rest#* }
  stat_parent=${rest%% *}
}
# Whether process $1 has ended (gone, or a child not yet reaped).
ended() { ! read_stat "$1" || [ "$stat_state" = Z ]; }

# The portal window is the host's child running the staged program (the add-on starts it
# directly); -ef tells whether /proc/PID/exe is the program's file.
find_portal_window() {
  local p
  for p in /proc/[0-9]*; do
    if read_stat "${p#/proc/}" && [ "$stat_parent" = "$host_pid" ] && [ "$stat_state" != Z ] &&
       [ "$p/exe" -ef "$vistapane" ]; then
      portal_pid=${p#/proc/}
      return 0
    fi
  done
  return 1
}

# The portal round's host session as it stands, and the lines of its standard error that say
# a report request failed or the portal window could not be started.
show_host_session() { session <"$work/host.out" || true; }
show_host_errors() {
  local line
  while IFS= read -r line; do
    case "$line" in curl_easy_perform* | "fork failure"* | execl*) echo "$line";; esac
  done <"$work/host-stderr.log"
}
fail() {
  if [ "$host_started" = yes ]; then
    echo "demo: the host session of the portal round so far:"
    show_host_session
    show_host_errors
  fi
  echo "demo: $*" >&2
  exit 1
}

[ -x "$vistapane" ] || fail "the portal window program is not installed at $vistapane"
command -v xdotool >/dev/null || fail "xdotool is needed for the portal round"
rm -f "$addon_folder/download.txt" "$addon_folder/calc.txt" "$buildups"/*.json

# A virtual display of the demo's own. Other programs may start displays at the same moment,
# so each attempt takes a number picked at random from a wide range and skips one that shows
# a lock or a socket; Xvfb writes the number to its -displayfd once it accepts clients, and an
# attempt whose server ends first (another took the number) tries another number.
display_settled() {
  { IFS= read -r display_line <"$work/display"; } 2>/dev/null || ended "$xvfb_pid"
}
start_display() {
  local attempt n
  for (( attempt = 0; attempt < 10; attempt++ )); do
    n=$(( 100 + RANDOM % 30000 ))
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
    : >"$work/display"
    Xvfb ":$n" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    display_line=""
    if wait_for 120 display_settled && [ "$display_line" = "$n" ]; then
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
: >"$work/portal.log"
"$bin/portal_server" "$buildup" 4711 >"$work/portal.log" 2>&1 &
server_pid=$!
wait_for 120 has_line "$work/portal.log" 'portal: listening on *' || fail "the portal server did not start"
portal=$(sed -n 's/^portal: listening on //p' "$work/portal.log")
echo "demo: the test portal listens on $portal; the portal user is 4711"

# The host plays one user on one machine: --own-processes lets it see only the programs it
# started, so a portal window of another session on this machine does not count as running.
: >"$work/host.out"
: >"$work/host-stderr.log"
mkfifo "$work/session"
(
  export TEGULON_PORTAL_URL="$portal" GDK_BACKEND=x11 HOME="$work" XDG_RUNTIME_DIR="$work" \
         XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
  exec "$bin/bimhost" --addon "$bin/Tegulon.so" --untitled --own-processes \
       <"$work/session" >"$work/host.out" 2>"$work/host-stderr.log"
) &
host_pid=$!
host_started=yes
exec 4>"$work/session"
say() { echo "$*" >&4; }

say "say The user opens the palette and presses the downloads button: the portal window starts."
say "menu 32650 1"
say "click 3"
wait_for 120 find_portal_window || fail "the portal window did not start"
# The window control waits for the windows itself (up to 120 s), one process a wait.
windows=$("$bin/portal_window_control" wait "$portal_pid" 1 120) || fail "the portal window shows no window"
main_window=${windows%%$'\n'*}
windows=$("$bin/portal_window_control" wait "$portal_pid" 2 120) || fail "the portal window asks no confirmation"
dialog=""
for w in $windows; do
  [ "$w" = "$main_window" ] || { dialog=$w; break; }
done
echo "demo: the page follows the export link; the portal window asks for confirmation; the user presses Return (OK)"
timeout 120 xdotool windowfocus --sync "$dialog" key Return || fail "the confirmation could not be answered"
stored="$buildups/$(basename "$buildup")"
wait_for 120 test -s "$stored" || fail "the buildup export was not stored"
echo "demo: the portal window stored $stored"

say "say Seven seconds after the button no marker is there yet. The user presses the import button."
say "click 5"
wait_for 120 test ! -e "$stored" || fail "the import did not take the buildup"
curl -fsS --max-time 120 "$portal/demo/release" >/dev/null || fail "the portal server does not answer"
wait_for 120 test -s "$addon_folder/download.txt" -a -s "$addon_folder/calc.txt" || fail "the markers were not stored"
echo "demo: the portal page followed the download and the calculation marker links; both markers are stored"

say "say The user presses the downloads button again: the portal window runs, so none is started;"
say "say seven seconds later the markers send the project, buildup and quantity reports."
say "menu 32650 1"
say "click 3"
say "show elements"
wait_for 120 has_line "$work/portal.log" 'portal: GET /addCalculation/4711/ready/0/cad' \
  || fail "the quantity report did not arrive"
echo "demo: the user closes the portal window"
"$bin/portal_window_control" close "$portal_pid" || true
wait_for 120 ended "$portal_pid" || fail "the portal window did not end"
portal_pid=""
say "quit"
exec 4>&-
wait_for 120 ended "$host_pid" || fail "the host did not end"
wait "$host_pid" || true
host_pid=""

echo "demo: the host session of the portal round:"
show_host_session
echo "demo: the test portal received these report requests:"
grep '^portal: GET ' "$work/portal.log" | sed 's/^portal: GET /  /'
show_host_errors
