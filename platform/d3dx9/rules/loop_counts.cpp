/* What a loop's count is when compiling: a counted for loop followed as the
   platform counts, in floats, and the n of an [unroll(n)] in the author's
   text, which glslang's tree does not keep. */
#include "rules/loop_counts.h"

#include <algorithm>

#include <stdlib.h>

using namespace glslang;

namespace {

/* The variable an l-value writes, through swizzles, members and indexing. */
TIntermSymbol *written_variable(TIntermTyped *node)
{
    // Each accepted operator keeps the thing it selects from on its left, so going left from
    // `a[i].x` ends at `a`. Any other operator, such as the `+` in `i + 1`, is no l-value and
    // gives null, as does a null node.
    while (TIntermBinary *b = node ? node->getAsBinaryNode() : nullptr) {
        TOperator op = b->getOp();
        if (op != EOpIndexDirect && op != EOpIndexIndirect && op != EOpIndexDirectStruct && op != EOpVectorSwizzle)
            return nullptr;
        node = b->getLeft();
    }
    return node ? node->getAsSymbolNode() : nullptr;
}

/* A local scalar, as it stands in a loop's condition (converted or not). */
TIntermSymbol *local_counter(TIntermTyped *node)
{
    TIntermUnary *u = node->getAsUnaryNode();
    if (u && (u->getOp() == EOpConvIntToFloat || u->getOp() == EOpConvUintToFloat))
        node = u->getOperand();
    TIntermSymbol *symbol = node->getAsSymbolNode();
    // Writes only looks through the loop's own body, so the counter has to be a variable that a
    // called function cannot change behind its back.
    if (!symbol || symbol->getQualifier().storage != EvqTemporary || symbol->getType().computeNumComponents() != 1)
        return nullptr;
    return symbol;
}

/* Whether a statement writes the variable `id`: assignments, ++ and --, and
   a function call or modf() given it as an argument (an out parameter). */
struct Writes : public TIntermTraverser {
    explicit Writes(long long id) : id_(id) {}
    long long id_;
    bool found_ = false;

    bool writes(TIntermTyped *target)
    {
        TIntermSymbol *symbol = written_variable(target);
        return symbol && symbol->getId() == id_;
    }
    bool visitBinary(TVisit, TIntermBinary *node) override
    {
        // Once set, found_ stays set: returning false skips the children of this node only, and
        // siblings may still be visited.
        found_ = found_ || (node->modifiesState() && writes(node->getLeft()));
        return !found_;
    }
    bool visitUnary(TVisit, TIntermUnary *node) override
    {
        found_ = found_ || (node->modifiesState() && writes(node->getOperand()));
        return !found_;
    }
    bool visitAggregate(TVisit, TIntermAggregate *node) override
    {
        // The callee's parameter qualifiers are not looked at, so `f(i)` counts as a write even
        // for an in parameter, while `f(i + 1)` does not.
        if (node->getOp() == EOpFunctionCall || node->getOp() == EOpModf)
            for (TIntermNode *arg : node->getSequence())
                found_ = found_ || (arg->getAsTyped() && writes(arg->getAsTyped()));
        return !found_;
    }
};

// `==` is left out, so a loop testing it has an unknown count.
bool compares(TOperator op)
{
    return op == EOpLessThan || op == EOpLessThanEqual || op == EOpGreaterThan || op == EOpGreaterThanEqual ||
           op == EOpNotEqual;
}

bool holds(TOperator op, float x, float limit)
{
    switch (op) {
    case EOpLessThan: return x < limit;
    case EOpLessThanEqual: return x <= limit;
    case EOpGreaterThan: return x > limit;
    case EOpGreaterThanEqual: return x >= limit;
    case EOpNotEqual: return x != limit;
    default: return false;
    }
}

}  // namespace

bool scalar_constant(TIntermTyped *node, double *value)
{
    TIntermConstantUnion *constant = node ? node->getAsConstantUnion() : nullptr;
    if (!constant || constant->getType().computeNumComponents() != 1)
        return false;
    const TConstUnion &c = constant->getConstArray()[0];
    switch (c.getType()) {
    case EbtBool: *value = c.getBConst() ? 1 : 0; return true;
    case EbtInt: *value = c.getIConst(); return true;
    case EbtUint: *value = c.getUConst(); return true;
    case EbtFloat:
    case EbtDouble: *value = c.getDConst(); return true;
    default: return false;
    }
}

int known_count(TIntermLoop *loop, TIntermNode *before, int follow)
{
    TIntermBinary *test = loop->getTest() ? loop->getTest()->getAsBinaryNode() : nullptr;
    TIntermSymbol *v = test ? local_counter(test->getLeft()) : nullptr;
    double limit = 0, step = 0, start = 0;
    // The constant must stand on the right: `i < 10` is followed, `10 > i` is not. A do loop fails
    // testFirst().
    if (!loop->testFirst() || !v || !compares(test->getOp()) || !loop->getTerminal() || !before ||
        !scalar_constant(test->getRight(), &limit))
        return kUnknownCount;
    TIntermTyped *terminal = loop->getTerminal();
    TIntermUnary *u = terminal->getAsUnaryNode();
    TIntermBinary *b = terminal->getAsBinaryNode();
    // A step of several expressions, as in `i++, j++`, is neither unary nor binary with the
    // counter on its left, so the count stays unknown.
    TIntermSymbol *stepped = u ? u->getOperand()->getAsSymbolNode() : b ? b->getLeft()->getAsSymbolNode() : nullptr;
    if (!stepped || stepped->getId() != v->getId())
        return kUnknownCount;
    if (u)
        step = u->getOp() == EOpPostIncrement || u->getOp() == EOpPreIncrement   ? 1
               : u->getOp() == EOpPostDecrement || u->getOp() == EOpPreDecrement ? -1
                                                                                 : 0;
    else if ((b->getOp() == EOpAddAssign || b->getOp() == EOpSubAssign) && scalar_constant(b->getRight(), &step))
        step = b->getOp() == EOpAddAssign ? step : -step;
    // Zero stands for an operator not handled, a step that is no constant, and a written `i += 0`
    // alike.
    if (step == 0)
        return kUnknownCount;
    // The initialiser: an assignment of a constant, alone or last in a declaration's sequence.
    bool started = false;
    TIntermAggregate *declarations = before->getAsAggregate();
    TIntermSequence single(1, before);
    for (TIntermNode *statement : declarations ? declarations->getSequence() : single) {
        TIntermBinary *assign = statement->getAsBinaryNode();
        // The last assignment to the counter decides: a later one that is not constant sets
        // started back to false.
        if (assign && assign->getOp() == EOpAssign && assign->getLeft()->getAsSymbolNode() &&
            assign->getLeft()->getAsSymbolNode()->getId() == v->getId())
            started = scalar_constant(assign->getRight(), &start);
    }
    Writes writes(v->getId());
    if (loop->getBody())
        loop->getBody()->traverse(&writes);
    if (!started || writes.found_)
        return kUnknownCount;
    // Adding in float matters for fractional steps. From 0 by 0.1 while `x < 1`, ten float
    // additions land just above 1 and give 10; in doubles the sum stays just below 1 and would
    // give 11.
    float x = (float)start;
    // With follow 1024, a loop of exactly 1024 iterations fails the test at count 1024 and returns
    // it; one that still holds there returns 1025.
    for (int count = 0; count <= follow; count++, x += (float)step)
        if (!holds(test->getOp(), x, (float)limit))
            return count;
    return follow + 1;
}

int unroll_count(const std::string &text, const std::vector<HlslToken> &tokens, size_t at, bool *bare)
{
    *bare = false;
    // The search relies on tokens being in text order. It finds the keyword's own token, and the
    // walk goes backwards from there.
    size_t i = std::lower_bound(tokens.begin(), tokens.end(), at,
                                [](const HlslToken &t, size_t offset) { return t.begin < offset; }) -
               tokens.begin();
    auto is = [&](size_t k, const char *s) {
        return text.compare(tokens[k].begin, tokens[k].end - tokens[k].begin, s) == 0;
    };
    // Attributes can be stacked: for `[unroll(8)] [loop] for`, the first turn skips `[loop]` and
    // the second reads 8. The one nearest the keyword wins.
    while (i > 0 && is(i - 1, "]")) {
        size_t close = i - 1, open = close;
        while (open > 0 && !is(open, "["))
            open--;
        // `[ unroll ( 8 ) ]` is six tokens, so the brackets are 5 apart; a count such as `4 * 2`
        // has more tokens and does not match.
        if (close - open == 5 && is(open + 1, "unroll") && is(open + 2, "(") && is(open + 4, ")")) {
            std::string number = text.substr(tokens[open + 3].begin, tokens[open + 3].end - tokens[open + 3].begin);
            char *end = nullptr;
            long n = strtol(number.c_str(), &end, 0);
            bool plain = *end == '\0' || ((*end == 'u' || *end == 'U') && end[1] == '\0');
            // Base 0 also reads hex, so `0x10` gives 16, and `8u` gives 8. A macro name or `2.5`
            // leaves characters over and gives 0. The cap keeps the result within int, and at 2^24
            // a float counter stepping by 1 still reaches it exactly.
            return plain && n > 0 ? (int)std::min(n, 1L << 24) : 0;
        }
        if (close - open == 2 && is(open + 1, "unroll")) {
            *bare = true;
            return 0;
        }
        i = open;
    }
    return 0;
}
