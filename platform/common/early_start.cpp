/* The hook run as the program starts, and the standard descriptors made
   safe before anything else runs (see the header). */
#include "early_start.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

void (*g_start_hook)();
void (*g_driver_loader)();
bool g_driver_load_started;
bool g_driver_load_running;
pthread_t g_driver_thread;

void *run_driver_loader(void *)
{
    g_driver_loader();
    return nullptr;
}

bool g_closed_at_start[3];

/* open returns the lowest free number, so with 0-2 taken in order each
   closed one receives /dev/null itself. */
void open_closed_standard_descriptors(int, char **, char **)
{
    for (int fd = 0; fd < 3; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0)
            continue;
        if (opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
        g_closed_at_start[fd] = true;
    }
}

/* The executable's pre-initialisation array runs before the initialisers of
   every shared library it loads and before any static constructor: the
   earliest code of a program. This file is linked into every program of
   the layer, since the compiler's start hook lives here. */
__attribute__((section(".preinit_array"),
               used)) void (*const g_open_closed)(int, char **, char **) = open_closed_standard_descriptors;

}  // namespace

void layer_set_start_hook(void (*hook)()) { g_start_hook = hook; }

void layer_program_starting()
{
    if (g_start_hook)
        g_start_hook();
}

bool layer_standard_descriptor_was_closed(int fd) { return fd >= 0 && fd < 3 && g_closed_at_start[fd]; }

void layer_set_driver_loader(void (*load)()) { g_driver_loader = load; }

void layer_start_driver_load()
{
    if (!g_driver_loader || g_driver_load_started)
        return;
    g_driver_load_started = true;
    g_driver_load_running = pthread_create(&g_driver_thread, nullptr, run_driver_loader, nullptr) == 0;
}

void layer_wait_for_driver_load()
{
    if (g_driver_load_running)
        pthread_join(g_driver_thread, nullptr);
    g_driver_load_running = false;
}
