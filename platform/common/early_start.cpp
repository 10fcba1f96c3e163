/* The hook run as the program starts (see the header). */
#include "early_start.h"

namespace {

void (*g_start_hook)();

}  // namespace

void layer_set_start_hook(void (*hook)()) { g_start_hook = hook; }

void layer_program_starting()
{
    if (g_start_hook)
        g_start_hook();
}
