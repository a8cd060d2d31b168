#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
# Extra arguments go to the application, e.g. --idiom pad.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Built build/battery-estimator, but there is no display to show its window (neither DISPLAY nor WAYLAND_DISPLAY is set)."
    exit 1
fi
exec build/battery-estimator "$@"
