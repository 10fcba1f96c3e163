/* The reads of bool uniforms: which of them static branching can test, and
   each rewritten, with the tree-editing kit, for the register its bool got. */
#include "registers/bool_reads.h"

#include "tree/tree_edit.h"

using namespace glslang;

/* Rule: a bool the shader reads only as the condition of an if is a
   b-register, which the static-branch instruction (if bN) tests; any other
   read needs its value in a float register. */
bool read_as_condition(const MemberAccess &access)
{
    TIntermNode *at = access.node;
    TIntermNode *parent = access.parent;
    TIntermUnary *not_ = parent ? parent->getAsUnaryNode() : nullptr;
    if (not_ && not_->getOp() == EOpLogicalNot) {
        at = parent;
        parent = access.grandparent;
    }
    TIntermSelection *selection = parent ? parent->getAsSelectionNode() : nullptr;
    return selection && selection->getCondition() == at && selection->getBasicType() == EbtVoid;
}

namespace {

/* The reads of bools: a b-register reads false (nothing sets the boolean
   registers here), as an i-register reads 0; a bool in a c-register is a
   float there, read as != 0. */
class BoolReads : public TreeEditor {
public:
    BoolReads(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, const std::set<TIntermBinary *> &in_b,
              const std::set<TIntermBinary *> &in_c, const std::set<TIntermBinary *> &in_i)
        : TreeEditor(tree, errors, nullptr), in_b_(in_b), in_c_(in_c), in_i_(in_i)
    {
    }

    bool visitBinary(TVisit, TIntermBinary *node) override
    {
        if (in_b_.count(node)) {
            replace(node, tree_->addConstantUnion(false, node->getLoc(), true));
            return false;
        }
        if (in_i_.count(node)) {
            replace(node, float_constant(0.0, node->getLoc()));
            return false;
        }
        TIntermBinary *access = node->getLeft()->getAsBinaryNode();
        bool element = (node->getOp() == EOpIndexDirect || node->getOp() == EOpIndexIndirect) && access &&
                       in_c_.count(access) && access->getType().isArray();
        if (!element && !(in_c_.count(node) && !node->getType().isArray()))
            return true;
        if (element)
            access->getWritableType().setBasicType(EbtFloat);
        node->getWritableType().setBasicType(EbtFloat);
        replace_or_report(node, tree_->addConversion(EbtBool, node), "bool");
        return false;
    }

private:
    const std::set<TIntermBinary *> &in_b_;
    const std::set<TIntermBinary *> &in_c_;
    const std::set<TIntermBinary *> &in_i_;
};

}  // namespace

void rewrite_bool_reads(TIntermediate *tree, const std::set<TIntermBinary *> &in_b,
                        const std::set<TIntermBinary *> &in_c, const std::set<TIntermBinary *> &in_i,
                        std::vector<HlslDiagnostic> *errors)
{
    BoolReads reads(tree, errors, in_b, in_c, in_i);
    tree->getTreeRoot()->traverse(&reads);
}
