/* The live-object count behind ComObject, and the IID every object answers. */
#include "com_object.h"

#include <layer_test.h>

extern "C" const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {
int g_live_objects;
}

void layer_object_born() { g_live_objects++; }
void layer_object_died() { g_live_objects--; }
int layer_live_objects() { return g_live_objects; }
