/* The refusals on glslang's tree, before the platform's rules rewrite it. */
#include "tree/tree_checks.h"

#include "source/hlsl_messages.h"

#include <glslang/MachineIndependent/localintermediate.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

using namespace glslang;

namespace {

const int kMostArrayElements = 65536;

/* The components a swizzle names, elements of a matrix swizzle as
   row * 4 + column; empty for any other node. */
std::vector<int> swizzle_components(TIntermTyped *node)
{
    std::vector<int> components;
    TIntermBinary *binary = node->getAsBinaryNode();
    if (!binary || (binary->getOp() != EOpVectorSwizzle && binary->getOp() != EOpMatrixSwizzle))
        return components;
    TIntermAggregate *list = binary->getRight()->getAsAggregate();
    if (!list)
        return components;
    for (TIntermNode *child : list->getSequence()) {
        TIntermConstantUnion *constant = child->getAsConstantUnion();
        if (constant)
            components.push_back(constant->getConstArray()[0].getIConst());
    }
    if (binary->getOp() == EOpMatrixSwizzle) {
        std::vector<int> elements;
        for (size_t i = 0; i + 1 < components.size(); i += 2)
            elements.push_back(components[i] * 4 + components[i + 1]);
        return elements;
    }
    return components;
}

bool repeats(const std::vector<int> &components)
{
    return std::set<int>(components.begin(), components.end()).size() != components.size();
}

/* Symbols, struct members, indexing and swizzles of an l-value. */
bool is_lvalue(TIntermTyped *node)
{
    if (node->getAsSymbolNode())
        return node->getQualifier().storage != EvqConst;
    TIntermBinary *binary = node->getAsBinaryNode();
    if (!binary)
        return false;
    switch (binary->getOp()) {
    case EOpIndexDirect:
    case EOpIndexIndirect:
    case EOpIndexDirectStruct:
    case EOpVectorSwizzle:
    case EOpMatrixSwizzle: return is_lvalue(binary->getLeft());
    default: return false;
    }
}

/* The symbol an l-value writes: through its indices, members and swizzles. */
TIntermSymbol *written_symbol(TIntermTyped *node)
{
    TIntermBinary *binary = node->getAsBinaryNode();
    while (binary && (binary->getOp() == EOpIndexDirect || binary->getOp() == EOpIndexIndirect ||
                      binary->getOp() == EOpIndexDirectStruct || binary->getOp() == EOpVectorSwizzle ||
                      binary->getOp() == EOpMatrixSwizzle)) {
        node = binary->getLeft();
        binary = node->getAsBinaryNode();
    }
    return node->getAsSymbolNode();
}

/* The ids of the variables the tree writes: assigned (a static's
   initializer too), incremented, or passed as an out or inout argument. */
struct Writes : public TIntermTraverser {
    std::set<long long> ids;
    void add(TIntermTyped *target)
    {
        if (TIntermSymbol *symbol = written_symbol(target))
            ids.insert(symbol->getId());
    }
    bool visitBinary(TVisit, TIntermBinary *node) override
    {
        if (node->getOp() >= EOpAssign && node->getOp() <= EOpRightShiftAssign)
            add(node->getLeft());
        return true;
    }
    bool visitUnary(TVisit, TIntermUnary *node) override
    {
        TOperator op = node->getOp();
        if (op == EOpPostIncrement || op == EOpPostDecrement || op == EOpPreIncrement || op == EOpPreDecrement)
            add(node->getOperand());
        return true;
    }
    bool visitAggregate(TVisit, TIntermAggregate *node) override
    {
        const TQualifierList &qualifiers = node->getQualifierList();
        const TIntermSequence &arguments = node->getSequence();
        for (size_t i = 0; node->getOp() == EOpFunctionCall && i < arguments.size() && i < qualifiers.size(); i++)
            if ((qualifiers[i] == EvqOut || qualifiers[i] == EvqInOut) && arguments[i]->getAsTyped())
                add(arguments[i]->getAsTyped());
        return true;
    }
};

struct Checks : public TIntermTraverser {
    Checks() : TIntermTraverser(true, false, true) {}

    std::vector<HlslDiagnostic> *errors = nullptr;
    TIntermNode *root = nullptr;
    std::optional<std::set<long long>> written_ids;  // read when a division first needs it

    bool fail(const TSourceLoc &loc, const std::string &name, const std::string &text)
    {
        if (errors->empty())
            errors->push_back(error_at(loc, name, text));
        return false;
    }

    /* Rule: an array has at most 65536 elements in each dimension, the
       compiler's bound for every array. */
    void visitSymbol(TIntermSymbol *symbol) override
    {
        const TArraySizes *sizes = symbol->getType().getArraySizes();
        for (int d = 0; sizes && d < sizes->getNumDims(); d++)
            if (sizes->getDimSize(d) > kMostArrayElements)
                fail(symbol->getLoc(), symbol->getName().c_str(),
                     "an array has at most " + std::to_string(kMostArrayElements) + " elements");
    }

    /* Rule: a write names each component once. */
    bool written(TIntermTyped *target, const TSourceLoc &loc)
    {
        std::vector<int> components = swizzle_components(target);
        if (!repeats(components))
            return true;
        std::string name;
        for (int component : components)
            name += component >= 0 && component < 4 ? "xyzw"[component] : '?';
        return fail(loc, name, "a swizzle that repeats a component cannot be written");
        return true;
    }

    bool visitBinary(TVisit, TIntermBinary *node) override
    {
        TOperator op = node->getOp();
        if ((op == EOpDiv || op == EOpDivAssign || op == EOpMod || op == EOpModAssign) &&
            (zero(node->getRight()) || never_written_static(node->getRight())))
            return fail(node->getLoc(), op == EOpDiv || op == EOpDivAssign ? "/" : "%", "division by a constant zero");
        if (op >= EOpAssign && op <= EOpRightShiftAssign)
            return written(node->getLeft(), node->getLoc());
        return true;
    }

    /* Rule: a division or remainder by a constant zero is an error: a
       literal, a static const or a constant expression alike, or a static
       that nothing initialises or writes (it is 0), since the compiler
       folds them before it divides. Read on the tree only, which
       holds the code the entry point reaches. */
    /* A static never initialised nor written is 0 where it is read. */
    bool never_written_static(TIntermTyped *divisor)
    {
        TIntermSymbol *symbol = divisor->getAsSymbolNode();
        if (!symbol || symbol->getQualifier().storage != EvqGlobal || !symbol->getType().isScalarOrVector())
            return false;
        if (!written_ids) {
            Writes writes;
            root->traverse(&writes);
            written_ids = std::move(writes.ids);
        }
        return !written_ids->count(symbol->getId());
    }

    static bool zero(TIntermTyped *divisor)
    {
        TIntermConstantUnion *constant = divisor->getAsConstantUnion();
        if (!constant)
            return false;
        const TConstUnionArray &values = constant->getConstArray();
        for (int i = 0; i < values.size(); i++) {
            const TConstUnion &c = values[i];
            bool is_zero = c.getType() == EbtFloat || c.getType() == EbtDouble ? c.getDConst() == 0
                           : c.getType() == EbtInt                             ? c.getIConst() == 0
                           : c.getType() == EbtUint                            ? c.getUConst() == 0
                                                                               : false;
            if (!is_zero)
                return false;
        }
        return values.size() > 0;
    }

    /* Rule: ps_3_0 has no instruction that reads a texture's size or its
       levels: GetDimensions is refused at the call. */
    bool queries_texture(TIntermOperator *node)
    {
        TOperator op = node->getOp();
        if (op != EOpTextureQuerySize && op != EOpTextureQueryLod && op != EOpTextureQueryLevels &&
            op != EOpTextureQuerySamples)
            return false;
        fail(node->getLoc(), "GetDimensions", "ps_3_0 cannot read a texture's size");
        return true;
    }

    bool visitUnary(TVisit, TIntermUnary *node) override
    {
        TOperator op = node->getOp();
        if (queries_texture(node))
            return false;
        if (op == EOpPostIncrement || op == EOpPostDecrement || op == EOpPreIncrement || op == EOpPreDecrement)
            return written(node->getOperand(), node->getLoc());
        return true;
    }

    /* Rule: an out or inout argument is an l-value the call writes. */
    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        if (visit == EvPreVisit && queries_texture(node))
            return false;
        if (visit != EvPreVisit || node->getOp() != EOpFunctionCall)
            return true;
        const TQualifierList &qualifiers = node->getQualifierList();
        const TIntermSequence &arguments = node->getSequence();
        for (size_t i = 0; i < arguments.size() && i < qualifiers.size(); i++) {
            TIntermTyped *argument = arguments[i]->getAsTyped();
            if ((qualifiers[i] != EvqOut && qualifiers[i] != EvqInOut) || !argument)
                continue;
            std::string callee = node->getName().c_str();
            callee = callee.substr(0, callee.find('('));
            if (!is_lvalue(argument))
                return fail(argument->getLoc(), callee,
                            "argument " + std::to_string(i + 1) + " is out or inout, and is not an l-value");
            if (!written(argument, argument->getLoc()))
                return false;
        }
        return true;
    }
};

/* Rule: every output of the entry point carries a semantic. glslang gives
   an output without one location 0, as if it were COLOR0. */
bool outputs_have_semantics(TIntermediate *tree, const std::string &entry, std::vector<HlslDiagnostic> *errors)
{
    TIntermAggregate *root = tree->getTreeRoot() ? tree->getTreeRoot()->getAsAggregate() : nullptr;
    if (!root)
        return true;
    for (TIntermNode *child : root->getSequence()) {
        TIntermAggregate *objects = child->getAsAggregate();
        if (!objects || objects->getOp() != EOpLinkerObjects)
            continue;
        for (TIntermNode *object : objects->getSequence()) {
            TIntermSymbol *symbol = object->getAsSymbolNode();
            if (!symbol || symbol->getQualifier().storage != EvqVaryingOut ||
                symbol->getQualifier().builtIn != EbvNone || symbol->getQualifier().semanticName)
                continue;
            HlslDiagnostic error;
            error.name = entry;
            error.text = "'" + entry + "' : the entry point's output has no semantic";
            errors->push_back(error);
            return false;
        }
    }
    return true;
}

}  // namespace

bool check_tree(TIntermediate *tree, const std::string &entry, std::vector<HlslDiagnostic> *errors)
{
    Checks checks;
    checks.errors = errors;
    checks.root = tree->getTreeRoot();
    if (tree->getTreeRoot())
        tree->getTreeRoot()->traverse(&checks);
    return errors->empty() && outputs_have_semantics(tree, entry, errors);
}

namespace {

/* glslang's call graph, kept for the link: the calls of unreached
   functions are taken out of it here. */
struct CallGraph : public TIntermediate {
    using TIntermediate::callGraph;
    using TIntermediate::TGraph;
};

/* The first call to `callee` in a function's body. */
struct FirstCall : public TIntermTraverser {
    explicit FirstCall(const TString &name) : callee(name) {}
    const TString &callee;
    TIntermAggregate *call = nullptr;
    bool visitAggregate(TVisit, TIntermAggregate *node) override
    {
        if (!call && node->getOp() == EOpFunctionCall && node->getName() == callee)
            call = node;
        return !call;
    }
};

struct CallWalk {
    std::multimap<TString, TString> callees;
    std::set<TString> reached, path;
    std::pair<TString, TString> recursive;  // caller, callee: the call that closes a cycle

    bool walk(const TString &function)
    {
        reached.insert(function);
        path.insert(function);
        auto calls = callees.equal_range(function);
        for (auto call = calls.first; call != calls.second; ++call) {
            if (path.count(call->second)) {
                recursive = {function, call->second};
                return false;
            }
            if (!reached.count(call->second) && !walk(call->second))
                return false;
        }
        path.erase(function);
        return true;
    }
};

}  // namespace

bool check_recursion(TIntermediate *parsed, std::vector<HlslDiagnostic> *errors)
{
    CallGraph::TGraph &graph = parsed->*(&CallGraph::callGraph);
    CallWalk walk;
    for (const TCall &call : graph)
        walk.callees.emplace(call.caller, call.callee);
    const TString entry = parsed->getEntryPointMangledName().c_str();
    if (walk.walk(entry)) {
        graph.remove_if([&](const TCall &call) { return !walk.reached.count(call.caller); });
        return true;
    }
    TIntermAggregate *root = parsed->getTreeRoot() ? parsed->getTreeRoot()->getAsAggregate() : nullptr;
    FirstCall first(walk.recursive.second);
    for (TIntermNode *node : root ? root->getSequence() : TIntermSequence()) {
        TIntermAggregate *function = node->getAsAggregate();
        if (function && function->getOp() == EOpFunction && function->getName() == walk.recursive.first)
            function->traverse(&first);
    }
    const std::string callee(walk.recursive.second.substr(0, walk.recursive.second.find('(')).c_str());
    errors->push_back(error_at(first.call ? first.call->getLoc() : TSourceLoc(), callee, "recursive call"));
    if (!first.call)
        errors->back().line = 0;
    return false;
}
