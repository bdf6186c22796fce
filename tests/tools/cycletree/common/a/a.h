// Half of a cycle the check must find.
#include "b/b.h"
