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
        std::vector<TIntermNode *> chain;
        for (size_t n = 0; n < kAccessChain && above(n); n++)
            chain.push_back(above(n));
        uses->accesses.push_back({node, above(0), above(1), std::move(chain)});
        return true;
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

/* The inputs the device's vertex stage can feed: texture coordinate sets and
   the two colours, plus the pixel position and face the compiler maps itself. */
void check_input_semantics(const RegisterUses &uses, std::vector<HlslDiagnostic> *errors)
{
    for (TIntermSymbol *symbol : uses.declarations) {
        const TQualifier &qualifier = symbol->getQualifier();
        if (qualifier.storage != EvqVaryingIn || qualifier.builtIn != EbvNone)
            continue;
        std::string semantic = normal_semantic(qualifier.semanticName);
        int color = semantic_index(semantic, "COLOR");
        bool ok = semantic_index(semantic, "TEXCOORD") >= 0 || color == 0 || color == 1 || semantic == "VPOS" ||
                  semantic == "VFACE";
        if (!ok)
            errors->push_back(error_at(symbol->getLoc(), symbol->getName().c_str(),
                                       "input semantic '" +
                                           std::string(qualifier.semanticName ? qualifier.semanticName : "") +
                                           "' is not supported; use TEXCOORDn, COLOR0, COLOR1, VPOS "
                                           "or VFACE"));
    }
}
