/* Messages to the user on standard output. */
#include "render.h"

#include <stdarg.h>
#include <stdio.h>

void print_message(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
    // A pipe or a file is fully buffered: without this a log sees nothing until exit.
    fflush(stdout);
}
