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

/* True when descriptor `fd` (0, 1 or 2) was closed as the program started,
   and now reads or writes /dev/null. */
bool layer_standard_descriptor_was_closed(int fd);

#endif
