// SPDX-License-Identifier: GPL-3.0-or-later
// Includes in one direction only are no cycle.
#include "a/a.h"
