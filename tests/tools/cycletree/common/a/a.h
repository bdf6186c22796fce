// SPDX-License-Identifier: GPL-3.0-or-later
// Half of a cycle the check must find.
#include "b/b.h"
