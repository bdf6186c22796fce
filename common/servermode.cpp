// SPDX-License-Identifier: GPL-3.0-or-later
#include "servermode.h"

bool serverMode = false;
