// The other half.
#include "a/a.h"
