/* Rule: the platform's compiler checks a constant index against its array,
   vector or matrix after its optimizer has removed the code that never runs,
   so only an index in code that runs is refused. The code recognised as
   never running: a branch of an if (or a ?:) whose condition folds to a
   constant, a statement after a return, break or continue of its block (up
   to the next case label), the body of a loop whose known count is 0, and a
   function the entry point does not call. */
#include "tree/dead_indices.h"

#include "rules/loop_counts.h"

#include <glslang/MachineIndependent/localintermediate.h>

#include <map>

using namespace glslang;

namespace {

bool constant_condition(TIntermTyped *condition, bool *value)
{
    double constant = 0;
    if (!scalar_constant(condition, &constant))
        return false;
    *value = constant != 0;
    return true;
}

/* The branch a constant condition takes: `node` itself when the condition
   is not constant. */
TIntermNode *taken_branch(TIntermSelection *node, bool *constant)
{
    bool value = false;
    *constant = constant_condition(node->getCondition(), &value);
    return *constant ? (value ? node->getTrueBlock() : node->getFalseBlock()) : node;
}

bool is_label(TIntermNode *node)
{
    TIntermBranch *branch = node->getAsBranchNode();
    return branch && (branch->getFlowOp() == EOpCase || branch->getFlowOp() == EOpDefault);
}

/* Whether control never goes on past the statement: a return, break or
   continue, a block that reaches one, or a constant if whose branch does.
   discard is left out: texkill does not end the shader's other work. */
bool ends(TIntermNode *node)
{
    if (!node)
        return false;
    if (TIntermBranch *branch = node->getAsBranchNode())
        return branch->getFlowOp() == EOpReturn || branch->getFlowOp() == EOpBreak ||
               branch->getFlowOp() == EOpContinue;
    if (TIntermSelection *selection = node->getAsSelectionNode()) {
        bool constant = false;
        TIntermNode *taken = taken_branch(selection, &constant);
        return constant && ends(taken);
    }
    TIntermAggregate *block = node->getAsAggregate();
    if (!block || block->getOp() != EOpSequence)
        return false;
    bool ended = false;
    for (TIntermNode *statement : block->getSequence())
        ended = is_label(statement) ? false : ended || ends(statement);
    return ended;
}

bool marked_index(TIntermBinary *node)
{
    TIntermSymbol *symbol = node->getRight()->getAsSymbolNode();
    return node->getOp() == EOpIndexIndirect && symbol && symbol->getName() == kIndexMarkName;
}

/* The code that runs: the static initializers, then the entry point and the
   functions it calls, through the branches that are taken. */
struct LiveCode : public TIntermTraverser {
    std::map<TString, TIntermAggregate *> functions_;
    std::set<TIntermAggregate *> walked_;
    std::set<TIntermBinary *> live_;
    TIntermNode *before_ = nullptr;  // the statement ahead of the one walked, where a for loop's start is

    void walk_function(const TString &name)
    {
        auto function = functions_.find(name);
        if (function != functions_.end() && walked_.insert(function->second).second)
            function->second->traverse(this);
    }

    bool visitBinary(TVisit, TIntermBinary *node) override
    {
        if (marked_index(node))
            live_.insert(node);
        return true;
    }

    bool visitSelection(TVisit, TIntermSelection *node) override
    {
        bool constant = false;
        TIntermNode *taken = taken_branch(node, &constant);
        if (constant && taken)
            taken->traverse(this);
        return !constant;
    }

    bool visitLoop(TVisit, TIntermLoop *node) override
    {
        bool runs = true;
        bool count_known = !node->testFirst() || !constant_condition(node->getTest(), &runs);
        if (count_known)
            runs = known_count(node, before_, 1) != 0;
        if (!runs && node->getTest())
            node->getTest()->traverse(this);
        return runs;
    }

    bool visitAggregate(TVisit, TIntermAggregate *node) override
    {
        if (node->getOp() == EOpFunctionCall)
            walk_function(node->getName());
        if (node->getOp() != EOpSequence)
            return true;
        bool ended = false;
        before_ = nullptr;
        for (TIntermNode *statement : node->getSequence()) {
            ended = !is_label(statement) && ended;
            if (!ended) {
                statement->traverse(this);
                ended = ends(statement);
            }
            before_ = statement;
        }
        return false;
    }
};

/* The marked indices of the whole tree. */
struct MarkedIndices : public TIntermTraverser {
    std::vector<TIntermBinary *> found_;
    bool visitBinary(TVisit, TIntermBinary *node) override
    {
        if (marked_index(node))
            found_.push_back(node);
        return true;
    }
};

const IndexMark *mark_at(const IndexMarks &marks, const TSourceLoc &loc)
{
    for (const IndexMark &mark : marks.marks)
        if (mark.file == loc.getFilenameStr() && mark.line == loc.line && mark.column + 1 == loc.column)
            return &mark;
    return nullptr;
}

}  // namespace

bool settle_index_marks(TIntermediate *tree, const IndexMarks &marks, std::vector<HlslDiagnostic> *errors)
{
    TIntermAggregate *root = tree->getTreeRoot()->getAsAggregate();
    if (!root)
        return true;
    MarkedIndices marked;
    root->traverse(&marked);
    LiveCode live;
    for (TIntermNode *node : root->getSequence()) {
        TIntermAggregate *function = node->getAsAggregate();
        if (function && function->getOp() == EOpFunction)
            live.functions_[function->getName()] = function;
    }
    for (TIntermNode *node : root->getSequence()) {
        TIntermAggregate *aggregate = node->getAsAggregate();
        if (!aggregate || (aggregate->getOp() != EOpFunction && aggregate->getOp() != EOpLinkerObjects))
            node->traverse(&live);
    }
    for (const auto &function : live.functions_)
        if (function.first.c_str() == tree->getEntryPointMangledName())
            live.walk_function(function.first);

    for (TIntermBinary *index : marked.found_) {
        const IndexMark *mark = mark_at(marks, index->getRight()->getLoc());
        // An author's own `_` as an index is not a mark; a mark in code that
        // runs keeps glslang's refusal.
        if (!mark)
            continue;
        if (live.live_.count(index)) {
            HlslDiagnostic error;
            error.file = mark->file;
            error.line = mark->line;
            error.column = mark->column;
            error.name = "[";
            error.text = mark->text;
            errors->push_back(error);
            continue;
        }
        index->setRight(tree->addConstantUnion(0, index->getRight()->getLoc()));
        index->setOp(EOpIndexDirect);
    }
    return errors->empty();
}
