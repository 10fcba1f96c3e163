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
void (*g_driver_warmer)();
bool g_driver_load_started;
bool g_driver_load_running;
pthread_t g_driver_thread;
pthread_mutex_t g_driver_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_driver_signal = PTHREAD_COND_INITIALIZER;
// Under g_driver_lock: the first step done, and whether the second is wanted once told.
bool g_driver_loaded;
bool g_driver_told;
bool g_driver_warm;

void *run_driver_loader(void *)
{
    g_driver_loader();
    pthread_mutex_lock(&g_driver_lock);
    g_driver_loaded = true;
    pthread_cond_broadcast(&g_driver_signal);
    while (!g_driver_told)
        pthread_cond_wait(&g_driver_signal, &g_driver_lock);
    const bool warm = g_driver_warm;
    pthread_mutex_unlock(&g_driver_lock);
    if (warm)
        g_driver_warmer();
    return nullptr;
}

void tell_driver_thread(bool warm)
{
    if (!g_driver_told) {
        g_driver_told = true;
        g_driver_warm = warm;
        pthread_cond_broadcast(&g_driver_signal);
    }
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

void layer_set_driver_loader(void (*load)(), void (*warm)())
{
    g_driver_loader = load;
    g_driver_warmer = warm;
}

void layer_start_driver_load()
{
    if (!g_driver_loader || g_driver_load_started)
        return;
    g_driver_load_started = true;
    g_driver_load_running = pthread_create(&g_driver_thread, nullptr, run_driver_loader, nullptr) == 0;
}

void layer_wait_for_driver_loaded(bool warm)
{
    if (!g_driver_load_running)
        return;
    pthread_mutex_lock(&g_driver_lock);
    tell_driver_thread(warm);
    while (!g_driver_loaded)
        pthread_cond_wait(&g_driver_signal, &g_driver_lock);
    pthread_mutex_unlock(&g_driver_lock);
}

void layer_wait_for_driver_load()
{
    if (!g_driver_load_running)
        return;
    pthread_mutex_lock(&g_driver_lock);
    tell_driver_thread(false);
    pthread_mutex_unlock(&g_driver_lock);
    pthread_join(g_driver_thread, nullptr);
    g_driver_load_running = false;
}
