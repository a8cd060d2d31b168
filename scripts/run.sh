#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
# Extra arguments go to the application, e.g. --idiom pad.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# The program answers --help and --version without a display, and says so itself when it needs one.
exec build/battery-estimator "$@"
