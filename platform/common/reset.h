/* Each half of the layer forgets its test state (key state, clock offset,
   pacing switch, ...) in one function of its own; layer_reset calls them all. */
#ifndef LAYER_RESET_H
#define LAYER_RESET_H

void win32_test_reset();
void d3d9_test_reset();
void d3dx9_test_reset();

#endif
