/* Linked into every test program: the compiler checks its pass list on every
   compile of the tests (layer_check_compile_passes), from start-up on, so
   that the compile server is started with the checks on. */
#include <layer_test.h>

namespace {

const bool kChecksOn = (layer_check_compile_passes(true), true);

}  // namespace
