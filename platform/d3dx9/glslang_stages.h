/* glslang's stages of the compile, as passes of compile_passes.cpp: the
   parse of main.fx and its includes as the text passes give them, the link,
   the resource mapping and the SPIR-V. */
#ifndef LAYER_GLSLANG_STAGES_H
#define LAYER_GLSLANG_STAGES_H

#include "compile_unit.h"

#include <string>

/* Rule: D3DXSHADER_PACKMATRIX_ROWMAJOR makes matrices row-major by default;
   with D3DXSHADER_PACKMATRIX_COLUMNMAJOR as well they stay column-major. */
bool flags_pack_row_major(DWORD flags);

/* glslang's process-wide tables, built once. */
void initialize_glslang();

/* An HLSL pixel shader of entry point `entry`, as the compile parses it. */
void set_hlsl_environment(glslang::TShader *shader, const std::string &entry);

/* The messages every parse and link is made with: HLSL in DX9 mode. */
extern const EShMessages kHlslMessages;

/* Parses main.fx, reading each file through the text passes; a shader
   glslang refuses for a constant index out of range is parsed again with
   that index marked, as many times as it has such indices, and the first
   parse's messages stand when that does not succeed. */
bool parse_hlsl(CompileUnit &unit, FileText *);

bool link_hlsl(CompileUnit &unit, FileText *);
bool map_hlsl_io(CompileUnit &unit, FileText *);
bool generate_spirv(CompileUnit &unit, FileText *);

#endif
