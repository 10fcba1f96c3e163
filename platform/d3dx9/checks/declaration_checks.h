/* Declarations the platform's compiler refuses and glslang's HLSL front end
   takes, found in the author's text before any pass blanks it: storage and
   packing qualifiers where they do not belong, static samplers, a struct or a
   sampler_state block that declares nothing, defaults on out parameters, a
   missing ';' between declarations and brace lists that do not fit. */
#ifndef LAYER_DECLARATION_CHECKS_H
#define LAYER_DECLARATION_CHECKS_H

#include "readers/declaration_words.h"
#include "source/hlsl_core.h"

#include <string>
#include <vector>

/* The first refusal in `code` (the file `file` as its author wrote it, its
   tokens' scopes in `scopes`); false when there is one. */
bool check_declarations(const std::string &file, const HlslCode &code, const Scopes &scopes,
                        std::vector<HlslDiagnostic> *errors);

#endif
