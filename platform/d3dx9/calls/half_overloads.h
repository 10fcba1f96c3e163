/* Overloads of one function that differ only by half (or another
   minimum-precision type) against float, which glslang's DX9 mode reads as
   one function: each gets a name of its own, and so do the calls that go
   to it. */
#ifndef LAYER_HALF_OVERLOADS_H
#define LAYER_HALF_OVERLOADS_H

#include "source/generated_names.h"
#include "source/text_tokens.h"

/* Renames in `code` every overload but one of each such set, with its
   prototypes, to a name of the same length that the text does not use, and
   each call whose arguments' types the text shows to the overload the
   platform picks; the other calls keep the name, which the float overload
   keeps. */
void half_overload_calls(TextTokens *code, GeneratedNames *names);

#endif
