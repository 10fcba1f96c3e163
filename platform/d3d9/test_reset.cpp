#include "reset.h"

void d3d9_test_reset() {}
