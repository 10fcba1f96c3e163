/* The layer's HLSL compiler: one entry point of a ps_3_0 source file to the
   layer's shader code (GLSL 330 core with its register, sampler and input
   maps), through glslang, SPIRV-Cross and a check of the GLSL it produced. */
#ifndef LAYER_HLSL_COMPILE_H
#define LAYER_HLSL_COMPILE_H

#include <d3dx9.h>

#include "shader_code.h"

#include <string>
#include <utility>
#include <vector>

struct HlslCompileRequest {
    std::string file;
    std::vector<std::pair<std::string, std::string>> defines;
    ID3DXInclude *include = nullptr;  // NULL: files are read relative to the including file
    std::string entry;
    std::string profile;
    DWORD flags = 0;
};

struct HlslCompileResult {
    bool ok = false;
    bool unreadable = false;  // the source file itself could not be read
    ShaderCode code;
    std::string messages;  // diagnostic lines, warnings too on success
};

HlslCompileResult compile_hlsl(const HlslCompileRequest &request);

/* glslang builds its tables of built-in functions on the first parse of each
   language in a process, which costs far more than a compile: this builds
   them for HLSL and for the GLSL check, once. A child forked afterwards
   inherits them. */
void prepare_hlsl_compiler();

#endif
