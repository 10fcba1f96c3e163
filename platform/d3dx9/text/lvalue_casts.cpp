/* Casts as l-values: the text pass and the tree rule. */
#include "text/lvalue_casts.h"

#include "readers/declaration_words.h"
#include "readers/statement_shapes.h"
#include "source/text_tokens.h"
#include "tree/tree_edit.h"

#include <map>
#include <string_view>

using namespace glslang;

namespace {

/* The parameter positions that some function of the text declares out or
   inout, by the function's name (every overload's together). */
std::map<std::string_view, std::vector<bool>> out_parameters(const HlslCode &code)
{
    std::map<std::string_view, std::vector<bool>> functions;
    int depth = 0;
    for (size_t i = 0; i < code.tokens.size(); i++) {
        if (code.is(i, "{"))
            depth++;
        else if (code.is(i, "}"))
            depth--;
        if (depth != 0 || code.word_view(i).empty() || !code.is(i + 1, "(") || i == 0 || code.word_view(i - 1).empty())
            continue;
        const size_t close = code.closing(i + 1);
        if (!code.is(close + 1, "{") && !code.is(close + 1, ";") && !code.is(close + 1, ":"))
            continue;
        std::vector<bool> outs(1);
        int parens = 0;
        for (size_t j = i + 2; j < close; j++) {
            if (code.is(j, "(") || code.is(j, "["))
                parens++;
            else if (code.is(j, ")") || code.is(j, "]"))
                parens--;
            else if (parens == 0 && code.is(j, ","))
                outs.push_back(false);
            else if (parens == 0 && (code.is(j, "out") || code.is(j, "inout")))
                outs.back() = true;
        }
        std::vector<bool> &known = functions[code.at(i)];
        if (known.size() < outs.size())
            known.resize(outs.size());
        for (size_t k = 0; k < outs.size(); k++)
            known[k] = known[k] || outs[k];
        i = close;
    }
    return functions;
}

/* The cast's type in the author's text right before `at`, `(int4) p`;
   empty when there is none: a condition's parenthesis (`if (b) x = y;`) or
   a call's is none. */
std::string cast_before(const std::string &text, size_t at)
{
    auto back_over_blanks = [&](size_t p) {
        while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t'))
            p--;
        return p;
    };
    size_t p = back_over_blanks(at);
    if (p == 0 || text[p - 1] != ')')
        return std::string();
    size_t end = back_over_blanks(p - 1), begin = end;
    while (begin > 0 && is_word_char(text[begin - 1]))
        begin--;
    size_t open = back_over_blanks(begin);
    if (begin == end || open == 0 || text[open - 1] != '(' ||
        parenthesis_shape(text, open - 1) != ParenthesisShape::Group)
        return std::string();
    return text.substr(begin, end - begin);
}

/* Whether the text may hold `(T)name =`: a `)` followed by a name and a
   single `=`. Read a character at a time, so that a file without one costs
   no token list. */
bool maybe_cast_assignment(const std::string &text)
{
    for (size_t p = text.find(')'); p != std::string::npos; p = text.find(')', p + 1)) {
        size_t q = p + 1;
        while (q < text.size() && (text[q] == ' ' || text[q] == '\t'))
            q++;
        size_t name = q;
        while (q < text.size() && is_word_char(text[q]))
            q++;
        while (q < text.size() && (text[q] == ' ' || text[q] == '\t'))
            q++;
        if (q > name && q + 1 < text.size() && text[q] == '=' && text[q + 1] != '=')
            return true;
    }
    return false;
}

/* Whether the word out or inout is in the text. */
bool has_out_word(const std::string &text)
{
    for (size_t p = text.find("out"); p != std::string::npos; p = text.find("out", p + 1)) {
        size_t begin = p >= 2 && text.compare(p - 2, 2, "in") == 0 ? p - 2 : p;
        if ((begin == 0 || !is_word_char(text[begin - 1])) && (p + 3 == text.size() || !is_word_char(text[p + 3])))
            return true;
    }
    return false;
}

/* Whether a text pass can have found a cast written to in the text. */
bool may_write_casts(const std::string &text) { return has_out_word(text) || maybe_cast_assignment(text); }

/* `(T)name` at token i, T a numeric type. */
bool cast_target(const HlslCode &code, size_t i)
{
    return code.is(i, "(") && numeric_components(code.word(i + 1)) > 0 && code.is(i + 2, ")") &&
           !code.word_view(i + 3).empty();
}

struct LvalueCasts : public TreeEditor {
    LvalueCasts(TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                GeneratedNames *names)
        : TreeEditor(tree, errors, names), places(files)
    {
    }

    SourcePlaces places;

    /* The cast written before `variable` in the author's text, once it is
       known to fit the variable; empty when there is none or it does not. */
    std::string cast_of(TIntermSymbol *variable)
    {
        const std::string *text = nullptr;
        size_t at = places.offset(variable->getLoc(), &text);
        const std::string type = at == std::string::npos ? std::string() : cast_before(*text, at);
        if (type.empty())
            return type;
        const TType &t = variable->getType();
        int components = t.isMatrix() ? t.getMatrixCols() * t.getMatrixRows() : t.getVectorSize();
        if (numeric_components(type) != components || t.isArray() || t.isStruct()) {
            error(variable->getLoc(), type, "a cast written to must have as many components as the variable");
            return std::string();
        }
        return type;
    }

    bool visitBinary(TVisit visit, TIntermBinary *node) override
    {
        TIntermSymbol *variable = node->getLeft()->getAsSymbolNode();
        if (visit != EvPreVisit || node->getOp() != EOpAssign || !variable)
            return true;
        const std::string type = cast_of(variable);
        if (TIntermTyped *converted = type.empty() ? nullptr : conversion(type, node->getRight()))
            node->setRight(converted);
        return true;
    }

    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        if (visit != EvPostVisit || node->getOp() != EOpFunctionCall)
            return true;
        const TQualifierList &qualifiers = node->getQualifierList();
        TIntermSequence &arguments = node->getSequence();
        std::vector<TIntermTyped *> before, after;
        for (size_t i = 0; i < arguments.size() && i < qualifiers.size(); i++) {
            TIntermSymbol *argument = arguments[i]->getAsSymbolNode();
            if ((qualifiers[i] != EvqOut && qualifiers[i] != EvqInOut) || !argument)
                continue;
            const std::string type = cast_of(argument);
            TIntermTyped *converted = type.empty() ? nullptr : conversion(type, copy(argument));
            if (!converted)
                continue;
            after.push_back(tree_->addAssign(EOpAssign, copy(argument), converted, argument->getLoc()));
            if (qualifiers[i] == EvqInOut)
                before.push_back(
                    tree_->addAssign(EOpAssign, copy(argument), conversion(type, copy(argument)), argument->getLoc()));
        }
        if (after.empty())
            return true;
        const TSourceLoc &loc = node->getLoc();
        TIntermTyped *result = nullptr;
        TVariable *value = nullptr;
        TIntermTyped *call = node->getBasicType() == EbtVoid ? node : store(&value, node, loc);
        result = value ? use(value, loc) : nullptr;
        for (size_t k = after.size(); k-- > 0;)
            result = result ? comma(after[k], result, loc) : after[k];
        result = comma(call, result, loc);
        for (size_t k = before.size(); k-- > 0;)
            result = comma(before[k], result, loc);
        replace_or_report(node, result, "out argument");
        return true;
    }

    /* The value an int or bool cast leaves in a float variable: an int is a
       float truncated, a bool 1 or 0. NULL for the float types, which leave
       it as it is. */
    TIntermTyped *conversion(const std::string &type, TIntermTyped *value)
    {
        const TSourceLoc &loc = value->getLoc();
        const ScalarType *scalar = numeric_type(type).scalar;
        if (scalar && scalar->kind == ScalarKind::Int)
            return unary(EOpTrunc, value, loc);
        if (scalar && scalar->kind == ScalarKind::Bool)
            return unary(EOpAbs, unary(EOpSign, value, loc), loc);
        return nullptr;
    }
};

}  // namespace

void blank_lvalue_casts(TextTokens *tokens)
{
    if (!may_write_casts(tokens->text))
        return;
    tokens->scan_again_if_rewritten();
    TextTokens &code = *tokens;
    const auto functions = out_parameters(code);
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        if (cast_target(code, i) && code.is(i + 4, "=") && !code.is(i + 5, "=") && statement_start(code, i)) {
            code.put(i, i + 2, "");
            continue;
        }
        auto function = functions.find(code.word_view(i));
        if (function == functions.end() || !code.is(i + 1, "("))
            continue;
        const std::vector<bool> &outs = function->second;
        size_t k = 0, close = code.closing(i + 1);
        for (size_t j = i + 2; j < close && k < outs.size(); k++) {
            if (outs[k] && cast_target(code, j) && (code.is(j + 4, ",") || j + 4 == close))
                code.put(j, j + 2, "");
            for (; j < close && !code.is(j, ","); j++)
                if (code.is(j, "(") || code.is(j, "["))
                    j = code.closing(j);
            j++;
        }
    }
}

void apply_lvalue_casts(TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                        GeneratedNames *names)
{
    bool any = false;
    for (const auto &file : files)
        any = any || may_write_casts(file.second);
    if (!any)
        return;
    LvalueCasts rule(tree, files, errors, names);
    tree->getTreeRoot()->traverse(&rule);
}
