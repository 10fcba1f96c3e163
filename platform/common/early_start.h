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

/* The GL half's loader of the GL driver stack (its libraries, the driver and
   its compiler's start), which the first GL window would otherwise load
   itself; set during static initialisation. */
void layer_set_driver_loader(void (*load)());

/* Runs the loader on a thread of its own, once per process, so that it loads
   while SDL's video starts; called by the first normal window before that
   start, after the compile server's fork (a thread copied by a fork in the
   middle of a load would leave the loader's lock held in the child). */
void layer_start_driver_load();

/* Waits for that thread, if it runs: before the window that loads the same
   libraries, so that the thread never outlives the call that started it and
   never meets the program's exit, which unloads them. */
void layer_wait_for_driver_load();

/* True when descriptor `fd` (0, 1 or 2) was closed as the program started,
   and now reads or writes /dev/null. */
bool layer_standard_descriptor_was_closed(int fd);

#endif
