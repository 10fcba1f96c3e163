/* Rule: ps_3_0 has samplers only, no separate texture registers: a texture
   object sampled with a sampler state (t.Sample(s, uv), SampleLevel,
   SampleGrad, SampleBias) is the sampler s, on the s-register s is given,
   reading the texture set on that sampler. glslang pairs them as a combined
   sampler built from both; here the sampler becomes that combined sampler,
   and the texture object, read nowhere else, goes. */
#include "rules/texture_objects.h"

#include "tree/tree_edit.h"

#include <map>

using namespace glslang;

namespace {

struct Pairs : public TreeEditor {
    Pairs(TIntermediate *tree, std::vector<HlslDiagnostic> *errors) : TreeEditor(tree, errors, nullptr) {}

    std::map<long long, TSampler> combined;  // sampler state id: its sampler's type
    std::map<long long, int> texture_reads;  // left in place, by texture id

    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        if (visit != EvPreVisit || node->getOp() != EOpConstructTextureSampler || node->getSequence().size() != 2)
            return true;
        TIntermSymbol *texture = node->getSequence()[0]->getAsSymbolNode();
        TIntermSymbol *state = node->getSequence()[1]->getAsSymbolNode();
        if (!texture || !state || texture->getQualifier().storage != EvqUniform)
            return true;
        TSampler type = texture->getType().getSampler();
        type.setCombined(true);
        auto found = combined.find(state->getId());
        if (found != combined.end() && !(found->second == type)) {
            error(node->getLoc(), state->getName().c_str(),
                  "a sampler state is used here with one kind of texture only");
            return false;
        }
        combined[state->getId()] = type;
        TIntermSymbol *sampler = tree_->addSymbol(*state);
        sampler->getWritableType().getSampler() = type;
        replace_or_report(node, sampler, state->getName().c_str());
        return false;
    }

    void visitSymbol(TIntermSymbol *symbol) override
    {
        if (symbol->getType().isTexture())
            texture_reads[symbol->getId()]++;
    }
};

/* Every other node of a paired sampler state takes the combined type. */
struct Retype : public TIntermTraverser {
    const std::map<long long, TSampler> &combined;
    explicit Retype(const std::map<long long, TSampler> &c) : combined(c) {}
    void visitSymbol(TIntermSymbol *symbol) override
    {
        auto found = combined.find(symbol->getId());
        if (found != combined.end())
            symbol->getWritableType().getSampler() = found->second;
    }
};

}  // namespace

void apply_texture_objects(TIntermediate *tree, std::vector<HlslDiagnostic> *errors)
{
    Pairs pairs(tree, errors);
    tree->getTreeRoot()->traverse(&pairs);
    if (pairs.combined.empty())
        return;
    Retype retype(pairs.combined);
    tree->getTreeRoot()->traverse(&retype);
    // The texture objects now read nowhere but in their declarations go.
    TIntermAggregate *root = tree->getTreeRoot()->getAsAggregate();
    for (TIntermNode *node : root ? root->getSequence() : TIntermSequence()) {
        TIntermAggregate *objects = node->getAsAggregate();
        if (!objects || objects->getOp() != EOpLinkerObjects)
            continue;
        TIntermSequence &declared = objects->getSequence();
        declared.erase(std::remove_if(declared.begin(), declared.end(),
                                      [&](TIntermNode *n) {
                                          TIntermSymbol *s = n->getAsSymbolNode();
                                          return s && s->getType().isTexture() && pairs.texture_reads[s->getId()] <= 1;
                                      }),
                       declared.end());
    }
}
