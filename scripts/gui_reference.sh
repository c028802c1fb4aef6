#!/usr/bin/env bash
# Makes a window test's last capture its reference picture, after review.
#
#   scripts/gui_reference.sh NAME [BUILD]
#
# A window test keeps what it captured as BUILD/tests/gui-output/NAME/actual.png
# (BUILD defaults to build/). Look at that picture first; when it is right,
# this copies it to tests/references/NAME.png, to be committed with the test.
# Tests never write references themselves.
set -euo pipefail
name=${1:?usage: scripts/gui_reference.sh NAME [BUILD]}
build=${2:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
actual="$root/$build/tests/gui-output/$name/actual.png"
[ -f "$actual" ] || { echo "no capture $actual: run the window test first" >&2; exit 1; }
mkdir -p "$root/tests/references"
cp "$actual" "$root/tests/references/$name.png"
echo "tests/references/$name.png <- $actual ($(identify -format '%wx%h' "$actual"))"
