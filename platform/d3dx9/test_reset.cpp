#include "reset.h"

void d3dx9_test_reset() {}
