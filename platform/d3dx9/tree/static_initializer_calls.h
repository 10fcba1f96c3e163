/* The calls glslang's call graph files under the wrong caller, put right on
   the parsed tree before the link checks the graph. */
#ifndef LAYER_STATIC_INITIALIZER_CALLS_H
#define LAYER_STATIC_INITIALIZER_CALLS_H

namespace glslang {
class TIntermediate;
}

/* The calls in static initializers become the entry point's. */
void attribute_static_initializer_calls(glslang::TIntermediate *tree);

#endif
