/* The HLSL source text before glslang sees it: reading files and blanking the
   effect-file syntax (texture declarations, sampler_state blocks, techniques)
   that glslang's HLSL front end does not parse. */
#ifndef LAYER_HLSL_SOURCE_H
#define LAYER_HLSL_SOURCE_H

#include <string>

/* Reads a whole regular file. Anything else (a directory, a FIFO, a device
   that never ends) is refused without blocking, as is a file over 64 MiB;
   *error then says why. */
bool read_text_file(const std::string &path, std::string *text, std::string *error);

/* Replaces effect-only constructs with spaces, keeping every line break, so
   that the lines and columns of what remains stay those of the file. */
void blank_effect_syntax(std::string *text);

/* The name of a file included as `name` from the file `includer`: relative to
   the including file's folder unless absolute. */
std::string resolve_include(const std::string &name, const std::string &includer);

#endif
