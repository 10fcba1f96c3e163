/* Work one half of the layer begins while the program is still starting up:
   the compiler's server is started at the program's first calls (registering
   its window class, making the Direct3D object) and builds glslang's tables
   while the program creates its window and device. The halves never include
   each other, so the compiler registers that work here.

   Before that, before any library's initialisation or any static
   constructor: standard input, output and error, when closed, are opened on
   /dev/null, so that no descriptor made later (the compiler's socket, a
   file) takes their numbers and receives what is printed or read. */
#ifndef LAYER_EARLY_START_H
#define LAYER_EARLY_START_H

/* One hook; the compiler sets it during static initialisation. */
void layer_set_start_hook(void (*hook)());

/* Called by RegisterClassExA and Direct3DCreate9; the hook makes later calls cheap. */
void layer_program_starting();

/* The GL half's loader of the GL driver stack, which the first GL window
   would otherwise load itself, in two steps: `load` loads the libraries and
   starts the driver (its display); `warm` then does the driver's own first
   work that the window's GL does not share but finds done (its compiler's
   start), while SDL makes the window. Set during static initialisation. */
void layer_set_driver_loader(void (*load)(), void (*warm)());

/* Runs the loader on a thread of its own, once per process, so that it loads
   while SDL's video starts; called by the first normal window before that
   start, after the compile server's fork (a thread copied by a fork in the
   middle of a load would leave the loader's lock held in the child). */
void layer_start_driver_load();

/* Waits for the thread's first step, if it runs: before SDL loads and starts
   the same driver for the window: SDL's load would wait for the loader's lock
   in any case, and no driver documents its start as safe on two threads at
   once. The thread then takes its second step when `warm`, else it ends. */
void layer_wait_for_driver_loaded(bool warm);

/* Waits for the whole thread, if it runs (it ends after its first step unless
   told otherwise): once SDL has made the window, in the call that started it,
   so that the thread never outlives that call and never meets the program's
   exit, which unloads the driver. */
void layer_wait_for_driver_load();

/* True when descriptor `fd` (0, 1 or 2) was closed as the program started,
   and now reads or writes /dev/null. */
bool layer_standard_descriptor_was_closed(int fd);

#endif
