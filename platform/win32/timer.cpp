/* timeGetTime: milliseconds on the monotonic clock, wrapping at 32 bits, plus
   the offset tests add; or the tick a test holds it at. */
#include "win32_internal.h"

#include <layer_test.h>
#include <mmsystem.h>

#include <time.h>

namespace {

DWORD g_offset;
bool g_held;
DWORD g_held_tick;

}  // namespace

DWORD tick_now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
    return (DWORD)ms + g_offset;
}

DWORD WINAPI timeGetTime(void) { return g_held ? g_held_tick : tick_now(); }

void layer_set_tick_offset(DWORD milliseconds) { g_offset = milliseconds; }

void layer_hold_tick(DWORD milliseconds)
{
    g_held = true;
    g_held_tick = milliseconds;
}

void timer_reset()
{
    g_offset = 0;
    g_held = false;
}
