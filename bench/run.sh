#!/usr/bin/env bash
# Installs what is missing, builds Sorvelin and prints the figures of every benchmark, each
# program on its own: the speech engine against Debian's command-line tools, the audio stage, the
# program's start-up, and the window's runs with the real engine and sound output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default
build=build/default
"$build/bench/engine_benchmark" --runs 7 2>/dev/null
echo
"$build/bench/audio_pipeline_benchmark"
echo
# A private sound server and a virtual X display, as a desktop would give them.
scripts/test-env.sh xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
  sh -c "'$build/bench/startup_benchmark' '$build/bin/sorvelin' 10 && echo && '$build/bench/window_benchmark'"
echo && python3 bench/say_stream_benchmark.py --build "$build"
