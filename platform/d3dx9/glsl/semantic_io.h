/* The platform's inputs and outputs by semantic in the GLSL: the values of the
   inputs the compiler maps itself, and the render target of each output. */
#ifndef LAYER_SEMANTIC_IO_H
#define LAYER_SEMANTIC_IO_H

#include <string>

/* The GLSL value of an input the compiler maps itself (normalised "VPOS" or
   "VFACE"), for an input of `components` floats; empty for any other. */
std::string platform_input_value(const std::string &semantic, unsigned components);

/* The GL fragment output location for an output semantic ("COLOR0" ..
   "COLOR3", normalised); -1 when the semantic is not a colour. */
int platform_output_location(const std::string &semantic);

#endif
