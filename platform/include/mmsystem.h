/* The multimedia timer of the Win32 subset, for Linux: the millisecond tick.
   Implemented in platform/win32. */
#ifndef LAYER_MMSYSTEM_H
#define LAYER_MMSYSTEM_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

DWORD WINAPI timeGetTime(void);

#ifdef __cplusplus
}
#endif

#endif
