/* Statements the platform's compiler refuses and glslang's HLSL front end
   takes, found in the author's text: attributes given twice or against each
   other, a texture read of one dimension on a sampler of another, and a
   write through a matrix swizzle that names an element twice. */
#ifndef LAYER_STATEMENT_CHECKS_H
#define LAYER_STATEMENT_CHECKS_H

#include "source/hlsl_core.h"
#include "source/hlsl_code.h"

#include <string>
#include <vector>

/* The first refusal in `code` (the file `file` as its author wrote it);
   false when there is one. */
bool check_statements(const std::string &file, const HlslCode &code, std::vector<HlslDiagnostic> *errors);

#endif
