/* The platform's size limit on glslang's tree. A ps_3_0 shader is its code
   as it stands in the instruction slots: the compiler inlines every function
   and unrolls a loop it cannot keep, so the code grows with the product of
   the counts of the loops it unrolls. The count here is the least the code
   can take, never more than the platform's compiler writes: one slot for
   each operation that computes (moves, indexing, swizzles, conversions and
   negation may fold away), both sides of each branch (the slots hold the
   code, not the path run), a loop kept a loop wherever ps_3_0's rep and
   loop can hold it, which costs its body once. */
#include "rules/instruction_slots.h"

#include "rules/loop_rules.h"

#include <glslang/MachineIndependent/localintermediate.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdio.h>

using namespace glslang;

namespace {

/* The slots of a piece of code for each number of loops that may still be
   kept loops around it (0 to kLoopNesting): the more, the fewer slots. */
typedef std::array<double, kLoopNesting + 1> Slots;

// Far past any limit, and exact in a double, so that no product overflows.
const double kMany = 1e18;

Slots same(double n)
{
    Slots slots;
    slots.fill(n);
    return slots;
}

void add(Slots *to, const Slots &more)
{
    for (size_t r = 0; r < to->size(); r++)
        (*to)[r] = std::min(kMany, (*to)[r] + more[r]);
}

/* Operations that write no instruction of their own, or may not. */
bool free_operation(TOperator op)
{
    switch (op) {
    case EOpNull:
    case EOpSequence:
    case EOpScope:
    case EOpParameters:
    case EOpFunction:
    case EOpLinkerObjects:
    case EOpComma:
    case EOpAssign:
    case EOpIndexDirect:
    case EOpIndexIndirect:
    case EOpIndexDirectStruct:
    case EOpVectorSwizzle:
    case EOpMatrixSwizzle:
    case EOpNegative:
    case EOpCopyObject:
    case EOpDeclare: return true;
    default:
        return (op >= EOpConvInt8ToBool && op <= EOpConvUvec2ToAccStruct) ||
               (op >= EOpConstructGuardStart && op <= EOpConstructGuardEnd);
    }
}

struct SlotCount {
    SlotCount(TIntermediate *t, const SourceFiles &f) : tree(t), files(f) {}
    TIntermediate *tree;
    const SourceFiles &files;
    bool surveyed = false;  // the loops' facts are read at the first loop
    std::map<TIntermLoop *, LoopFacts> facts;
    std::map<TString, TIntermAggregate *> functions;
    std::map<TIntermAggregate *, Slots> inlined;  // each function's body, counted once
    std::map<TIntermAggregate *, bool> counting;  // a function being counted: a call back into it adds nothing

    Slots function(TIntermAggregate *body)
    {
        auto found = inlined.find(body);
        if (found != inlined.end())
            return found->second;
        if (counting[body])
            return same(0);
        counting[body] = true;
        Slots slots = node(body);
        counting[body] = false;
        inlined[body] = slots;
        return slots;
    }

    /* Rule: a loop whose count is known may be unrolled, one whose count the
       compiler cannot follow must stay a loop; [unroll] unrolls it and
       [loop] keeps it; a count past 255 cannot be a rep's. Kept a loop, its
       body counts once, with rep and endrep, and one loop less may be kept
       inside it. */
    Slots loop(TIntermLoop *node_loop)
    {
        Slots once = node(node_loop->getBody());
        add(&once, node(node_loop->getTest()));
        add(&once, node(node_loop->getTerminal()));
        if (!surveyed)
            facts = survey_loops(tree, files);
        surveyed = true;
        const LoopFacts &fact = facts[node_loop];
        double times = fact.count == kUnknownCount ? fact.unroll : fact.count;
        if (fact.unroll > 0)
            times = std::min<double>(times, fact.unroll);
        bool may_unroll = !node_loop->getDontUnroll() && (fact.count != kUnknownCount || fact.unroll > 0);
        bool may_keep = !node_loop->getUnroll() && (fact.count == kUnknownCount || fact.count <= kRepCount);
        Slots slots;
        for (size_t r = 0; r < slots.size(); r++) {
            double unrolled = may_unroll ? std::min(kMany, times * once[r]) : kMany;
            double kept = may_keep && r > 0 ? once[r - 1] + 2 : kMany;
            // Neither: the loop rules refuse it; count it once.
            slots[r] = may_unroll || (may_keep && r > 0) ? std::min(unrolled, kept) : once[0] + 2;
        }
        return slots;
    }

    Slots node(TIntermNode *at)
    {
        if (!at)
            return same(0);
        if (TIntermBinary *binary = at->getAsBinaryNode()) {
            Slots slots = same(free_operation(binary->getOp()) ? 0 : 1);
            add(&slots, node(binary->getLeft()));
            add(&slots, node(binary->getRight()));
            return slots;
        }
        if (TIntermUnary *unary = at->getAsUnaryNode()) {
            Slots slots = same(free_operation(unary->getOp()) ? 0 : 1);
            add(&slots, node(unary->getOperand()));
            return slots;
        }
        if (TIntermAggregate *aggregate = at->getAsAggregate()) {
            TOperator op = aggregate->getOp();
            if (op == EOpLinkerObjects)
                return same(0);
            Slots slots = same(free_operation(op) || op == EOpFunctionCall || aggregate->isConstructor() ? 0 : 1);
            for (TIntermNode *child : aggregate->getSequence())
                add(&slots, node(child));
            if (op == EOpFunctionCall) {
                auto callee = functions.find(aggregate->getName());
                if (callee != functions.end())
                    add(&slots, function(callee->second));
            }
            return slots;
        }
        if (TIntermSelection *selection = at->getAsSelectionNode()) {
            Slots slots = same(1);
            add(&slots, node(selection->getCondition()));
            add(&slots, node(selection->getTrueBlock()));
            add(&slots, node(selection->getFalseBlock()));
            return slots;
        }
        if (TIntermSwitch *choice = at->getAsSwitchNode()) {
            Slots slots = same(1);
            add(&slots, node(choice->getCondition()));
            add(&slots, node(choice->getBody()));
            return slots;
        }
        if (TIntermLoop *loop_node = at->getAsLoopNode())
            return loop(loop_node);
        if (TIntermBranch *branch = at->getAsBranchNode())
            return node(branch->getExpression());
        return same(0);
    }
};

}  // namespace

double fewest_instruction_slots(TIntermediate *tree, const SourceFiles &files)
{
    TIntermAggregate *root = tree->getTreeRoot() ? tree->getTreeRoot()->getAsAggregate() : nullptr;
    if (!root)
        return 0;
    SlotCount count(tree, files);
    TIntermAggregate *entry = nullptr;
    for (TIntermNode *child : root->getSequence()) {
        TIntermAggregate *function = child->getAsAggregate();
        if (function && function->getOp() == EOpFunction) {
            count.functions[function->getName()] = function;
            if (function->getName().c_str() == tree->getEntryPointMangledName())
                entry = function;
        }
    }
    if (!entry)
        return 0;
    return count.function(entry)[kLoopNesting];
}

bool check_instruction_slots(TIntermediate *tree, const SourceFiles &files, const std::string &entry,
                             std::vector<HlslDiagnostic> *errors)
{
    double slots = fewest_instruction_slots(tree, files);
    if (slots <= kInstructionSlots)
        return true;
    char text[64];
    snprintf(text, sizeof text, "%.0f", slots);
    HlslDiagnostic error;
    error.name = entry;
    error.text = "'" + entry + "' : compiled shader code uses too many instruction slots (at least " + text +
                 "); no ps_3_0 device has more than 32768";
    errors->push_back(error);
    return false;
}
