#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package Chompo needs to build, play and test.
# Usage: tools/install-deps.sh [--test]   (--test adds what the test suites use)
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qtbase5-dev libprotobuf-dev protobuf-compiler libenet-dev
    # The server asks the home router to forward its port.
    libminiupnpc-dev
    # Phonon with a real back end in one go: the dev package alone pulls the
    # silent null back end, which conflicts with every real one.
    libphonon4qt5-dev phonon4qt5 phonon4qt5-backend-gstreamer
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
    # The audio plug-in mutes the game at the sound server and decodes the
    # loops' clips.
    libpulse-dev libvorbis-dev
    # lupdate and lrelease for the client's translations, CMake's
    # Qt5LinguistTools, and the toolkit's own translations it loads.
    qttools5-dev-tools qttools5-dev qttranslations5-l10n
    # Gamepads steer the figures.
    libqt5gamepad5-dev
)
if [ "${1:-}" = "--test" ]; then
    packages+=(
        xvfb xdotool x11-apps imagemagick
        pulseaudio pulseaudio-utils sox libsox-fmt-all
        phonon4qt5-backend-vlc vlc-plugin-base
        # The packet-loss suite's network namespace and its loss rules.
        iproute2 nftables
        # The home hosting suite's router.
        miniupnpd-nftables
        # The install and package checks.
        desktop-file-utils shared-mime-info appstream man-db systemd dpkg-dev debhelper file lintian curl xauth
        # The check that no test or script starts a client on a real network.
        python3
        # The fuzz targets (libFuzzer) and the symbolizer of sanitizer reports.
        clang libclang-rt-14-dev llvm
        # The layout check of the sources.
        clang-format
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
