/* The HLSL helpers glslang reads before main.fx: functions and macros the
   platform's rules route intrinsics and semantics to, with the names they
   take in messages. */
#ifndef LAYER_PLATFORM_PREAMBLE_H
#define LAYER_PLATFORM_PREAMBLE_H

#include <string>

/* HLSL helper functions and the macros that route intrinsics and semantics
   to them; goes into glslang's preamble before any define of the caller. */
const char *platform_preamble();

/* A helper's name in a message as the shader author wrote it ("layer_lit" ->
   "lit"). */
std::string platform_preamble_hlsl_names(const std::string &message);

#endif
