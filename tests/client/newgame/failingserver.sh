#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Stands in for a server program that ends at once with an error.
echo "Invalid port-option: 0 " >&2
echo "Port must be between 1 and 65535 " >&2
exit 1
