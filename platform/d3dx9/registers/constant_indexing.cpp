/* Reads of the c-registers rewritten so that the globals can be one flat
   vec4 array in GLSL: SPIRV-Cross flattens neither a run-time index into a
   register's components nor a copy of a whole array. */
#include "registers/constant_indexing.h"

#include "tree/tree_edit.h"

using namespace glslang;

namespace {

bool is_access(TOperator op)
{
    return op == EOpIndexDirect || op == EOpIndexIndirect || op == EOpIndexDirectStruct || op == EOpVectorSwizzle;
}

/* Whether the node reads the globals' block through members, indices and
   swizzles. */
bool reads_constants(TIntermTyped *node)
{
    while (TIntermBinary *b = node->getAsBinaryNode()) {
        if (!is_access(b->getOp()))
            return false;
        node = b->getLeft();
    }
    TIntermSymbol *symbol = node->getAsSymbolNode();
    return symbol && symbol->getBasicType() == EbtBlock && symbol->getQualifier().storage == EvqUniform;
}

struct ConstantReads : public TreeEditor {
    ConstantReads(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
        : TreeEditor(tree, errors, names)
    {
    }

    /* Rule: a register's component picked by a run-time index (`a[i]`,
       `a.wzyx[i]`) is read from the whole register: ps_3_0 cannot address a
       component, and the compiler selects among the four it reads; a
       matrix's row by a run-time index likewise reads all its registers
       (a column-major matrix's row is one component of each). The register
       or matrix is copied to a temporary, and the index picks from that. A
       register picked by a run-time index (`a[i]` of a float array, a
       float index made uint by glslang) is counted in a signed index, as
       the address register is: GLSL 330 has no uint arithmetic with the
       int offsets SPIRV-Cross adds. */
    bool visitBinary(TVisit visit, TIntermBinary *node) override
    {
        if (visit != EvPreVisit)
            return true;
        TIntermTyped *left = node->getLeft();
        if (node->getOp() == EOpIndexIndirect && left->isArray() && reads_constants(left) &&
            node->getRight()->getBasicType() == EbtUint)
            node->setRight(tree_->addConversion(EbtInt, node->getRight()));
        if (node->getOp() == EOpIndexIndirect && (left->isVector() || left->isMatrix()) && !left->isArray() &&
            reads_constants(left)) {
            TVariable *t = nullptr;
            TIntermTyped *copy = store(&t, left, left->getLoc());
            node->setLeft(comma(copy, use(t, left->getLoc()), left->getLoc()));
            return true;
        }
        if (!is_access(node->getOp()) || !node->isArray() || node->getBasicType() == EbtSampler ||
            !reads_constants(node))
            return true;
        TIntermBinary *parent = getParentNode() ? getParentNode()->getAsBinaryNode() : nullptr;
        if ((parent && parent->getLeft() == node && is_access(parent->getOp())) || !copy(node))
            return true;
        replace_or_report(node, elements(node), "array");
        return false;
    }

    /* Rule: a whole array of registers read as a value (copied, passed) is
       its registers in order; it becomes a constructor of its elements. */
    TIntermTyped *elements(TIntermTyped *array)
    {
        const TSourceLoc &loc = array->getLoc();
        TIntermAggregate *list = new TIntermAggregate(EOpConstructStruct);
        TType element(array->getType(), 0);
        for (int k = 0; k < array->getType().getOuterArraySize(); k++) {
            TIntermTyped *read = tree_->addIndex(EOpIndexDirect, k == 0 ? array : copy(array),
                                                 tree_->addConstantUnion(k, loc, true), loc);
            read->setType(temporary_type(element));
            list->getSequence().push_back(element.isArray() ? elements(read) : read);
        }
        list->setType(temporary_type(array->getType()));
        list->setLoc(loc);
        return list;
    }
};

}  // namespace

void apply_constant_indexing(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
{
    ConstantReads reads(tree, errors, names);
    tree->getTreeRoot()->traverse(&reads);
}
