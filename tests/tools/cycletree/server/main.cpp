// Includes in one direction only are no cycle.
#include "a/a.h"
