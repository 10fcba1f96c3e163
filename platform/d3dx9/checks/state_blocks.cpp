/* The state blocks of an effect file, read in the author's text: the blocks
   after a declarator, a sampler_state's and a technique pass's, each entry
   `name [index] = value;`, and the effect's shader-object calls. */
#include "checks/state_blocks.h"

#include "readers/declaration_words.h"
#include "source/hlsl_source.h"
#include "text/declaration_spellings.h"

#include <map>
#include <string_view>

#include <ctype.h>
#include <string.h>

namespace {

/* The effect's own calls in a state block's values and a pass's statements. */
bool is_effect_function(std::string_view word)
{
    static const char *const kWords[] = {"CompileShader",
                                         "ConstructGSWithSO",
                                         "SetVertexShader",
                                         "SetPixelShader",
                                         "SetGeometryShader",
                                         "SetHullShader",
                                         "SetDomainShader",
                                         "SetComputeShader",
                                         "SetBlendState",
                                         "SetDepthStencilState",
                                         "SetRasterizerState",
                                         "compile",
                                         "mul",
                                         "tex1D",
                                         "tex2D",
                                         "tex3D",
                                         "texCUBE",
                                         "asfloat",
                                         "asint",
                                         "asuint",
                                         "ddx",
                                         "ddy",
                                         "fwidth",
                                         "determinant"};
    for (const char *keyword : kWords)
        if (word == keyword)
            return true;
    return intrinsic_named(word) != nullptr;
}

class Blocks {
public:
    Blocks(const std::string &file, const HlslCode &code, bool calls, std::vector<HlslDiagnostic> *errors)
        : file_(file), code_(code), lines_(code.text), calls_(calls), errors_(errors)
    {
    }

    bool run(const Scopes &scopes)
    {
        for (const FunctionDeclaration &function : function_declarations(code_, scopes))
            functions_.emplace(code_.word(function.name), function.name);
        for (size_t i = 0; i < code_.tokens.size() && errors_->size() == before_; i++) {
            if (code_.is(i, "ConstructGSWithSO") && code_.is(i + 1, "("))
                construct_gs_with_so(i);
            else if (is_variable(i))
                variable(i, scopes.body[i] || scopes.params[i]);
            // A function's parameters and locals are its own: forgotten where its parameters start or its body ends.
            if (i > 0 && ((scopes.params[i] && !scopes.params[i - 1]) || (scopes.body[i - 1] && !scopes.body[i])))
                locals_.clear();
            if (code_.is(i, "{") && state_block_at(code_, i))
                declarator_block(i);
            else if (code_.is(i, "sampler_state") && code_.is(i + 1, "{"))
                entries(i + 1, code_.closing(i + 1), false);
            else if (code_.is(i, "pass") && (code_.is(i + 1, "{") || code_.is(i + 2, "{")))
                entries(code_.is(i + 1, "{") ? i + 1 : i + 2, code_.closing(code_.is(i + 1, "{") ? i + 1 : i + 2),
                        true);
        }
        return errors_->size() == before_;
    }

private:
    void refuse(size_t token, const std::string &text)
    {
        HlslDiagnostic error;
        error.file = file_;
        lines_.position(code_.tokens[std::min(token, code_.tokens.size() - 1)].begin, &error.line, &error.column);
        error.name = code_.at(token);
        error.text = "'" + error.name + "' : " + text;
        errors_->push_back(error);
    }

    /* A declaration `type name`, whose type a value may read. */
    bool is_variable(size_t i) const
    {
        return !code_.word_view(i).empty() && i > 0 && !code_.word_view(i - 1).empty() && !code_.member(i) &&
               (numeric_components(code_.word_view(i - 1)) > 0 || is_sampler_type(code_.word_view(i - 1))) &&
               !code_.is(i + 1, "(");
    }
    void variable(size_t i, bool local)
    {
        (local ? locals_ : components_)[code_.word(i)] =
            code_.is(i + 1, "[") ? 0 : numeric_components(code_.word_view(i - 1));
    }
    /* The components of the variable a name in a value reads: the
       function's own, else the file's; null for an undeclared name. */
    const int *known(const std::string &name) const
    {
        auto local = locals_.find(name);
        if (local != locals_.end())
            return &local->second;
        auto global = components_.find(name);
        return global != components_.end() ? &global->second : nullptr;
    }

    /* Rule: ConstructGSWithSO takes 2 or 6 arguments, of any type. */
    void construct_gs_with_so(size_t i)
    {
        std::vector<size_t> starts;
        size_t close = call_arguments(code_, i + 1, &starts);
        if (close == std::string::npos)
            return;
        size_t count = close == i + 2 ? 0 : starts.size();
        if (count != 2 && count != 6)
            refuse(i, "ConstructGSWithSO takes 2 or 6 arguments, not " + std::to_string(count));
    }

    /* The components a declarator's state blocks stand for, from its type
       and dimensions; 0 when the text does not show them. */
    long long declarator_components(size_t open) const
    {
        size_t at = open;
        while (at >= 2 && !code_.word_view(at - 1).empty() && code_.is(at - 2, ":"))
            at -= 2;
        if (at >= 1 && code_.is(at - 1, ")")) {
            size_t paren = at - 1;
            while (paren > 0 && !code_.is(paren, "("))
                paren--;
            at = paren >= 2 && code_.is(paren - 2, ":") ? paren - 2 : at;
        }
        long long elements = 1;
        while (at >= 3 && code_.is(at - 1, "]") && code_.is(at - 3, "[") &&
               isdigit((unsigned char)code_.at(at - 2)[0])) {
            elements *= std::min(atoll(std::string(code_.at(at - 2)).c_str()), 65536LL);
            at -= 3;
        }
        if (at < 2)
            return 0;
        std::string_view type = code_.word_view(at - 2);
        long long components = numeric_components(type);
        if (components == 0 && !code_.is(at - 2, "}") && !type.empty())
            components = 1;  // samplers, textures and the effect's objects: one each
        return components * elements;
    }

    /* Rule: a declarator's state block is one block of entries, or a list of
       as many blocks as the variable has components (a variable of one
       component may drop the list), without a trailing comma, nested no
       deeper; after it comes ',' or ';'. */
    void declarator_block(size_t open)
    {
        size_t close = code_.closing(open);
        if (close >= code_.tokens.size())
            return;
        if (!code_.is(close + 1, ";") && !code_.is(close + 1, ","))
            return refuse(close + 1, "syntax error: a state block ends its declarator");
        if (!code_.is(open + 1, "{"))
            return entries(open, close, false);
        long long blocks = 0;
        for (size_t at = open + 1; at < close;) {
            if (!code_.is(at, "{"))
                return refuse(at, "syntax error: a state block list holds only state blocks");
            size_t end = code_.closing(at);
            if (code_.is(at + 1, "{"))
                return refuse(at + 1, "syntax error: state blocks nest only one level deep");
            entries(at, end, false);
            blocks++;
            at = end + 1;
            if (code_.is(at, ",") && code_.is(at + 1, "}"))
                return refuse(at, "syntax error: a state block list takes no trailing ','");
            at += code_.is(at, ",") ? 1 : 0;
        }
        long long components = declarator_components(open);
        if (components > 0 && blocks != components && !(components == 1 && blocks == 1))
            refuse(open, std::to_string(blocks) + " state blocks for a variable of " + std::to_string(components) +
                             " components");
    }

    /* Rule: an entry is `name = value;` or `name[n] = value;` with n a
       whole number as written; a pass's entries may also be calls. */
    void entries(size_t open, size_t close, bool pass)
    {
        for (size_t at = open + 1; at < close && errors_->size() == before_;) {
            if (code_.word_view(at).empty() || isdigit((unsigned char)code_.at(at)[0]))
                return refuse(at, "syntax error: a state block entry starts with a name");
            size_t next = at + 1;
            if (pass && code_.is(next, "(")) {
                size_t end = code_.closing(next);
                if (!code_.is(end + 1, ";"))
                    return refuse(end + 1, "syntax error: expected ';'");
                value(at, end + 1);
                at = end + 2;
                continue;
            }
            if (code_.is(next, "[")) {
                std::string_view index = code_.at(next + 1);
                if (index.empty() || index.find_first_not_of("0123456789") != std::string_view::npos ||
                    !code_.is(next + 2, "]"))
                    return refuse(next + 1, "a state block entry's index is a whole number as written");
                next += 3;
            }
            if (!code_.is(next, "="))
                return refuse(next, "syntax error: expected '=' in a state block entry");
            size_t end = next + 1;
            for (int depth = 0; end < close && (depth > 0 || !code_.is(end, ";")); end++) {
                if (code_.is(end, "(") || code_.is(end, "[") || code_.is(end, "{"))
                    depth++;
                else if (code_.is(end, ")") || code_.is(end, "]") || code_.is(end, "}"))
                    depth--;
            }
            if (end >= close || end == next + 1)
                return refuse(end, "syntax error: expected a value and ';' in a state block entry");
            value(next + 1, end);
            at = end + 1;
        }
    }

    /* Rule: a value is an expression, a brace list or `<name>`; a name the
       file does not declare is a `const int`: swizzled only by .x, never
       indexed; a call names a function of the file with as many parameters;
       a type is no value and casts only to a numeric type. */
    void value(size_t first, size_t end)
    {
        for (size_t k = first; k < end && errors_->size() == before_; k++) {
            std::string_view word = code_.word_view(k);
            if (word.empty() || code_.member(k) || isdigit((unsigned char)word[0]))
                continue;
            const bool call = code_.is(k + 1, "(");
            if (numeric_components(word) > 0 || is_sampler_type(word)) {
                bool cast = code_.is(k - 1, "(") && code_.is(k + 1, ")");
                if (!call && !(cast && numeric_components(word) > 0))
                    return refuse(k, "a type is no value here");
            } else if (call) {
                auto found = functions_.equal_range(std::string(word));
                bool arity = found.first == found.second && (!calls_ || is_effect_function(word));
                std::vector<size_t> starts;
                size_t close = call_arguments(code_, k + 1, &starts);
                size_t count = close == k + 2 ? 0 : starts.size();
                for (auto f = found.first; f != found.second; ++f)
                    arity = arity || takes(f->second, starts, count);
                if (!arity)
                    return refuse(k, "no function '" + std::string(word) + "' takes these " + std::to_string(count) +
                                         " arguments");
            } else if (code_.is(k - 1, "(") && code_.is(k + 1, ")") && k + 2 < end &&
                       (!code_.word_view(k + 2).empty() || code_.is(k + 2, "("))) {
                return refuse(k, "'" + std::string(word) + "' is no type a value is cast to");
            } else {
                name(k);
            }
        }
    }

    /* Whether the function declared at token `name` takes `count`
       arguments starting at `starts`: an undeclared name, a const int, is
       no array. */
    bool takes(size_t name, const std::vector<size_t> &starts, size_t count) const
    {
        std::vector<size_t> params;
        size_t close = call_arguments(code_, name + 1, &params);
        if (close == std::string::npos || (close == name + 2 ? 0 : params.size()) != count)
            return false;
        for (size_t a = 0; a < count; a++) {
            bool bare = !code_.word_view(starts[a]).empty() && !known(code_.word(starts[a])) &&
                        (code_.is(starts[a] + 1, ",") || code_.is(starts[a] + 1, ")"));
            size_t end = a + 1 < count ? params[a + 1] : close;
            for (size_t p = params[a]; bare && p < end; p++)
                if (code_.is(p, "["))
                    return false;
        }
        return true;
    }

    /* An undeclared name is a scalar; a declared one keeps its components. */
    void name(size_t k)
    {
        const int *variable = known(code_.word(k));
        int components = variable ? *variable : 1;
        if (code_.is(k + 1, "[") && !variable)
            return refuse(k + 1, "'" + code_.word(k) + "' is a const int, which is not indexed");
        if (!code_.is(k + 1, ".") || components == 0 || components > 4)
            return;
        for (char c : code_.at(k + 2)) {
            const char *letter = strchr("xyzw", c) ? strchr("xyzw", c) : strchr("rgba", c);
            int place = letter ? (int)(letter - (strchr("xyzw", c) ? "xyzw" : "rgba")) : 4;
            if (!letter || place >= components)
                return refuse(k + 2, "invalid swizzle of a value of " + std::to_string(components) + " components");
        }
    }

    const std::string &file_;
    const HlslCode &code_;
    SourceLines lines_;
    const bool calls_;  // whether every function a call may name is in this file
    std::vector<HlslDiagnostic> *errors_;
    const size_t before_ = errors_->size();
    std::multimap<std::string, size_t> functions_;  // function name -> its name's token in each declaration
    std::map<std::string, int> components_;         // file-scope variable -> its components, 0 for an array
    std::map<std::string, int> locals_;             // the current function's parameters and locals, the same
};

}  // namespace

bool check_state_blocks(const std::string &file, bool main_file, const HlslCode &code, const Scopes &scopes,
                        std::vector<HlslDiagnostic> *errors)
{
    bool any = false;
    for (size_t i = 0; i < code.tokens.size() && !any; i++)
        any = (code.is(i, "{") && state_block_at(code, i)) || code.is(i, "sampler_state") || code.is(i, "pass") ||
              code.is(i, "ConstructGSWithSO");
    const bool calls = main_file && code.text.find("#include") == std::string::npos;
    return !any || Blocks(file, code, calls, errors).run(scopes);
}
