/* Sampler units on glslang's intermediate tree: the unit is the symbol's
   binding, which the device reads back from the GLSL's sampler list. */
#include "registers/sampler_units.h"

#include "source/hlsl_messages.h"
#include "ps3_limits.h"
#include "tree/tree_edit.h"

#include <algorithm>

using namespace glslang;

namespace {

struct SamplerObject {
    TIntermSymbol *symbol;
    std::string name;
    int count;  // units taken: an array's up to its last element read
    bool used;
    int unit = -1;
};

/* Each element read of a sampler array, `s[1]`, becomes the sampler
   `s_1` on the array's unit plus 1: GLSL 330 binds units per uniform. */
class ArrayElements : public TreeEditor {
public:
    ArrayElements(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names,
                  const std::map<long long, int> &units)
        : TreeEditor(tree, errors, names), units_(units)
    {
    }

    bool visitBinary(TVisit, TIntermBinary *node) override
    {
        TIntermSymbol *array = node->getLeft()->getAsSymbolNode();
        if (node->getOp() != EOpIndexDirect || !array || !units_.count(array->getId()))
            return true;
        int k = node->getRight()->getAsConstantUnion()->getConstArray()[0].getIConst();
        TVariable *&element = elements_[{array->getId(), k}];
        if (!element) {
            TType *type = new TType(array->getType(), 0);
            type->getQualifier().layoutBinding = units_.at(array->getId()) + k;
            const std::string base = std::string(array->getName().c_str()) + "_" + std::to_string(k);
            const std::string name =
                names_->name([&](int n) { return n ? base + "_" + std::to_string(n) : base; }, std::string());
            element = new TVariable(NewPoolTString(name.c_str()), *type);
            element->setUniqueId(names_->variable_id());
        }
        replace(node, use(element, node->getLoc()));
        return false;
    }

private:
    const std::map<long long, int> &units_;
    std::map<std::pair<long long, int>, TVariable *> elements_;
};

/* The samplers the shader declares, each with the units it takes. */
std::vector<SamplerObject> sampler_objects(RegisterUses *uses)
{
    std::vector<SamplerObject> objects;
    for (TIntermSymbol *symbol : uses->declarations) {
        if (symbol->getType().getBasicType() != EbtSampler)
            continue;
        long long id = symbol->getId();
        int count = 1;
        if (symbol->getType().isArray()) {
            const std::set<int> &read = uses->sampler_elements[id];
            count = uses->samplers_read_whole.count(id) || read.empty() ? symbol->getType().getCumulativeArraySize()
                                                                        : *read.rbegin() + 1;
        }
        objects.push_back({symbol, symbol->getName().c_str(), count, uses->used_samplers.count(id) > 0});
    }
    return objects;
}

/* The refusals, and the units of register(sN); false when a sampler is
   refused. `owner` holds each unit's sampler. */
bool place_explicit(std::vector<SamplerObject> *objects, const RegisterUses &uses, std::vector<std::string> *owner,
                    std::vector<HlslDiagnostic> *errors)
{
    size_t errors_before = errors->size();
    for (SamplerObject &object : *objects) {
        const TQualifier &qualifier = object.symbol->getQualifier();
        TSamplerDim dim = object.symbol->getType().getSampler().dim;
        const TSourceLoc &loc = object.symbol->getLoc();
        if (object.used && dim != Esd2D && dim != Esd3D && dim != EsdCube) {
            errors->push_back(error_at(loc, object.name, "only 2D, 3D and cube samplers are supported"));
            continue;
        }
        if (object.used && uses.samplers_read_whole.count(object.symbol->getId())) {
            errors->push_back(error_at(loc, object.name, "a sampler array is read here only by constant indices"));
            continue;
        }
        if (!qualifier.hasBinding())
            continue;
        int unit = (int)qualifier.layoutBinding;
        const std::string range = register_range('s', unit, object.count);
        if (unit + object.count > kSamplerUnits) {
            errors->push_back(error_at(loc, object.name, "register " + range + " is out of range: ps_3_0 has s0-s15"));
            continue;
        }
        std::string clash;
        for (int u = unit; u < unit + object.count; u++)
            if (!(*owner)[u].empty())
                clash = (*owner)[u];
        if (!clash.empty()) {
            errors->push_back(error_at(loc, object.name, "register " + range + " is already taken by '" + clash + "'"));
            continue;
        }
        for (int u = unit; u < unit + object.count; u++)
            (*owner)[u] = object.name;
        object.unit = unit;
    }
    return errors->size() == errors_before;
}

/* Rule: unannotated samplers take the free units largest first (an array's
   size up to its last element read), in declaration order among equals:
   with `sampler one; sampler two[2]; sampler three[3];`, reading three[2],
   two[0] and one, three is s0-s2, one s3 and two s4. False when one does
   not fit. */
bool place_free(std::vector<SamplerObject> *objects, RegisterUses *uses, std::vector<std::string> *owner,
                std::vector<HlslDiagnostic> *errors)
{
    std::vector<SamplerObject *> order;
    for (SamplerObject &object : *objects)
        if (object.unit < 0 && object.used)
            order.push_back(&object);
    std::stable_sort(order.begin(), order.end(),
                     [](const SamplerObject *a, const SamplerObject *b) { return a->count > b->count; });
    for (SamplerObject *object : order) {
        int unit = 0;
        for (; unit + object->count <= kSamplerUnits; unit++) {
            bool free = true;
            for (int u = unit; u < unit + object->count && free; u++)
                free = (*owner)[u].empty();
            if (free)
                break;
        }
        if (unit + object->count > kSamplerUnits) {
            errors->push_back(
                error_at(object->symbol->getLoc(), object->name, "no free sampler left for it (ps_3_0 has s0-s15)"));
            return false;
        }
        for (int u = unit; u < unit + object->count; u++)
            (*owner)[u] = object->name;
        object->unit = unit;
        for (TIntermSymbol *node : uses->samplers[object->symbol->getId()])
            node->getQualifier().layoutBinding = unit;
    }
    return true;
}

/* The map lines, and each read element of a sampler array a sampler of its
   own; the arrays' declarations go. */
void place_elements(TIntermediate *tree, const std::vector<SamplerObject> &objects, RegisterUses *uses,
                    HlslRegisterMap *map, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
{
    std::vector<Placed> placed;
    std::map<long long, int> array_units;
    for (const SamplerObject &object : objects) {
        if (!object.used)
            continue;
        if (!object.symbol->getType().isArray()) {
            placed.push_back({object.unit, 1, object.name});
            continue;
        }
        array_units[object.symbol->getId()] = object.unit;
        for (int k : uses->sampler_elements[object.symbol->getId()])
            placed.push_back({object.unit + k, 1, object.name + "[" + std::to_string(k) + "]"});
    }
    if (!array_units.empty()) {
        ArrayElements elements(tree, errors, names, array_units);
        tree->getTreeRoot()->traverse(&elements);
        // The arrays themselves are no longer read.
        TIntermSequence &declared = uses->linker_objects->getSequence();
        declared.erase(std::remove_if(declared.begin(), declared.end(),
                                      [&](TIntermNode *n) {
                                          TIntermSymbol *s = n->getAsSymbolNode();
                                          return s && array_units.count(s->getId());
                                      }),
                       declared.end());
    }
    add_map_lines('s', placed, &map->lines);
}

}  // namespace

void assign_samplers(TIntermediate *tree, RegisterUses *uses, HlslRegisterMap *map, std::vector<HlslDiagnostic> *errors,
                     GeneratedNames *names)
{
    std::vector<SamplerObject> objects = sampler_objects(uses);
    std::vector<std::string> owner(kSamplerUnits);
    if (place_explicit(&objects, *uses, &owner, errors) && place_free(&objects, uses, &owner, errors))
        place_elements(tree, objects, uses, map, errors, names);
}
