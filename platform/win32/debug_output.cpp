/* OutputDebugStringA: the debugger output channel is standard error here,
   one line per call. */
#include <windows.h>

#include <stdio.h>

void WINAPI OutputDebugStringA(LPCSTR text)
{
    /* One write per call, so lines from elsewhere never land inside it. */
    fprintf(stderr, "%s\n", text ? text : "");
    fflush(stderr);
}
