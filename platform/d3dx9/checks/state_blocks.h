/* The effect's state blocks as the platform's compiler reads them before it
   ignores them: after a declarator (`sampler s { Filter = LINEAR; };`), as a
   sampler_state's body and in a technique's passes, and the arguments of
   ConstructGSWithSO. The blanking in declaration_spellings.cpp finds the
   declarators' blocks by the same reader (state_block_at). */
#ifndef LAYER_STATE_BLOCKS_H
#define LAYER_STATE_BLOCKS_H

#include "readers/declaration_words.h"
#include "source/hlsl_core.h"

#include <string>
#include <vector>

/* The first refusal in the state blocks of `code` (the file as its author
   wrote it; `main_file`: main.fx, where a call in a value names a function
   the file declares, unless it includes others); false when there is one. */
bool check_state_blocks(const std::string &file, bool main_file, const HlslCode &code, const Scopes &scopes,
                        std::vector<HlslDiagnostic> *errors);

#endif
