/* The Win32 half's part of layer_reset: windows, classes, queue, key state,
   clock offset and idle timer back to the start. */
#include "reset.h"
#include "win32_internal.h"

void win32_test_reset()
{
    windows_reset();
    classes_reset();
    messages_reset();
    keyboard_reset();
    timer_reset();
    screensaver_reset();
}
