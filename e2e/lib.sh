# What the end-to-end tests share: a display of their own, the program
# started on a Wine prefix, and waiting for its windows. Sourced with
# program and out set; out is emptied for the test's screenshots.
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
prefix=$work/prefix
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Only what still runs as a job of this script is stopped at the end: a
# process id remembered from a program that already ended may belong to
# another process by then.
cleanup() {
  local p
  for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/program: /' "$out/program.log" >&2
  import -display "$DISPLAY" -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}

# A display of its own, whichever number is free.
# -noreset: a server that resets when its last client goes turns new clients
# away meanwhile, and a test that starts the program twice would meet that.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "the display $DISPLAY does not answer"

# The game and the sample pictures on the prefix's C:.
make_demo_prefix() {
  bash "$e2e_dir/../scripts/demo_prefix.sh" "$prefix" >/dev/null
}

# A camera folder of $1 photos of 4032 x 3024 (C:\Pictures\Camera) and an empty
# one beside it, for the desktop tests, whose busy window must stay up long
# enough to watch; and a temporary place of the test's own (TMPDIR), on a disk
# as the program wants it (it moves off tmpfs by itself), which the test
# removes afterwards.
lay_out_camera() {
  camera=$prefix/drive_c/Pictures/Camera
  mkdir -p "$camera" "$prefix/drive_c/Pictures/Empty"
  convert -seed 4 -size 4032x3024 plasma: -quality 92 "$work/photo.jpg"
  local i
  for i in $(seq -w 1 "$1"); do cp "$work/photo.jpg" "$camera/IMG_00$i.jpg"; done
  export TMPDIR=$work/tmp
  [ "$(stat -f -c %T "$work")" != tmpfs ] || TMPDIR=/var/tmp/vantrel-e2e-$$
  mkdir -p "$TMPDIR"
}

# Writes FILE, which a session's script sources before the program starts:
# a speech server of the test's own, whose voice writes what it is given
# into $out/spoken.txt and plays into no sound device (speech-dispatcher's own
# voices wait for a sound server, which a machine without sound does not
# have), and Orca, the screen reader, speaking through it, its speech in
# $out/orca.debug. Its exit trap stops them, and the process whose id is in
# the session's variable DESKTOP (the compositor or window manager).
#
#   own_screen_reader FILE DESKTOP
own_screen_reader() {
  local script=$1 desktop=$2 speech=$work/speech modules
  command -v orca >/dev/null || fail "orca is missing (apt-get install orca)"
  modules=$(dirname "$(ls /usr/lib/speech-dispatcher-modules/sd_generic \
    /usr/lib/*/speech-dispatcher-modules/sd_generic 2>/dev/null | head -1)")
  [ -x "$modules/sd_generic" ] || fail "speech-dispatcher's generic voice is missing"
  mkdir -p "$speech/conf/modules" "$out/speech-logs"
  cat >"$speech/conf/speechd.conf" <<CONF
LogLevel 3
LogDir "$out/speech-logs"
AddModule "written" "sd_generic" "written.conf"
DefaultModule written
DefaultLanguage "en"
AudioOutputMethod "libao"
CONF
  # The voice opens the sound device even where it plays nothing: libao's
  # device that plays into nothing.
  printf 'default_driver=null\n' >"$speech/.libao"
  cat >"$speech/conf/modules/written.conf" <<CONF
GenericExecuteSynth "echo \\'\$DATA\\' >>$out/spoken.txt"
AddVoice "en" "MALE1" "en"
GenericLanguage "en" "en" "utf-8"
CONF
  : >"$out/spoken.txt"
  cat >"$script" <<ORCA
HOME="$speech" setsid speech-dispatcher -s -t 0 -C "$speech/conf" -m "$modules" -c unix_socket \\
  -S "$speech/socket" -P "$speech/pid" -L "$out/speech-logs" >"$out/speechd.log" 2>&1 &
speechd=\$!
for _ in \$(seq 100); do [ -S "$speech/socket" ] && break; sleep 0.1; done
[ -S "$speech/socket" ] || { echo "FAILED: the speech server did not start" >&2; exit 1; }
export SPEECHD_ADDRESS=unix_socket:$speech/socket
HOME="$work" orca --debug-file "$out/orca.debug" -u "$work/orca-settings" >"$out/orca.log" 2>&1 &
orca=\$!
# The speech server and its voice, as one group; Orca waited for (killed
# after 10 s), since it refuses to start while another of the same user
# still runs, and the next test's may start at once.
# The desktop too is waited for: one still ending when the session's display
# goes would outlive the test.
stop_screen_reader() {
  local pid
  kill \${$desktop:-} \$orca 2>/dev/null || true
  for pid in \${$desktop:-} \$orca; do
    # (Ended once it is gone or a zombie, which the wait then reaps.)
    for _ in \$(seq 100); do
      case \$(ps -o stat= -p \$pid 2>/dev/null) in "" | Z*) break ;; esac
      sleep 0.1
    done
    kill -9 \$pid 2>/dev/null || true
    wait \$pid 2>/dev/null || true
  done
  kill -- -\$speechd 2>/dev/null || true
}
trap stop_screen_reader EXIT
# Up once it is on the accessibility bus (its debug file is written in
# blocks, later).
/usr/bin/python3 "$e2e_dir/on_the_bus.py" orca ||
  { echo "FAILED: Orca did not start: \$(cat "$out/orca.log")" >&2; exit 1; }
ORCA
}

# What Orca said ($out/orca.debug) is what the program's windows say, each
# count once, and the speech reached the test's own speech server.
check_heard() {
  /usr/bin/python3 "$e2e_dir/spoken.py" "$out/orca.debug" ||
    fail "Orca did not say what the program's windows say"
  grep -q 'Busy fitting pictures' "$out/spoken.txt" ||
    fail "the speech server heard nothing of the busy window: $(head -c 300 "$out/spoken.txt")"
}

# Starts the program on the prefix; on the cores program_cores names, where
# set (so that its work takes as long on a machine of many cores as a
# person's busy window stays up).
start_program() {
  local on_cores=()
  [ -z "${program_cores:-}" ] || on_cores=(taskset -c "$program_cores")
  # On the display, whatever platform the unit tests around it were given.
  "${on_cores[@]}" env -u QT_QPA_PLATFORM WINEPREFIX="$prefix" XDG_RUNTIME_DIR="$work" "$program" "$@" \
    >"$out/program.log" 2>&1 &
  program_pid=$!
}

wait_for_exit() {
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || return 0; sleep 0.1; done
  fail "the program did not end after the last answer"
}

# Clicks the one button of a question, which sits centred at its bottom.
click_single_button() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$1") || fail "window $1 vanished"
  eval "$geometry"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 30)) click 1
}

# Waits (boundedly) for a visible window of the program whose name matches.
# A window counts once it has kept its name for a moment: a new window carries
# the program's name until the toolkit gives it its title, and the busy window
# comes and goes between two questions.
wait_window() {
  local pattern=$1 w
  for _ in $(seq 150); do
    for w in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
      if xdotool getwindowname "$w" 2>/dev/null | grep -qE "$pattern"; then
        sleep 0.3
        if xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' &&
          xdotool getwindowname "$w" 2>/dev/null | grep -qE "$pattern"; then
          echo "$w"
          return 0
        fi
      fi
    done
    sleep 0.1
  done
  fail "no window matching '$pattern'"
}

wait_gone() {
  for _ in $(seq 150); do
    xdotool getwindowgeometry "$1" >/dev/null 2>&1 || return 0
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  fail "window $1 stayed open"
}

# Finds the window and gives it the keyboard focus. The toolkit may replace a
# window while it sets it up, so a window that vanished is looked up again.
focus_window() {
  local pattern=$1 w
  for _ in $(seq 30); do
    w=$(wait_window "$pattern")
    if timeout 5 xdotool windowfocus --sync "$w" 2>/dev/null; then
      echo "$w"
      return 0
    fi
    sleep 0.1
  done
  fail "could not focus a window matching '$pattern'"
}

# Types TEXT into the window whose name matches PATTERN (a chooser) and
# confirms it with Return.
choose() {
  local w
  w=$(focus_window "$1")
  xdotool type --delay 10 "$2"
  xdotool key Return
  wait_gone "$w"
}

# Answers a question with the button of that number (1 for the first),
# reached with Tab; takes the screenshot SHOT of it first if one is named.
answer() {
  local w keys=()
  w=$(focus_window "$question")
  [ -z "${2:-}" ] || shot "$2"
  for _ in $(seq "$1"); do keys+=(Tab); done
  xdotool key "${keys[@]}" space
  wait_gone "$w"
}

# Clicks the one button of the closing question, after its screenshot SHOT,
# and waits for the program to end.
finish() {
  local w
  w=$(wait_window "$question")
  shot "$1"
  click_single_button "$w"
  wait_for_exit
}

source_prompt='^Please select which set of pictures to install$'
destination_prompt='^Please select/create folder for pictures to be stored on your hard drive$'

shot() {
  sleep 0.3  # let the window finish drawing
  import -window root "$out/$1.png"
}

# The demo's Pictures/Holiday holds two pictures too large for the game, so a
# run from it is first asked whether to make copies of them that fit; the
# tests that copy the folder's own files answer "No".
decline_fitting() {
  local w
  w=$(focus_window "$question")
  xdotool key Tab Tab space
  wait_gone "$w"
}

# Answers the source chooser with SOURCE, the question about fitting (from
# Pictures/Holiday) with "No", the report with "OK" and the
# destination chooser with DESTINATION; takes the screenshot SHOT of the typed
# destination if one is named.
choose_source_and_destination() {
  local source=$1 destination=$2 shot_name=${3:-} w
  w=$(focus_window '^Please select which set of pictures to install$')
  xdotool type --delay 10 "$source"
  xdotool key Return
  wait_gone "$w"
  case $source in 'Pictures/Holiday' | 'Pictures\Holiday') decline_fitting ;; esac
  w=$(focus_window "$question")
  xdotool key Tab space
  wait_gone "$w"
  w=$(focus_window '^Please select/create folder for pictures to be stored on your hard drive$')
  xdotool type --delay 10 "$destination"
  [ -z "$shot_name" ] || shot "$shot_name"
  xdotool key Return
  wait_gone "$w"
}

# The question dialogs carry no title of their own: the toolkit names them
# after the program.
question='^Vantrel$'

# After a whole run from Pictures/Holiday into ExtraImages/Holiday 2026: the five
# accepted pictures copied byte for byte, nothing else, and the game definition
# file with the folder added as ITEM (its quoted form, as the run writes it).
check_whole_run_disk() {
  local item=$1 source target expected actual f
  source=$prefix/drive_c/Pictures/Holiday
  target="$prefix/drive_c/ExtraImages/Holiday 2026"
  expected="Sunset.JPG animated-looking.jpeg beach.jpg evening.png harbour.bmp"
  actual=$(cd "$target" && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  [ "$actual" = "$expected" ] || fail "copied '$actual', expected '$expected'"
  for f in $expected; do cmp -s "$source/$f" "$target/$f" || fail "$f differs from its source"; done
  printf '%s\r\n' "title=Lumetra" "imagedirlist=['C:/ExtraImages/Cats',$item,]" "sound=on" \
    >"$work/expected.gamedef"
  cmp "$work/expected.gamedef" "$prefix/drive_c/velcon/games/Lumetra.gamedef" ||
    fail "the game definition file is not as expected"
}

# After accessible_run.py took the camera photos whole, the destination typed
# into the chooser: the 60 copies are in the folder typed, and the game file
# names it.
check_typed_run() {
  local count
  count=$(ls "$prefix/drive_c/ExtraImages/Camera fitted" 2>/dev/null | wc -l)
  [ "$count" = 60 ] ||
    fail "copied $count pictures into 'Camera fitted', expected 60: $(ls "$prefix/drive_c/ExtraImages")"
  grep -q "'C:/ExtraImages/Camera fitted'" "$prefix/drive_c/velcon/games/Lumetra.gamedef" ||
    fail "the game file names another folder: $(grep imagedirlist "$prefix/drive_c/velcon/games/Lumetra.gamedef")"
}

# ... as a Wayland client, its requests and events in $out/wayland.log: typed
# keys reached the program, and it asked for no activation (the compositor
# gives the keyboard to each window as it opens: a request besides is at best
# needless, and one that comes late is shown as a notification on GNOME).
check_typed_wayland_run() {
  check_typed_run
  grep -q 'wl_keyboard@[0-9]*\.key(' "$out/wayland.log" || fail "no typed key reached the program"
  ! grep -q 'get_activation_token' "$out/wayland.log" ||
    fail "the program asked for activation $(grep -c 'get_activation_token' "$out/wayland.log") times"
}

# The room the program's windows take in the screenshot $out/$1.png: the
# bounding box of their grey, below the first $2 rows (a shell's top bar).
window_room() {
  convert "$out/$1.png" -crop "1280x$((1024 - $2))+0+$2" +repage \
    -fill black +opaque 'rgb(239,239,239)' -format '%@' info:
}

# Every question of the screenshots named sits over the main window, centred
# across it (to a few pixels): drawn where the compositor put it, not where
# it said it would, since a compositor's log may say it centred a window it
# drew elsewhere. The question is the rectangle
# of its edge, a line of the theme's text colour made faint (grey 131 on the
# light ground), the main window that of its light ground (grey 239), each
# found by its long runs of that grey (e2e/rectangle.py).
check_questions_over_main() {
  local shot question main
  for shot in "$@"; do
    question=$(/usr/bin/python3 "$e2e_dir/rectangle.py" "$out/$shot.png" 131 100)
    main=$(/usr/bin/python3 "$e2e_dir/rectangle.py" "$out/$shot.png" 239 400)
    awk -v q="$question" -v m="$main" 'BEGIN {
      if (split(q, a, /[x+]/) != 4 || split(m, b, /[x+]/) != 4) exit 1
      qx = a[3] + a[1] / 2; mx = b[3] + b[1] / 2
      if (qx - mx > 4 || mx - qx > 4) exit 1
      if (a[4] < b[4] || a[4] + a[2] > b[4] + b[2]) exit 1
    }' || fail "the question in $shot.png (${question:-none}) is not centred over the main window (${main:-none})"
  done
}

# The busy window covers the main window: it takes the same room on the
# screen as the main window with the report centred over it (to a pixel or
# two: a compositor may draw a window's edge in a shade of its own).
check_busy_over_main() {
  local busy main
  busy=$(window_room busy-2 "$1")
  main=$(window_room report "$1")
  awk -v a="$busy" -v b="$main" 'BEGIN {
    n = split(a, x, /[x+]/); split(b, y, /[x+]/)
    for (i = 1; i <= 4; i++) if (n != 4 || x[i] - y[i] > 2 || y[i] - x[i] > 2) exit 1
  }' || fail "the busy window ($busy) is not where the main window is ($main)"
}
