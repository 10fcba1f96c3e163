/* Work one half of the layer begins while the program is still starting up:
   the compiler's server is started at the program's first calls (registering
   its window class, making the Direct3D object) and builds glslang's tables
   while the program creates its window and device. The halves never include
   each other, so the compiler registers that work here. */
#ifndef LAYER_EARLY_START_H
#define LAYER_EARLY_START_H

/* One hook; the compiler sets it during static initialisation. */
void layer_set_start_hook(void (*hook)());

/* Called by RegisterClassExA and Direct3DCreate9; the hook makes later calls cheap. */
void layer_program_starting();

#endif
