#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program where Phonon finds no back end: inside a private mount
# namespace an empty folder is laid over Phonon's back-end folder. No
# variable can hide that folder, Phonon always searches Qt's own plug-in
# folder. Needs root (as the test runs here and in CI); without it the
# suite is reported as skipped.
# Usage: without-backends.sh BACKEND_DIR PROGRAM [ARGS...]
set -eu
backends=$1
shift
if [ "${TUNORA_IN_NAMESPACE:-}" != 1 ]; then
    if ! unshare --mount true 2>/dev/null; then
        echo "SKIP: cannot make a mount namespace (needs root)"
        exit 77
    fi
    TUNORA_IN_NAMESPACE=1 exec unshare --mount "$0" "$backends" "$@"
fi
if [ -d "$backends" ]; then
    mount -t tmpfs -o size=1m,mode=0755 tunora-no-backends "$backends"
fi
exec "$@"
