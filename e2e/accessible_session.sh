# A run of the program through the accessibility interface, in a session's
# bus: sourced in a session's script.
e2e_dir=$(dirname "${BASH_SOURCE[0]}")

# What a screen reader hears (announcements.py), started in the session's bus
# before the program: a program that met no listener on the bus as it started
# may never learn of one that comes later. start_listener FILE sets listener
# to its process.
start_listener() {
  /usr/bin/python3 "$e2e_dir/announcements.py" "$1" &
  listener=$!
  local _
  for _ in $(seq 100); do
    [ "$(head -1 "$1" 2>/dev/null)" = listening ] && return 0
    sleep 0.1
  done
  echo "FAILED: the listener did not start" >&2
  return 1
}

# Starts the listener, then PROGRAM in the Wine prefix PREFIX, opening in
# C:\Pictures, with the environment given (NAME=VALUE ...) and Qt's
# accessibility bridge on, on one core (so that fitting the photos takes long
# enough to watch on any machine), and drives it whole (accessible_run.py),
# the screenshots and logs in OUT; with TYPED "typed" the destination is
# typed by real keys at 20 ms a key. What the program writes goes to
# OUT/program.log, its Wayland log (WAYLAND_DEBUG=client) to OUT/wayland.log.
# Returns the run's status.
#
#   accessible_session OUT PROGRAM PREFIX typed|chosen NAME=VALUE...
accessible_session() {
  local out=$1 program=$2 prefix=$3 typed=$4
  shift 4
  start_listener "$out/announcements.txt" || return 1
  if [[ " $* " == *" WAYLAND_DEBUG=client "* ]]; then
    taskset -c 0 env "$@" WINEPREFIX="$prefix" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
      "$program" 'C:\Pictures' >"$out/program.log" 2>"$out/wayland.log" &
  else
    taskset -c 0 env "$@" WINEPREFIX="$prefix" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
      "$program" 'C:\Pictures' >"$out/program.log" 2>&1 &
  fi
  local status=0 typing=
  [ "$typed" != typed ] || typing="xdotool type --delay 20"
  VANTREL_TYPE_DESTINATION=$typing \
    /usr/bin/python3 "$e2e_dir/accessible_run.py" "$out" "import -window root" || status=$?
  kill "$listener"
  return $status
}
