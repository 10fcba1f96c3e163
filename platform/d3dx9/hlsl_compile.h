/* The layer's HLSL compiler: one entry point of a ps_3_0 source file to the
   layer's shader code (GLSL 330 core with its register, sampler and input
   maps), through glslang, SPIRV-Cross and a check of the GLSL it produced. */
#ifndef LAYER_HLSL_COMPILE_H
#define LAYER_HLSL_COMPILE_H

#include "server/compile_protocol.h"

/* `read`, when given, receives every file the compile read, includes too;
   files given by an include handler are not listed. */
HlslCompileResult compile_hlsl(const HlslCompileRequest &request, std::vector<SourceRead> *read = nullptr);

/* glslang builds its tables of built-in functions on the first parse of each
   language in a process, which costs far more than a compile: this builds
   them for HLSL and for the GLSL check, once. A child forked afterwards
   inherits them. */
void prepare_hlsl_compiler();

#endif
