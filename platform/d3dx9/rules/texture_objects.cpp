/* Rule: ps_3_0 has samplers only, no separate texture registers: a texture
   object sampled with a sampler state (t.Sample(s, uv), SampleLevel,
   SampleGrad, SampleBias) is a combined sampler of its own, apart from s
   (which tex2D(s, uv) reads on its own register), reading the texture set
   on its register. The pairs are allocated like declared samplers, before
   them among samplers that take as many units (the order assign_samplers
   keeps from the declarations), in the order of their sampler states'
   declarations; a pair with an element of a texture array takes as many
   units as the array, its element's one. A sampler state given a register
   and read only in one pair is that pair, on its register. glslang builds
   each pair as a combined sampler of both; here it becomes a uniform
   sampler of its own, and the texture objects, read nowhere else, go. */
#include "rules/texture_objects.h"

#include "tree/tree_edit.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

using namespace glslang;

namespace {

/* A symbol, or an element of an array symbol read by a constant index. */
struct Part {
    TIntermSymbol *symbol = nullptr;
    int element = -1;  // -1: the whole symbol
};

Part part_of(TIntermNode *node)
{
    Part part;
    TIntermBinary *index = node->getAsBinaryNode();
    TIntermConstantUnion *k = index ? index->getRight()->getAsConstantUnion() : nullptr;
    if (index && index->getOp() == EOpIndexDirect && k) {
        part.symbol = index->getLeft()->getAsSymbolNode();
        part.element = k->getConstArray()[0].getIConst();
    } else {
        part.symbol = node->getAsSymbolNode();
    }
    return part;
}

typedef std::tuple<long long, long long, int> PairKey;  // texture, sampler state, its element

struct Pair {
    TVariable *sampler = nullptr;  // null: the sampler state itself
    TIntermSymbol *state = nullptr;
};

struct Pairs : public TIntermTraverser {
    std::map<long long, std::set<PairKey>> pairs_of_state;  // by sampler state id
    std::map<long long, int> state_reads;                   // outside pairs and declarations
    std::map<long long, int> texture_reads;                 // outside pairs and declarations
    std::map<PairKey, Pair> made;

    static bool is_pair(TIntermAggregate *node, Part *texture, Part *state)
    {
        if (node->getOp() != EOpConstructTextureSampler || node->getSequence().size() != 2)
            return false;
        *texture = part_of(node->getSequence()[0]);
        *state = part_of(node->getSequence()[1]);
        return texture->symbol && state->symbol && texture->symbol->getQualifier().storage == EvqUniform;
    }

    /* The first walk: which pairs there are, what reads the states alone. */
    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        Part texture, state;
        if (visit != EvPreVisit || !is_pair(node, &texture, &state))
            return node->getOp() != EOpLinkerObjects;
        pairs_of_state[state.symbol->getId()].insert(
            PairKey(texture.symbol->getId(), state.symbol->getId(), state.element));
        return false;
    }
    void visitSymbol(TIntermSymbol *symbol) override
    {
        if (symbol->getType().isTexture())
            texture_reads[symbol->getId()]++;
        else if (symbol->getType().getBasicType() == EbtSampler)
            state_reads[symbol->getId()]++;
    }
};

/* The second walk: each pair becomes its sampler. */
struct PairSamplers : public TreeEditor {
    PairSamplers(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names, Pairs *pairs)
        : TreeEditor(tree, errors, names), pairs_(pairs)
    {
    }
    Pairs *pairs_;
    std::vector<std::pair<TIntermSymbol *, TVariable *>> declared;  // new samplers, with their states

    /* The sampler state itself takes the pair when it has a register and
       nothing else reads it. */
    bool state_is_pair(const Part &state) const
    {
        long long id = state.symbol->getId();
        return state.symbol->getQualifier().hasBinding() && !state.symbol->getType().isArray() &&
               pairs_->pairs_of_state[id].size() == 1 && pairs_->state_reads[id] == 0;
    }

    TVariable *pair_sampler(const Part &texture, const Part &state)
    {
        Pair &pair = pairs_->made[PairKey(texture.symbol->getId(), state.symbol->getId(), state.element)];
        if (pair.sampler)
            return pair.sampler;
        TType *type = new TType();
        type->shallowCopy(texture.symbol->getType());
        type->getSampler().setCombined(true);
        type->getQualifier().storage = EvqUniform;
        type->getQualifier().layoutBinding = TQualifier::layoutBindingEnd;
        const std::string base = std::string(texture.symbol->getName().c_str()) + "_" + state.symbol->getName().c_str();
        const std::string name = names_->name([&](int n) { return n ? base + "_" + std::to_string(n) : base; }, "");
        pair.sampler = new TVariable(NewPoolTString(name.c_str()), *type);
        pair.sampler->setUniqueId(names_->variable_id());
        pair.state = state.symbol;
        declared.push_back({state.symbol, pair.sampler});
        return pair.sampler;
    }

    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        Part texture, state;
        if (visit != EvPreVisit || !Pairs::is_pair(node, &texture, &state))
            return node->getOp() != EOpLinkerObjects;
        const TSourceLoc &loc = node->getLoc();
        TSampler type = texture.symbol->getType().getSampler();
        type.setCombined(true);
        if (state_is_pair(state) && texture.element < 0) {
            TIntermSymbol *sampler = tree_->addSymbol(*state.symbol);
            sampler->getWritableType().getSampler() = type;
            retyped[state.symbol->getId()] = type;
            replace_or_report(node, sampler, state.symbol->getName().c_str());
            return false;
        }
        TVariable *sampler = pair_sampler(texture, state);
        TIntermTyped *value = use(sampler, loc);
        if (texture.element >= 0) {
            TIntermBinary *element =
                tree_->addBinaryNode(EOpIndexDirect, value, tree_->addConstantUnion(texture.element, loc), loc,
                                     TType(sampler->getType(), 0));
            value = element;
        }
        replace_or_report(node, value, state.symbol->getName().c_str());
        return false;
    }

    std::map<long long, TSampler> retyped;  // sampler states that became their pair
};

/* Every other node of a sampler state that became its pair takes its type. */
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

void apply_texture_objects(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
{
    Pairs pairs;
    tree->getTreeRoot()->traverse(&pairs);
    if (pairs.pairs_of_state.empty())
        return;
    PairSamplers samplers(tree, errors, names, &pairs);
    tree->getTreeRoot()->traverse(&samplers);
    if (!samplers.retyped.empty()) {
        Retype retype(samplers.retyped);
        tree->getTreeRoot()->traverse(&retype);
    }
    TIntermAggregate *root = tree->getTreeRoot()->getAsAggregate();
    for (TIntermNode *node : root ? root->getSequence() : TIntermSequence()) {
        TIntermAggregate *objects = node->getAsAggregate();
        if (!objects || objects->getOp() != EOpLinkerObjects)
            continue;
        // The texture objects now read nowhere but in their declarations go.
        TIntermSequence &declared = objects->getSequence();
        declared.erase(std::remove_if(declared.begin(), declared.end(),
                                      [&](TIntermNode *n) {
                                          TIntermSymbol *s = n->getAsSymbolNode();
                                          return s && s->getType().isTexture() && pairs.texture_reads[s->getId()] == 0;
                                      }),
                       declared.end());
        // The pairs' samplers before the declared ones, in their states' order.
        std::map<long long, size_t> order;
        for (size_t i = 0; i < declared.size(); i++)
            if (TIntermSymbol *s = declared[i]->getAsSymbolNode())
                order.emplace(s->getId(), i);
        std::stable_sort(samplers.declared.begin(), samplers.declared.end(), [&](const auto &a, const auto &b) {
            return order[a.first->getId()] < order[b.first->getId()];
        });
        TIntermSequence made;
        for (const auto &pair : samplers.declared)
            made.push_back(tree->addSymbol(*pair.second));
        declared.insert(declared.begin(), made.begin(), made.end());
        break;
    }
}
