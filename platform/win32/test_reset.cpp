#include "reset.h"

void win32_test_reset() {}
