#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program in the ready folder
# (the programs and the import files side by side).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
cd "$root/build/bin"
if [ -x ./QRVN ]; then exec ./QRVN; fi
exec ./QRVS "$@"
