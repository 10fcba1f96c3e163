/* The compiler's test state: the isolation switch, the pass list's checks
   and the compile server's process id; its faults live in the shared table. */
#include <layer_test.h>

#include "pass_driver.h"
#include "server/compile_server.h"
#include "reset.h"

void layer_set_compile_isolation(bool on) { set_compile_isolation(on); }

void layer_check_compile_passes(bool on) { set_pass_checks(on); }

int layer_compile_server() { return compile_server_process(); }

void d3dx9_test_reset() { set_compile_isolation(true); }
