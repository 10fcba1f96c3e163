/* Messages to the user on standard output, or to a tool's sink. */
#include "render.h"

#include <stdarg.h>
#include <stdio.h>

#include <vector>

static MessageSink g_sink = NULL;

void set_message_sink(MessageSink sink) { g_sink = sink; }

void print_message(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (g_sink) {
        // Compiler messages have no length limit: measure, then format.
        va_list measuring;
        va_copy(measuring, arguments);
        int length = vsnprintf(NULL, 0, format, measuring);
        va_end(measuring);
        std::vector<char> text(length > 0 ? (size_t)length + 1 : 1, '\0');
        if (length > 0)
            vsnprintf(text.data(), text.size(), format, arguments);
        g_sink(text.data());
    } else {
        vprintf(format, arguments);
        // A pipe or a file is fully buffered: without this a log sees nothing until exit.
        fflush(stdout);
    }
    va_end(arguments);
}
