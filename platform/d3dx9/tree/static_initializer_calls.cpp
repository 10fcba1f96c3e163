/* Static initializers that call functions. The platform runs a static's
   initializer before the entry point's body, so its calls are the entry
   point's. glslang's HLSL parser files a call at file scope under the
   function defined last: a function called there "recurses", or, with
   another function between, is dropped as unreachable while the call to it
   stays (glslang then crashes). */
#include "tree/static_initializer_calls.h"

#include <glslang/MachineIndependent/localintermediate.h>

#include <set>

using namespace glslang;

namespace {

/* The call graph is glslang's own, kept for the link; only its callers are
   corrected here. */
struct CallGraph : public TIntermediate {
    using TIntermediate::callGraph;
    using TIntermediate::TGraph;
};

/* The functions a subtree calls by name. */
struct Calls : public TIntermTraverser {
    std::set<TString> callees;
    bool visitAggregate(TVisit, TIntermAggregate *node) override
    {
        if (node->getOp() == EOpFunctionCall && node->isUserDefined())
            callees.insert(node->getName());
        return true;
    }
};

}  // namespace

void attribute_static_initializer_calls(TIntermediate *tree)
{
    TIntermAggregate *root = tree->getTreeRoot() ? tree->getTreeRoot()->getAsAggregate() : nullptr;
    if (!root)
        return;
    CallGraph::TGraph &graph = tree->*(&CallGraph::callGraph);
    const TString entry = tree->getEntryPointMangledName().c_str();
    TIntermAggregate *last_function = nullptr;
    for (TIntermNode *node : root->getSequence()) {
        TIntermAggregate *aggregate = node->getAsAggregate();
        if (aggregate && aggregate->getOp() == EOpFunction) {
            last_function = aggregate;
            continue;
        }
        if (aggregate && aggregate->getOp() == EOpLinkerObjects)
            continue;
        Calls initializer;
        node->traverse(&initializer);
        Calls body;
        if (last_function)
            last_function->traverse(&body);
        const TString caller = last_function ? last_function->getName() : TString();
        for (const TString &callee : initializer.callees) {
            if (!body.callees.count(callee))
                graph.remove_if([&](const TCall &call) { return call.caller == caller && call.callee == callee; });
            graph.emplace_front(entry, callee);
        }
    }
}
