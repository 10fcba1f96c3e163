/* The register rules on glslang's intermediate tree: what the tree reads of
   the uniform blocks and samplers, and the inputs a pixel shader may read;
   the registers themselves are given in constant_registers.cpp and
   sampler_units.cpp. */
#include "registers/hlsl_registers.h"

#include "source/hlsl_messages.h"
#include "registers/register_uses.h"
#include "semantics.h"

#include <algorithm>
#include <stdio.h>

using namespace glslang;

namespace {

bool is_uniform_block(const TIntermSymbol *symbol)
{
    const TType &type = symbol->getType();
    return type.getBasicType() == EbtBlock && type.getQualifier().storage == EvqUniform;
}

struct Collector : public TIntermTraverser {
    RegisterUses *uses;
    explicit Collector(RegisterUses *u) : uses(u) {}

    TIntermNode *above(size_t n) { return path.size() > n ? path[path.size() - 1 - n] : nullptr; }

    void visitSymbol(TIntermSymbol *symbol) override
    {
        if (is_uniform_block(symbol))
            uses->blocks.push_back(symbol);
        const TType &type = symbol->getType();
        const TStorageQualifier storage = type.getQualifier().storage;
        if (type.isMatrix() && !type.isArray() && (storage == EvqTemporary || storage == EvqGlobal))
            uses->matrix_variables[symbol->getId()].push_back({symbol, chain()});
        if (symbol->getType().getBasicType() != EbtSampler)
            return;
        uses->samplers[symbol->getId()].push_back(symbol);
        uses->used_samplers.insert(symbol->getId());
        if (!symbol->getType().isArray())
            return;
        TIntermBinary *index = above(0) ? above(0)->getAsBinaryNode() : nullptr;
        TIntermConstantUnion *k =
            index && index->getLeft() == symbol ? index->getRight()->getAsConstantUnion() : nullptr;
        if (k && index->getOp() == EOpIndexDirect)
            uses->sampler_elements[symbol->getId()].insert(k->getConstArray()[0].getIConst());
        else
            uses->samplers_read_whole.insert(symbol->getId());
    }

    bool visitBinary(TVisit, TIntermBinary *node) override
    {
        TIntermSymbol *left = node->getLeft()->getAsSymbolNode();
        if (node->getOp() != EOpIndexDirectStruct || !left || !is_uniform_block(left))
            return true;
        uses->accesses.push_back({node, above(0), above(1), chain()});
        return true;
    }

    /* The nodes above the one visited, nearest first. */
    std::vector<TIntermNode *> chain()
    {
        std::vector<TIntermNode *> nodes;
        for (size_t n = 0; n < kAccessChain && above(n); n++)
            nodes.push_back(above(n));
        return nodes;
    }

    bool visitAggregate(TVisit, TIntermAggregate *node) override
    {
        if (node->getOp() != EOpLinkerObjects)
            return true;
        // Declarations are not uses: walk them here without visiting.
        uses->linker_objects = node;
        for (TIntermNode *child : node->getSequence()) {
            TIntermSymbol *symbol = child->getAsSymbolNode();
            if (!symbol)
                continue;
            uses->declarations.push_back(symbol);
            if (is_uniform_block(symbol))
                uses->blocks.push_back(symbol);
            if (symbol->getType().getBasicType() == EbtSampler)
                uses->samplers[symbol->getId()].push_back(symbol);
        }
        return false;
    }
};

}  // namespace

void collect_register_uses(TIntermediate *tree, RegisterUses *uses)
{
    Collector collector(uses);
    tree->getTreeRoot()->traverse(&collector);
}

std::string register_range(char file, int first, int count)
{
    char text[32];
    if (count == 1)
        snprintf(text, sizeof text, "%c%d", file, first);
    else
        snprintf(text, sizeof text, "%c%d-%c%d", file, first, file, first + count - 1);
    return text;
}

void add_map_lines(char file, std::vector<Placed> placed, std::vector<std::string> *lines)
{
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.first < b.first; });
    for (const Placed &p : placed)
        lines->push_back(register_range(file, p.first, p.count) + " " + p.name);
}

namespace {

/* What the entry point's own function reads of its parameters: glslang's
   wrapper copies every input into them, so only that function's body tells
   which are read. Inputs by the names glslang gives them, `i.pos` for a
   struct parameter's member, with the place of a member's declaration. */
struct EntryInputs : public TIntermTraverser {
    std::map<long long, TIntermSymbol *> parameters;
    std::set<std::string> read;
    std::map<std::string, TSourceLoc> places;

    void visitSymbol(TIntermSymbol *symbol) override
    {
        auto found = parameters.find(symbol->getId());
        if (found == parameters.end())
            return;
        const TType &type = found->second->getType();
        const std::string name = found->second->getName().c_str();
        TIntermBinary *member = getParentNode() ? getParentNode()->getAsBinaryNode() : nullptr;
        if (!type.isStruct()) {
            read.insert(name);
        } else if (member && member->getOp() == EOpIndexDirectStruct && member->getLeft() == symbol) {
            int k = member->getRight()->getAsConstantUnion()->getConstArray()[0].getIConst();
            read.insert(name + "." + (*type.getStruct())[k].type->getFieldName().c_str());
        } else {
            for (const TTypeLoc &field : *type.getStruct())
                read.insert(name + "." + field.type->getFieldName().c_str());
        }
    }
};

TIntermAggregate *function_named(TIntermAggregate *root, const TString &name)
{
    for (TIntermNode *child : root->getSequence()) {
        TIntermAggregate *function = child->getAsAggregate();
        if (function && function->getOp() == EOpFunction && function->getName() == name)
            return function;
    }
    return nullptr;
}

/* The entry point's own function: the one glslang's wrapper calls. */
TIntermAggregate *own_entry(TIntermediate *tree)
{
    TIntermAggregate *root = tree->getTreeRoot() ? tree->getTreeRoot()->getAsAggregate() : nullptr;
    TIntermAggregate *wrapper = root ? function_named(root, tree->getEntryPointMangledName().c_str()) : nullptr;
    struct Call : public TIntermTraverser {
        TString name;
        bool visitAggregate(TVisit, TIntermAggregate *node) override
        {
            if (node->getOp() == EOpFunctionCall && name.empty() && node->getName().c_str()[0] == '@')
                name = node->getName();
            return name.empty();
        }
    } call;
    if (wrapper)
        wrapper->traverse(&call);
    return call.name.empty() ? nullptr : function_named(root, call.name);
}

void read_entry_inputs(TIntermediate *tree, EntryInputs *inputs)
{
    TIntermAggregate *entry = own_entry(tree);
    if (!entry || entry->getSequence().empty() || !entry->getSequence()[0]->getAsAggregate())
        return;
    for (TIntermNode *node : entry->getSequence()[0]->getAsAggregate()->getSequence()) {
        TIntermSymbol *parameter = node->getAsSymbolNode();
        if (!parameter)
            continue;
        inputs->parameters[parameter->getId()] = parameter;
        const std::string name = parameter->getName().c_str();
        TSourceLoc own;  // line 0: the input keeps the parameter's own place
        own.init();
        inputs->places[name] = own;
        if (parameter->getType().isStruct())
            for (const TTypeLoc &field : *parameter->getType().getStruct())
                inputs->places[name + "." + field.type->getFieldName().c_str()] = field.loc;
    }
    for (size_t i = 1; i < entry->getSequence().size(); i++)
        entry->getSequence()[i]->traverse(inputs);
}

/* An input no code reads, gone: its copies in the wrapper read zeros and it
   leaves the interface. */
struct DropInput : public TIntermTraverser {
    TIntermediate *tree;
    TIntermSymbol *input;
    DropInput(TIntermediate *t, TIntermSymbol *i) : tree(t), input(i) {}

    TIntermTyped *zero_for(TIntermNode *node)
    {
        TIntermSymbol *symbol = node ? node->getAsSymbolNode() : nullptr;
        if (!symbol || symbol->getId() != input->getId())
            return nullptr;
        TType type(symbol->getType().getBasicType(), EvqConst, symbol->getType().getVectorSize());
        TConstUnionArray zeros(type.computeNumComponents());
        for (int i = 0; i < zeros.size(); i++)
            zeros[i].setDConst(0.0);
        return tree->addConstantUnion(zeros, type, symbol->getLoc());
    }
    bool visitBinary(TVisit, TIntermBinary *node) override
    {
        if (TIntermTyped *zero = zero_for(node->getRight()))
            node->setRight(zero);
        return true;
    }
    bool visitAggregate(TVisit, TIntermAggregate *node) override
    {
        for (TIntermNode *&child : node->getSequence())
            if (TIntermTyped *zero = zero_for(child))
                child = zero;
        return node->getOp() != EOpLinkerObjects;
    }
};

}  // namespace

/* The inputs the device's vertex stage can feed: texture coordinate sets and
   the two colours, plus the pixel position and face the compiler maps itself.
   Rule: the compiler drops the inputs the entry point never reads before it
   checks their semantics, so an unread POSITION (an effect file's vertex
   output struct used as the pixel shader's input) is no error; a read one is,
   at its declaration. */
void check_input_semantics(TIntermediate *tree, RegisterUses *uses, std::vector<HlslDiagnostic> *errors)
{
    EntryInputs inputs;
    bool entry_read = false;
    for (TIntermSymbol *symbol : uses->declarations) {
        const TQualifier &qualifier = symbol->getQualifier();
        if (qualifier.storage != EvqVaryingIn || qualifier.builtIn != EbvNone)
            continue;
        std::string semantic = normal_semantic(qualifier.semanticName);
        int color = semantic_index(semantic, "COLOR");
        bool ok = semantic_index(semantic, "TEXCOORD") >= 0 || color == 0 || color == 1 || semantic == "VPOS" ||
                  semantic == "VFACE";
        if (ok)
            continue;
        if (!entry_read)
            read_entry_inputs(tree, &inputs);
        entry_read = true;
        const std::string name = symbol->getName().c_str();
        if (semantic_index(semantic, "POSITION") >= 0 && inputs.places.count(name) && !inputs.read.count(name)) {
            DropInput drop(tree, symbol);
            tree->getTreeRoot()->traverse(&drop);
            if (uses->linker_objects) {
                TIntermSequence &objects = uses->linker_objects->getSequence();
                objects.erase(std::remove(objects.begin(), objects.end(), symbol), objects.end());
            }
            continue;
        }
        auto place = inputs.places.find(name);
        bool member = place != inputs.places.end() && place->second.line > 0;
        errors->push_back(error_at(member ? place->second : symbol->getLoc(), name,
                                   "input semantic '" +
                                       std::string(qualifier.semanticName ? qualifier.semanticName : "") +
                                       "' is not supported; use TEXCOORDn, COLOR0, COLOR1, VPOS "
                                       "or VFACE"));
    }
}
