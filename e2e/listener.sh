# What a screen reader hears (announcements.py), started in the session's bus
# before the program: a program that met no listener on the bus as it started
# may never learn of one that comes later. Sourced in a session's script;
# start_listener FILE sets listener to its process.
start_listener() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/announcements.py" "$1" &
  listener=$!
  local _
  for _ in $(seq 100); do
    [ "$(head -1 "$1" 2>/dev/null)" = listening ] && return 0
    sleep 0.1
  done
  echo "FAILED: the listener did not start" >&2
  return 1
}
