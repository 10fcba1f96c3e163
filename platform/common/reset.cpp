/* layer_reset: every half's test state back to the start. */
#include "faults.h"
#include "reset.h"

#include <layer_test.h>

void layer_reset()
{
    layer_faults_reset();
    win32_test_reset();
    d3dx9_test_reset();
    d3d9_test_reset();
}
