#include "servermode.h"

bool serverMode = false;
