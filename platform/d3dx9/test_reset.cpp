/* The compiler's test state: only the isolation switch; its faults live in the
   shared table. */
#include <layer_test.h>

#include "hlsl_compile_child.h"
#include "reset.h"

void layer_set_compile_isolation(bool on) { set_compile_isolation(on); }

void d3dx9_test_reset() { set_compile_isolation(true); }
