// SPDX-License-Identifier: GPL-3.0-or-later
// The other half.
#include "a/a.h"
