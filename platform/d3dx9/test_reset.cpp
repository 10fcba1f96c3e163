/* The compiler keeps no test state of its own: its faults live in the shared table. */
#include "reset.h"

void d3dx9_test_reset() {}
