#!/usr/bin/env bash
# Pictures of the program's windows for the documentation: builds the desktop program
# and lets it grab its own System, Range and Table views, the about box, the Options
# dialog, System Properties, the Matrix Data Editor (grid and preview), the help window, a
# comparison with a wider radiator, Goal Seek and Study on the race car example (and the
# road car's System view, Range chart and the page of its radiator behind another
# exchanger), on the offscreen platform,
# into docs/screenshots/, with a page of the printed
# report. The user guide shows them, in the repository and inside the program
# (ui/help.qrc), so rebuild after running this.
#   scripts/screenshots.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DOX_BUILD_UI=ON >/dev/null
fi
cmake --build "$build" --target oxtavel oxdata -j2

# A clean, private configuration: no stored window position or recent files, and
# nothing written into the user's own settings.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
# The race car compared with itself with a left radiator 100 mm wider (0.5 m): the
# difference chart and the drawing with the reference's values in brackets.
sed -e 's/"Water Circuit:Duct 1:MATRIX WIDTH": 0.4,/"Water Circuit:Duct 1:MATRIX WIDTH": 0.5,/' \
    examples/race-car.csy > "$scratch/race-car-wide-radiator.csy"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
  "$build/bin/oxtavel" --screenshots docs/screenshots examples/race-car.csy "$scratch/race-car-wide-radiator.csy" \
  2> >(grep -v "does not support" >&2)
# A radiator in the duct of another exchanger: the road car's page of it.
if [ -f examples/road-car.csy ]; then
  mkdir "$scratch/road-car"
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
    "$build/bin/oxtavel" --screenshots "$scratch/road-car" examples/road-car.csy 2> >(grep -v "does not support" >&2)
  cp "$scratch/road-car/properties-stack.png" docs/screenshots/
  # Its System view (the stack's labels and the summaries) and the Range chart from
  # standing still, where the fans' effect shows.
  cp "$scratch/road-car/system.png" docs/screenshots/road-car-system.png
  cp "$scratch/road-car/range.png" docs/screenshots/road-car-range.png
fi
# The printed report of the race car on a 41 x 31 grid with three channels: its first
# page (the header and the system drawing) and a continuation page of a wide table.
sed -e 's/"Environment:RANGE HEAT STEPS": 5/"Environment:RANGE HEAT STEPS": 30/' \
    -e 's/"Environment:RANGE SPEED STEPS": 6/"Environment:RANGE SPEED STEPS": 40/' \
    examples/race-car.csy > "$scratch/race-41x31.csy"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
  "$build/bin/oxtavel" --report "$scratch/report.pdf" "$scratch/race-41x31.csy" \
  --channel "Water Circuit/Engine/TOutPrimary" --channel "Water Circuit/Left Radiator/TOutAir" \
  --channel "Oil Circuit/Intercooler/TOutSecondary"
pdftoppm -r 60 -png -f 1 -l 1 -singlefile "$scratch/report.pdf" docs/screenshots/report-page1
pdftoppm -r 60 -png -f 4 -l 4 -singlefile "$scratch/report.pdf" docs/screenshots/report-wide-table
ls -l docs/screenshots/*.png
