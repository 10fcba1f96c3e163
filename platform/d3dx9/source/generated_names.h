/* The names and ids that the passes of one compile make up, all from one
   allocator so that no two are the same: the ids of the variables the tree
   rules add (temporaries, sampler array elements), above every id glslang
   gives, and the names the text passes put into the text (macros, helper
   functions, overloads and typedefs renamed), each kept clear of the words of
   the text it goes into as well. The fixed names of the preamble and the
   passes (`layer_` and a word, `_1m`, `_m1`, the index mark `_`) are spelled
   so that no name made here is one of them. */
#ifndef LAYER_GENERATED_NAMES_H
#define LAYER_GENERATED_NAMES_H

#include <functional>
#include <set>
#include <string>

/* One per compile, owned by its compile unit and handed to each pass that
   makes up a name or a variable. */
class GeneratedNames {
public:
    GeneratedNames() = default;
    GeneratedNames(const GeneratedNames &) = delete;
    GeneratedNames &operator=(const GeneratedNames &) = delete;

    /* The unique id of a new variable. */
    long long variable_id() { return next_id_++; }

    /* The first of spell(0), spell(1), ... that no pass of this compile was
       given and that `text` does not hold as a whole word; empty once spell
       gives an empty name (its spellings have run out). */
    std::string name(const std::function<std::string(int)> &spell, const std::string &text);

    /* n in `width` base-36 digits (0-9, a-z), for spellings of a fixed
       length; empty when n needs more. */
    static std::string digits(int n, size_t width);

private:
    long long next_id_ = 1LL << 40;
    std::set<std::string> given_;
};

#endif
