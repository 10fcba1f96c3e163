/* timeGetTime: milliseconds on the monotonic clock, wrapping at 32 bits, plus
   the offset tests add. */
#include "win32_internal.h"

#include <layer_test.h>
#include <mmsystem.h>

#include <time.h>

namespace {

DWORD g_offset;

}  // namespace

DWORD tick_now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
    return (DWORD)ms + g_offset;
}

DWORD WINAPI timeGetTime(void) { return tick_now(); }

void layer_set_tick_offset(DWORD milliseconds) { g_offset = milliseconds; }

void timer_reset() { g_offset = 0; }
