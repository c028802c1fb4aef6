#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only missing packages are installed; nothing is printed when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git python3
    clang libclang-rt-14-dev llvm
    libffi-dev libgtest-dev libgmock-dev libbenchmark-dev
    juce-modules-source juce-tools
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libexpat1-dev zlib1g-dev
    libpng-dev libjpeg-dev
    libosmesa6-dev libglu1-mesa-dev        # offscreen OpenGL in software (OSMesa) with GLU: the sketch object
    libsqlite3-dev                          # SQLite: the class-name catalogue of completion
    libpango1.0-dev libcairo2-dev libharfbuzz-dev   # native text: Pango shaping with HarfBuzz, cairo drawing
    fontconfig fonts-liberation2 fonts-dejavu       # the free fonts the system's default font names map to
    libharfbuzz-bin                                 # hb-shape, which the text tests compare with
    libgdk-pixbuf-2.0-dev librsvg2-common   # the image importer, with its SVG reader
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev   # FFmpeg: movie frames for the picture importer
    ffmpeg                                  # makes the movies the picture tests read, and extracts the frames they compare with
    pngcheck librsvg2-bin                   # checkers the graphics tests compare with
    xvfb xauth
    midicsv                                 # midicsv and csvmidi, which the sequencer tests compare with
    locales rapidjson-dev
    python3-opencv python3-numpy netpbm    # the marker library's tests compare with OpenCV and numpy
    libopencv-dev                          # OpenCV's C++ library, for the marker library's benchmark only
    jq                                     # reads the files the program's tests have it write
    libapriltag-dev                        # AprilTag, beside OpenCV in the marker benchmark only
    imagemagick                            # identify, which the image file tests check with; import and compare for window tests
    libxml2-utils                          # xmllint, which the XML tests check written files with
    libxml2-dev                            # libxml2, for the XML benchmark only
    sox sndfile-programs                   # soxi and sndfile-info, which the sound-file header tests compare with
    libsndfile1-dev                        # libsndfile, beside the sound-file header reader in its benchmark only
    openbox xdotool x11-utils wmctrl       # the window tests' window manager, input, and window queries
    xclip                                  # the window tests read the X clipboard with it
    xdg-utils                              # xdg-open, which opens web pages and reference pages in the desktop's programs
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale with a decimal comma, so that tests can show number text never
# follows the process locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
