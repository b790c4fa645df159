#!/usr/bin/env bash
# Runs a command inside the environment the test suite needs: Qt's offscreen platform and a
# private PulseAudio server whose default sink is a null sink (so tests can record what was
# played from its monitor). The server is stopped when the command ends.
set -euo pipefail

runtime=$(mktemp -d "${TMPDIR:-/tmp}/sorvelin-test-env.XXXXXX")
pulse_pid=""
cleanup() {
  if [ -n "$pulse_pid" ]; then
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$runtime"
export PULSE_RUNTIME_PATH="$runtime/pulse"
export PULSE_SERVER="unix:$runtime/pulse-native"
export SORVELIN_TEST_SINK=sorvelin_null
mkdir -p "$PULSE_RUNTIME_PATH"

pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit=true \
  --log-target=file:"$runtime/pulseaudio.log" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$runtime/pulse-native" \
  -L "module-null-sink sink_name=$SORVELIN_TEST_SINK rate=48000" \
  -L "module-always-sink" &
pulse_pid=$!

for _ in $(seq 1 100); do
  if pactl info >/dev/null 2>&1; then break; fi
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "test-env: the private PulseAudio server did not start; its log:" >&2
  cat "$runtime/pulseaudio.log" >&2 || true
  exit 1
fi
pactl set-default-sink "$SORVELIN_TEST_SINK"

export QT_QPA_PLATFORM=offscreen
"$@"
