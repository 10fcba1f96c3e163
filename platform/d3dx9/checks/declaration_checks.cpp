/* The declaration refusals, read with hlsl_source's scanner: each names the
   construct at its place in the author's text. */
#include "checks/declaration_checks.h"

#include "text/aggregate_types.h"
#include "text/declaration_spellings.h"
#include "readers/declaration_words.h"
#include "text/spelling_rules.h"
#include "source/hlsl_messages.h"
#include "source/hlsl_source.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

const long long kArrayElements = 65536;

struct Typedef {
    bool matrix;          // a matrix type, not an array of them
    std::string packing;  // row_major, column_major or none
    int components;       // of a numeric type; 0 for another
};

class Checks {
public:
    Checks(const std::string &file, const HlslCode &code) : file_(file), code_(code), lines_(code.text) {}

    void run(const Scopes &scopes, std::vector<HlslDiagnostic> *errors)
    {
        errors_ = errors;
        for (size_t i = 0; i < code_.tokens.size(); i++) {
            if (i > 0 && scopes.body[i - 1] && !scopes.body[i])
                end_of_body();
            if (code_.is(i, "typedef"))
                read_typedef(i, scopes.body[i]);
            else if (is_qualifier(code_.word_view(i)) && !is_qualifier(code_.word_view(i - 1)))
                qualifiers(i, scopes);
            else if (code_.is(i, "struct") && code_.is(i + 1, "{"))
                anonymous_struct(i);
            else if (code_.is(i, "sampler_state"))
                sampler_state(i, scopes);
            else if (code_.is(i, "=") && code_.is(i + 1, "{"))
                brace_list(i);
            else if (code_.is(i, "register"))
                register_offset_in_range(i);
            else if (code_.is(i, "[") && code_.is(i + 2, "]"))
                array_dimension(i);
        }
        missing_semicolons();
        globals_once(scopes);
    }

private:
    void refuse(size_t token, const std::string &name, const std::string &text)
    {
        int line = 0, column = 0;
        lines_.position(code_.tokens[token].begin, &line, &column);
        errors_->push_back(error_at(file_, line, column, name, text));
    }

    /* Rule: the built-in type names (float, float4, dword, DWORD, matrix,
       vector, ...) are the file scope's: a typedef there may not take one;
       a typedef in a body may (rename_typedefs_of_type_names), to the end
       of the body. */
    void read_typedef(size_t i, bool body)
    {
        size_t j = i + 1;
        std::string packing;
        for (; is_qualifier(code_.word_view(j)); j++)
            if (code_.is(j, "row_major") || code_.is(j, "column_major"))
                packing = code_.word(j);
        const std::string type = code_.word(j), name = code_.word(j + 1);
        auto known = typedefs_.find(type);
        bool matrix = type.find('x') != std::string::npos && numeric_components(type) > 0;
        int components = numeric_components(type);
        if (known != typedefs_.end())
            matrix = known->second.matrix, packing = packing.empty() ? known->second.packing : packing,
            components = known->second.components;
        if (name.empty())
            return;
        if (!body && is_built_in_type_name(name) && code_.is(j + 2, ";"))
            return refuse(j + 1, name, "a built-in type's name cannot be redefined at file scope");
        if (body) {
            auto before = typedefs_.find(name);
            body_typedefs_.emplace_back(name, before != typedefs_.end() ? before->second : Typedef{false, "", -1});
        }
        const bool array = code_.is(j + 2, "[");
        typedefs_[name] = {matrix && !array, packing, array ? 0 : components};
    }

    /* A body's typedefs end with it: the names mean what they meant before. */
    void end_of_body()
    {
        for (auto it = body_typedefs_.rbegin(); it != body_typedefs_.rend(); ++it) {
            if (it->second.components < 0)
                typedefs_.erase(it->first);
            else
                typedefs_[it->first] = it->second;
        }
        body_typedefs_.clear();
    }

    /* Rule: a run of storage and packing qualifiers names each one once,
       never two that contradict, and only where the declaration takes it. */
    void qualifiers(size_t i, const Scopes &scopes)
    {
        size_t end = i;
        std::map<std::string, size_t> seen;
        for (; is_qualifier(code_.word_view(end)); end++) {
            const std::string word = code_.word(end);
            if (seen.count(word))
                return refuse(end, word, "the qualifier is given twice");
            if ((word == "row_major" && seen.count("column_major")) ||
                (word == "column_major" && seen.count("row_major")))
                return refuse(end, word, "row_major and column_major contradict each other");
            if ((word == "uniform" && seen.count("static")) || (word == "static" && seen.count("uniform")))
                return refuse(end, word, "a variable cannot be both static and uniform");
            seen[word] = end;
        }
        const std::string type = code_.word(end), name = code_.word(end + 1);
        const bool out = seen.count("out") || seen.count("inout");
        if (seen.count("uniform") && out)
            return refuse(seen["uniform"], "uniform", "an out or inout parameter cannot be uniform");
        for (const char *direction : {"in", "out", "inout"})
            if (seen.count(direction) && !scopes.params[i] && !scopes.body[i])
                return refuse(seen[direction], direction, "a global variable cannot be in, out or inout");
        if (seen.count("out") && seen.count("const"))
            return refuse(seen["const"], "const", "an out parameter cannot be const (an inout one can)");
        if (seen.count("uniform") && scopes.body[i])
            return refuse(seen["uniform"], "uniform", "a local variable cannot be uniform");
        if (seen.count("uniform") && !scopes.params[i] && code_.is(end + 2, "("))
            return refuse(seen["uniform"], "uniform", "a function's return type cannot be uniform");
        if (seen.count("static") && is_sampler_type(type) && !name.empty())
            return refuse(end + 1, name, "a sampler cannot be static");
        if (seen.count("static") && !scopes.body[i])
            static_struct(end);
        for (const char *packing : {"row_major", "column_major"})
            if (seen.count(packing))
                packing_on(seen[packing], packing, type);
        if (out && scopes.params[i])
            out_default(end);
        const bool statement_start = i == 0 || code_.is(i - 1, ";") || code_.is(i - 1, "{") || code_.is(i - 1, "}");
        if (seen.count("const") && !seen.count("static") && scopes.body[i] && statement_start && !name.empty())
            const_without_value(end + 1, name);
    }

    /* Rule: a packing qualifier is for a matrix type: not a struct, a
       vector or an array typedef; on a typedef that has its packing it may
       only say that packing again. A type the text does not show is left. */
    /* Rule: a static variable may not hold a sampler, in a struct either
       (`static struct S s;`, `static S s;`, `static struct { sampler t; } s;`). */
    void static_struct(size_t type)
    {
        size_t at = code_.is(type, "struct") ? type + 1 : type;
        size_t open = code_.is(at, "{") ? at : code_.is(at + 1, "{") ? at + 1 : std::string::npos;
        bool holds = open != std::string::npos ? holds_sampler(open) : sampler_structs().count(code_.word(at)) > 0;
        size_t name = open != std::string::npos ? code_.closing(open) + 1 : at + 1;
        if (holds && !code_.word_view(name).empty())
            refuse(name, code_.word(name), "a static variable cannot hold a sampler");
    }

    /* Whether the struct body at the '{' `open` has a sampler member, or a
       member of a struct that holds one. */
    bool holds_sampler(size_t open)
    {
        const std::set<std::string> &structs = sampler_structs();
        size_t close = code_.closing(open);
        for (size_t k = open + 1; k < close && k < code_.tokens.size(); k++)
            if (!code_.member(k) && (is_sampler_type(code_.word_view(k)) || structs.count(code_.word(k))))
                return true;
        return false;
    }

    /* The file's structs that hold a sampler, read the first time a static
       declaration asks. */
    const std::set<std::string> &sampler_structs()
    {
        if (sampler_structs_read_)
            return sampler_structs_;
        sampler_structs_read_ = true;
        for (size_t k = 0; k + 2 < code_.tokens.size(); k++)
            if (code_.is(k, "struct") && !code_.word_view(k + 1).empty() && code_.is(k + 2, "{") &&
                holds_sampler(k + 2))
                sampler_structs_.insert(code_.word(k + 1));
        return sampler_structs_;
    }

    void packing_on(size_t at, const char *packing, const std::string &type)
    {
        auto known = typedefs_.find(type);
        if (known != typedefs_.end() && !known->second.packing.empty() && known->second.packing != packing)
            return refuse(at, packing, "the typedef '" + type + "' is " + known->second.packing);
        if (!types_)
            types_ = std::make_unique<AggregateTypes>(code_);
        bool matrix = known != typedefs_.end()
                          ? known->second.matrix
                          : type != "struct" && !types_->is_struct(type) &&
                                (numeric_components(type) == 0 || type.find('x') != std::string::npos);
        if (!matrix)
            refuse(at, packing,
                   "only a matrix has a packing, not " + std::string(type == "struct" ? "a struct" : type));
    }

    /* Rule: a register offset is a number of the register file, its
       expression no deeper than the compiler reads. */
    void register_offset_in_range(size_t i)
    {
        std::string folded;
        size_t close = 0;
        OffsetValue offset = register_offset(code_, i, &folded, &close);
        if (offset == OffsetValue::TooDeep)
            refuse(i + 3, "[", "the register offset nests parentheses and signs too deep");
        else if (offset == OffsetValue::OutOfRange)
            refuse(i + 2, code_.word(i + 2), "the register offset is outside the register file");
    }

    /* Rule: an array has 1 to 65536 elements in each dimension, used or
       not (check_tree refuses the sizes the text does not show). */
    void array_dimension(size_t open)
    {
        size_t name = open;
        while (name >= 2 && code_.is(name - 1, "]") && (code_.is(name - 2, "[") || code_.is(name - 3, "[")))
            name -= code_.is(name - 2, "[") ? 2 : 3;
        const std::string_view size = code_.word_view(open + 1);
        if (name < 2 || code_.word_view(name - 1).empty() || !is_type(code_.word_view(name - 2)) || size.empty() ||
            !isdigit((unsigned char)size[0]))
            return;
        const unsigned long long elements = strtoull(std::string(size).c_str(), nullptr, 0);
        if (elements == 0)
            refuse(name - 1, code_.word(name - 1), "an array has at least one element in each dimension");
        else if (elements > kArrayElements)
            refuse(name - 1, code_.word(name - 1),
                   "an array has at most " + std::to_string(kArrayElements) + " elements");
    }

    void out_default(size_t from)
    {
        int depth = 0;
        for (size_t j = from; j < code_.tokens.size(); j++) {
            if (code_.is(j, "(") || code_.is(j, "{"))
                depth++;
            else if ((code_.is(j, ")") || code_.is(j, "}")) && depth-- == 0)
                return;
            else if (depth == 0 && code_.is(j, ","))
                return;
            else if (depth == 0 && code_.is(j, "="))
                return refuse(j - 1, code_.word(j - 1), "an out or inout parameter cannot have a default value");
        }
    }

    void const_without_value(size_t name_at, const std::string &name)
    {
        int depth = 0;
        for (size_t j = name_at; j < code_.tokens.size(); j++) {
            if (code_.is(j, "(") || code_.is(j, "["))
                depth++;
            else if (code_.is(j, ")") || code_.is(j, "]"))
                depth--;
            else if (depth == 0 && code_.is(j, "="))
                return;
            else if (depth == 0 && code_.is(j, ";"))
                return refuse(name_at, name, "a const local variable needs an initial value");
        }
    }

    /* `struct { ... };` has neither a type name nor a variable. */
    void anonymous_struct(size_t i)
    {
        int depth = 0;
        for (size_t j = i + 1; j < code_.tokens.size(); j++) {
            if (code_.is(j, "{"))
                depth++;
            else if (code_.is(j, "}") && --depth == 0) {
                if (code_.is(j + 1, ";"))
                    refuse(i, "struct", "the declaration declares nothing: the struct has no name and no variable");
                return;
            }
        }
    }

    /* Rule: sampler_state is only the initial value of a sampler (or of an
       element of a sampler array), at file scope. */
    void sampler_state(size_t i, const Scopes &scopes)
    {
        bool initial =
            i > 0 && (code_.is(i - 1, "=") || code_.is(i - 1, ",") || (code_.is(i - 1, "{") && code_.is(i - 2, "=")));
        if (scopes.body[i] || !initial)
            return refuse(i, "sampler_state", "a sampler_state block is only the initial value of a sampler");
        const bool list = code_.is(i - 1, "{");
        size_t name = list ? i - 3 : i - 2;
        if (!code_.is(name + 1, "=") || code_.is(i - 1, ","))
            return;
        long long elements = 1;
        for (; name >= 3 && code_.is(name, "]") && code_.is(name - 2, "["); name -= 3)
            elements *= std::min(atoll(code_.word(name - 1).c_str()), kArrayElements);
        const std::string type = code_.word(name - 1);
        if (code_.word_view(name).empty() || type.empty() || typedefs_.count(type))
            return;
        // A uniform's default list of another type is dropped whole (blank_effect_syntax); a static's is its value.
        size_t first = name;
        while (first > 0 && !code_.is(first - 1, ";") && !code_.is(first - 1, "}") && !code_.is(first - 1, "{"))
            first--;
        bool value = !list;
        for (size_t k = first; k < name; k++)
            value = value || code_.is(k, "static");
        if (value && !is_sampler_type(type))
            return refuse(i, "sampler_state", "cannot implicitly convert from a sampler_state to " + type);
        if (!list || !is_sampler_type(type))
            return;
        // Rule: a sampler array's list holds one sampler_state per element (a trailing ',' allowed).
        long long values = 0;
        size_t close = code_.closing(i - 1);
        for (size_t k = i; k < close && k < code_.tokens.size(); k = code_.closing(k) + 1) {
            while (k < close && !code_.is(k, "{"))
                k++;
            values += k < close ? 1 : 0;
        }
        if (values != elements)
            refuse(name, code_.word(name), std::to_string(values) + " initial values do not fit the type " + type);
    }

    /* Rule: a brace list fills a numeric or struct type exactly, its
       components in order; an implicit-size array takes whole elements. A
       list with a value whose size the text does not show is left to glslang. */
    void brace_list(size_t eq)
    {
        size_t j = eq;
        long long elements = 1;
        bool implicit = false;
        std::string dims;  // as written, for the message
        while (j >= 2 && code_.is(j - 1, "]")) {
            if (code_.is(j - 2, "["))
                implicit = true, j -= 2, dims = "[]" + dims;
            else if (j >= 3 && code_.is(j - 3, "[") && isdigit((unsigned char)code_.word(j - 2)[0]))
                elements *= atoll(code_.word(j - 2).c_str()), dims = "[" + code_.word(j - 2) + "]" + dims, j -= 3;
            else
                return;
            // A dimension out of range is refused at its number; a product past it is left to glslang.
            if (elements < 1 || elements > kArrayElements)
                return;
        }
        if (j < 2 || code_.word(j - 1).empty() || code_.word(j - 2).empty())
            return;
        const std::string type = code_.word(j - 2), name = code_.word(j - 1);
        auto local = typedefs_.find(type);
        int components = local != typedefs_.end() ? local->second.components : numeric_components(type);
        if (components == 0 && !is_qualifier(type)) {
            if (!types_)
                types_ = std::make_unique<AggregateTypes>(code_);
            components = types_->is_struct(type) ? types_->components(AggregateType{type, {}}) : 0;
        }
        if (components == 0)
            return;
        long long values = 0;
        int parens = 0, braces = 0;
        for (size_t k = eq + 1, first = k; k < code_.tokens.size(); k++) {
            const bool open = code_.is(k, "{"), close = code_.is(k, "}");
            if (parens == 0 && (open || close || code_.is(k, ","))) {
                if (k > first) {
                    const int value = value_components(first, k);
                    if (value == 0)
                        return;
                    values += value;
                }
                first = k + 1;
                braces += open ? 1 : close ? -1 : 0;
                if (braces == 0)
                    break;
            } else if (code_.is(k, "(") || code_.is(k, "[")) {
                parens++;
            } else if (code_.is(k, ")") || code_.is(k, "]")) {
                parens--;
            }
        }
        const long long size = elements * components;
        if (implicit ? values % size != 0 || values == 0 : values != size)
            refuse(j - 1, name, std::to_string(values) + " initial values do not fit the type " + type + dims);
    }

    /* The scalar components of the value in tokens [first, end): 1 for a
       literal; what aggregate_types reads for a constructor, a cast or a
       name with its type in the text; 0 when the text does not show it. */
    int value_components(size_t first, size_t end)
    {
        bool literal = true;
        for (size_t k = first; k < end && literal; k++) {
            std::string_view word = code_.word_view(k);
            literal = word.empty() ? code_.is(k, ".") || code_.is(k, "-") || code_.is(k, "+")
                                   : isdigit((unsigned char)word[0]) || word == "true" || word == "false";
        }
        if (literal)
            return 1;
        if (!types_)
            types_ = std::make_unique<AggregateTypes>(code_);
        AggregateType value;
        bool chain = false;
        return types_->value_type(first, end, &value, &chain) ? types_->components(value) : 0;
    }

    /* Rule: declarators are separated by ','; glslang's parser takes
       `float a = 1 float b = 2;` as two. After a declarator's '=' or name,
       a type followed by a name is a declaration the ';' before it is
       missing from. */
    void missing_semicolons()
    {
        int depth = 0, lists = 0;
        bool after_eq = false;
        for (size_t i = 0; i < code_.tokens.size(); i++) {
            if (code_.is(i, "{") && (lists > 0 || code_.is(i - 1, "=") || code_.is(i - 1, "sampler_state"))) {
                lists++;
            } else if (code_.is(i, "}") && lists > 0) {
                lists--;
            } else if (lists > 0) {
                continue;
            } else if (code_.is(i, ";") || code_.is(i, "{") || code_.is(i, "}")) {
                after_eq = false, depth = 0;
            } else if (code_.is(i, "(") || code_.is(i, "[")) {
                depth++;
            } else if (code_.is(i, ")") || code_.is(i, "]")) {
                depth--;
            } else if (depth == 0 && code_.is(i, "=")) {
                after_eq = true;
            } else if (depth == 0 && is_type(code_.word_view(i)) && !code_.word_view(i + 1).empty() &&
                       (after_eq || (i >= 2 && is_type(code_.word_view(i - 2)) && !code_.word_view(i - 1).empty()))) {
                return refuse(i, code_.word(i), "a ';' or ',' is missing before this declaration");
            }
        }
    }

    /* Rule: a name is declared once in a scope. glslang refuses a second
       local or static, but takes a uniform global declared again with the
       same type as the first (a GLSL program's units may share one). */
    void globals_once(const Scopes &scopes)
    {
        std::map<std::string, size_t> names;
        int depth = 0;
        size_t statement = 0;
        for (size_t i = 0; i < code_.tokens.size(); i++) {
            if (code_.is(i, "(") || code_.is(i, "[") || code_.is(i, "{"))
                depth++;
            else if (code_.is(i, ")") || code_.is(i, "]") || code_.is(i, "}"))
                depth--;
            if (code_.is(i, ";") || code_.is(i, "{") || code_.is(i, "}")) {
                statement = i + 1;
                continue;
            }
            // A declarator's name: after the type at a statement's start, or after a ','.
            if (depth != 0 || scopes.body[i] || code_.tokens[i].kind != HlslTokenKind::Word)
                continue;
            size_t type = statement;
            while (is_qualifier(code_.word_view(type)) && !code_.is(type, "static"))
                type++;
            bool declarator = i > type && (i == type + 1 || code_.is(i - 1, ",")) && is_type(code_.word_view(type)) &&
                              !code_.word_view(i).empty() && !scopes.body[i] && !code_.is(i + 1, "(") &&
                              (code_.is(i + 1, ";") || code_.is(i + 1, ",") || code_.is(i + 1, ":") ||
                               code_.is(i + 1, "=") || code_.is(i + 1, "[") || code_.is(i + 1, "<"));
            if (!declarator)
                continue;
            if (is_built_in_type_name(code_.word_view(i)))
                return refuse(i, code_.word(i), "a built-in type's name is no variable name at file scope");
            auto first = names.emplace(code_.word(i), i).first;
            // Conditional directives are not evaluated: #if/#else branches may each declare it.
            size_t from = code_.tokens[first->second].end, to = code_.tokens[i].begin;
            if (first->second != i && code_.text.substr(from, to - from).find("#el") == std::string::npos)
                return refuse(i, code_.word(i), "redefinition: the name is declared twice at file scope");
        }
    }

    bool is_type(std::string_view word) const
    {
        return !word.empty() && (numeric_components(word) > 0 || is_sampler_type(word) || typedefs_.count(word));
    }

    const std::string &file_;
    const HlslCode &code_;
    SourceLines lines_;
    std::unique_ptr<AggregateTypes> types_;                 // read the first time a brace list needs a value's size
    std::map<std::string, Typedef, std::less<>> typedefs_;  // found by string_view too
    std::vector<HlslDiagnostic> *errors_ = nullptr;
    std::vector<std::pair<std::string, Typedef>> body_typedefs_;  // each with what its name meant before
    std::set<std::string> sampler_structs_;
    bool sampler_structs_read_ = false;
};

}  // namespace

bool check_declarations(const std::string &file, const HlslCode &code, const Scopes &scopes,
                        std::vector<HlslDiagnostic> *errors)
{
    size_t before = errors->size();
    Checks(file, code).run(scopes, errors);
    // Only the first refusal in the text: later ones may follow from it.
    std::sort(errors->begin() + (long)before, errors->end(), [](const HlslDiagnostic &a, const HlslDiagnostic &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    errors->resize(std::min(errors->size(), before + 1));
    return errors->size() == before;
}
