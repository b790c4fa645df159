#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Sorvelin need.
# Packages already installed are skipped, so a second run does nothing.
# Works as root or through sudo.
set -euo pipefail

packages=(
  # toolchain; Clang with libFuzzer and the sanitizers' runtimes for the clang and fuzz presets
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  # style: clang-format and git clang-format for scripts/check-format.sh
  clang-format
  # window toolkit, sound output, font matching
  qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins libfontconfig-dev
  # fonts covering Chinese: a sans and a serif (Song) face
  fonts-noto-cjk
  # speech engine
  libespeak-ng-dev espeak-ng-data libspeex-dev libopencore-amrnb-dev
  libopencore-amrwb-dev libvo-amrwbenc-dev libsoxr-dev libpugixml-dev
  # Chinese lexicon, compiled at build time: jieba's word list, Rime's Mandarin and Cantonese
  # dictionaries, Unihan-based character readings, OpenCC for simplified to traditional
  python3-jieba rime-data-terra-pinyin rime-data-jyut6ping3 golang-github-mozillazg-go-pinyin-dev
  libopencc-dev opencc
  # command-line speaker
  libcli11-dev
  # command-line speaker: compressed output files (FLAC, Ogg Vorbis, Opus, MP3)
  libsndfile1-dev
  # tests: unit tests, a virtual display, a private sound server
  libgtest-dev libgmock-dev xvfb xauth pulseaudio pulseaudio-utils
  # tests: checking the installed desktop entry
  desktop-file-utils
  # benchmark peers: the same work done by command-line tools; the start-up benchmark's X client
  espeak-ng sox speex libxcb1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "bootstrap: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
