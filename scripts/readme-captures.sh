#!/usr/bin/env bash
# Prints the text captures that README.md shows, as Markdown code blocks: the window of
# QRVN and a page of QRVS, each taken from the real program on a tmux terminal of 80x25
# in a scratch folder holding the programs and the full database built by QRVNGEN.
# Usage: scripts/readme-captures.sh [BUILD_DIR]   (the programs must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
socket=qrvn-captures-$$
tmux=(tmux -L "$socket" -f /dev/null)
cleanup() {
  "${tmux[@]}" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$build"/bin/QRVN "$build"/bin/QRVS "$build"/bin/QRVNGEN "$build"/bin/QRVN[1-5].DAT "$work"/
(cd "$work" && echo YES | ./QRVNGEN >/dev/null)

screen() { "${tmux[@]}" capture-pane -p -t capture; }

# capture COMMAND_LINE TEXT: runs the command line in the scratch folder, waits until
# the screen shows TEXT and then stays still, and prints the screen without trailing
# blanks and blank lines.
capture() {
  "${tmux[@]}" new-session -d -s capture -x 80 -y 25 -c "$work" -e LANG=C.UTF-8 -e TERM=screen "$1; sleep 60"
  local previous="" current
  for _ in $(seq 200); do
    sleep 0.1
    current=$(screen)
    if [[ $current == *"$2"* && $current == "$previous" ]]; then break; fi
    previous=$current
  done
  echo '```text'
  screen | sed 's/[[:space:]]*$//' | awk 'NF { while (blank) { print ""; blank-- } print; next } { blank++ }'
  echo '```'
  "${tmux[@]}" kill-session -t capture
}

capture ./QRVN "Quorvane v1.00"
echo
capture "./QRVS Saint, MI" "No More Matches Found"
