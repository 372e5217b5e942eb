#!/usr/bin/env bash
# The real program under Xvfb, started as from the desktop's menu: no
# WINEPREFIX, a home laid out as each launcher lays out its prefixes and
# settings (Lutris, Bottles, Steam's Proton in a second library, Heroic,
# PlayOnLinux, CrossOver). The game is found where the launcher keeps it,
# the pictures land in that prefix and its game file lists their folder; with
# the game in two prefixes the program asks which, and each answer and
# "Cancel" do what they say; with it nowhere the game question comes; and
# --prefix takes the prefix named, wherever the launchers' are.
#
#   launchers.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
source "$(dirname "$0")/lib.sh"
prefix=$work/demo
make_demo_prefix
demo=$prefix
home=$work/home

start_in_home() {
  env -u QT_QPA_PLATFORM -u WINEPREFIX HOME="$home" XDG_RUNTIME_DIR="$work" "$program" "$@" \
    >"$out/program.log" 2>&1 &
  program_pid=$!
}

# A fresh home with the demo game in each prefix named (relative to it).
lay_out_home() {
  rm -rf "$home"
  mkdir -p "$home"
  local p
  for p in "$@"; do
    mkdir -p "$(dirname "$home/$p")"
    cp -a "$demo" "$home/$p"
  done
}

# The whole run into ExtraImages/Holiday 2026, checked in the prefix PREFIX;
# the disk of every other prefix of the home is left as it was.
whole_run_into() {
  local before
  before=$(others_than "$1")
  choose_source_and_destination 'Pictures/Holiday' 'Holiday 2026'
  finish "$2"
  prefix=$home/$1 check_whole_run_disk "'C:/ExtraImages/Holiday 2026'"
  [ "$before" = "$(others_than "$1")" ] ||
    fail "the run changed the home outside $1: $(diff <(echo "$before") <(others_than "$1"))"
}

# Every file and folder of the home but those of the prefix PREFIX and the
# toolkit's own settings (Qt keeps its file dialog's in ~/.config).
others_than() {
  (cd "$home" && find . -path "./$1" -prune -o -path './.config/QtProject.conf' -prune \
    -o -path ./.config -prune -o -print | LC_ALL=C sort)
}

# Each launcher's own place, its settings as the launcher writes them.
runs=0
while IFS='|' read -r launcher place; do
  lay_out_home "$place"
  case $launcher in
    lutris)
      mkdir -p "$home/.config/lutris/games"
      printf 'game:\n  exe: %s\n  prefix: %s\nsystem: {}\nwine:\n  version: lutris-7.2\n' \
        "$home/$place/drive_c/velcon/lumetra.exe" "$home/$place" \
        >"$home/.config/lutris/games/lumetra-1700000000.yml"
      ;;
    bottles) printf 'Name: Games\nArch: win64\nRunner: soda-7.0-9\n' >"$home/$place/bottle.yml" ;;
    steam)
      mkdir -p "$home/.local/share/Steam/steamapps"
      printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n\t"1"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' \
        "$home/.local/share/Steam" "$home/Second Disk/SteamLibrary" \
        >"$home/.local/share/Steam/steamapps/libraryfolders.vdf"
      printf '"AppState"\n{\n\t"appid"\t\t"4242"\n\t"name"\t\t"Lumetra"\n}\n' \
        >"$home/Second Disk/SteamLibrary/steamapps/appmanifest_4242.acf"
      ;;
    heroic)
      mkdir -p "$home/.config/heroic/GamesConfig"
      printf '{"Lumetra": {"winePrefix": "%s", "wineVersion": {"type": "wine"}}, "version": "v0"}' \
        "$home/$place" >"$home/.config/heroic/GamesConfig/Lumetra.json"
      ;;
  esac
  start_in_home
  whole_run_into "$place" "found-$launcher"
  runs=$((runs + 1))
done <<'PLACES'
lutris|Lutris Prefixes/lumetra
bottles|.var/app/com.usebottles.bottles/data/bottles/bottles/Games
steam|Second Disk/SteamLibrary/steamapps/compatdata/4242/pfx
heroic|Heroic Games/Lumetra
playonlinux|.PlayOnLinux/wineprefix/Lumetra
crossover|.cxoffice/Lumetra
PLACES

# Two prefixes: the question names both; each answer takes its prefix. Its
# buttons: "Lutris: lumetra", "Bottles: Games", "Cancel".
for choice in 1 2; do
  lay_out_home Games/lumetra .local/share/bottles/bottles/Games
  start_in_home
  w=$(wait_window "$question")
  shot "two-prefixes-$choice"
  answer "$choice"
  case $choice in
    1) whole_run_into Games/lumetra "two-prefixes-lutris" ;;
    2) whole_run_into .local/share/bottles/bottles/Games "two-prefixes-bottles" ;;
  esac
done

# ... and "Cancel" ends the run with nothing made.
lay_out_home Games/lumetra .local/share/bottles/bottles/Games
listing_before=$(cd "$home" && find . | LC_ALL=C sort)
start_in_home
answer 3
wait_for_exit
[ "$listing_before" = "$(cd "$home" && find . -path ./.config/QtProject.conf -prune -o -print |
  LC_ALL=C sort)" ] || fail "Cancel at the question of prefixes changed the disk"

# No prefix holds the game: the game question, and "No" ends the run.
lay_out_home
mkdir -p "$home/.local/share/bottles/bottles/Empty/drive_c"
start_in_home
w=$(wait_window "$question")
shot game-missing
answer 2
wait_for_exit
[ ! -e "$home/.wine/drive_c/ExtraImages" ] || fail "the game question's No made a folder"

# --prefix names a prefix outside every launcher's place, and the one in
# Lutris's place is not looked at.
lay_out_home Games/lumetra "Own Place/lumetra"
start_in_home --prefix "$home/Own Place/lumetra"
whole_run_into "Own Place/lumetra" prefix-option

echo "launchers: the game found in $runs launchers' prefixes, the question of two, none, --prefix"
