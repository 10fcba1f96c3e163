/* The HLSL helpers glslang reads before main.fx: functions and macros the
   platform's rules route intrinsics and semantics to, with the names they
   take in messages. */
#ifndef LAYER_PLATFORM_PREAMBLE_H
#define LAYER_PLATFORM_PREAMBLE_H

#include <string>

class GeneratedNames;
struct TextTokens;

/* HLSL helper functions and the macros that route intrinsics and semantics
   to them; goes into glslang's preamble before any define of the caller. */
const char *platform_preamble();

/* Adds to the preamble an #undef of each macro glslang predefines (the
   GL_ names), when main.fx names one or includes a file. */
void undefine_glslang_macros(TextTokens *code, std::string *preamble, GeneratedNames *names);

/* A helper's name in a message as the shader author wrote it ("layer_lit" ->
   "lit"). */
std::string platform_preamble_hlsl_names(const std::string &message);

#endif
