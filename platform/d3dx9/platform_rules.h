/* The platform's ps_3_0 rules where GLSL or glslang's HLSL front end differ,
   all in one place: HLSL helpers glslang reads before main.fx, rewrites of
   glslang's intermediate tree before SPIR-V is generated, and the output
   locations by semantic. docs/platform-rules.md lists them with their tests. */
#ifndef LAYER_PLATFORM_RULES_H
#define LAYER_PLATFORM_RULES_H

#include "hlsl_messages.h"
#include "hlsl_registers.h"

#include <string>
#include <vector>

namespace glslang {
class TIntermediate;
}

/* HLSL helper functions and the macros that route intrinsics to them; goes
   into glslang's preamble before any define of the caller. */
const char *platform_rules_preamble();

/* The text glslang parses in place of `text` (one file as the author wrote
   it): lines and columns stay, and the tree rewrites read the author's text
   at the same places. */
void platform_rules_source(std::string *text);

/* The tree rewrites; `files` are the sources as glslang read them. False
   with `errors` filled for a construct the translation cannot express, named
   as HLSL names it. */
bool apply_platform_rules(glslang::TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors);

/* The GL fragment output location for an output semantic ("COLOR0" ..
   "COLOR3", normalised); -1 when the semantic is not a colour. */
int platform_output_location(const std::string &semantic);

/* A helper's name in a message as the shader author wrote it ("layer_lit" ->
   "lit"). */
std::string platform_rules_hlsl_names(const std::string &message);

#endif
