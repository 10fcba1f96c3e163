/* The platform's matrix rules on glslang's tree: multi-element matrix
   swizzles read and written, compound assignments to them, and A * B of two
   matrices element by element. The last two read the author's text at a
   node's place. */
#include "rules/matrix_rules.h"

#include "source/hlsl_source.h"
#include "tree/tree_edit.h"

#include <string.h>

using namespace glslang;

namespace {

struct MatrixRules : public TreeEditor {
    MatrixRules(TIntermediate *tree, const SourceFiles *files, std::vector<HlslDiagnostic> *errors,
                GeneratedNames *names)
        : TreeEditor(tree, errors, names), places_(*files)
    {
    }

    SourcePlaces places_;

    /* Rule: in HLSL, A * B of two matrices multiplies element by element
       (mul() is the matrix product); glslang gives both the same
       matrix-times-matrix node, told apart here by the source text at the
       node, which is the operator for * and the name for mul. */
    bool written_as_star(const TSourceLoc &loc)
    {
        const std::string *text = nullptr;
        size_t at = places_.offset(loc, &text);
        return at != std::string::npos && (*text)[at] == '*';
    }

    static bool is_assignment(TOperator op)
    {
        return op == EOpAssign || op == EOpAddAssign || op == EOpSubAssign || op == EOpMulAssign ||
               op == EOpDivAssign || op == EOpModAssign || op == EOpVectorTimesScalarAssign ||
               op == EOpVectorTimesMatrixAssign || op == EOpMatrixTimesScalarAssign;
    }

    bool visitBinary(TVisit visit, TIntermBinary *node) override
    {
        const TSourceLoc &loc = node->getLoc();
        TOperator op = node->getOp();
        if (visit == EvPreVisit) {
            if (op == EOpAssign)
                matrix_element_assignment(node);
            if (node->getLeft()->getAsBinaryNode() && node->getLeft()->getAsBinaryNode()->getOp() == EOpMatrixSwizzle &&
                is_assignment(node->getOp())) {
                // The rewritten assignment is walked instead of the old one.
                TIntermTyped *value = matrix_swizzle_write(node);
                if (value) {
                    replace_or_report(node, value, "matrix swizzle");
                    value->traverse(this);
                }
                return false;
            }
            return true;
        }
        if ((op == EOpMatrixTimesMatrix || op == EOpMatrixTimesMatrixAssign) && written_as_star(loc))
            node->setOp(op == EOpMatrixTimesMatrix ? EOpMul : EOpMulAssign);
        if (op == EOpMatrixSwizzle)
            matrix_swizzle_read(node);
        return true;
    }

    /* The (row, column) pairs of a matrix swizzle; glslang keeps HLSL's
       row index first, which is also its own first index. */
    static bool selectors(TIntermBinary *node, std::vector<std::pair<int, int>> *pairs)
    {
        TIntermAggregate *list = node->getRight()->getAsAggregate();
        if (!list || list->getSequence().size() % 2 != 0)
            return false;
        TIntermSequence &seq = list->getSequence();
        for (size_t i = 0; i < seq.size(); i += 2) {
            TIntermConstantUnion *r = seq[i]->getAsConstantUnion();
            TIntermConstantUnion *c = seq[i + 1]->getAsConstantUnion();
            if (!r || !c)
                return false;
            pairs->push_back({r->getConstArray()[0].getIConst(), c->getConstArray()[0].getIConst()});
        }
        return true;
    }

    TIntermTyped *element(TIntermTyped *matrix, std::pair<int, int> at, const TSourceLoc &loc)
    {
        TType row_type(matrix->getType(), 0);
        TIntermTyped *row = tree_->addBinaryNode(EOpIndexDirect, matrix, tree_->addConstantUnion(at.first, loc), loc,
                                                 temporary_type(row_type));
        TType scalar(row_type, 0);
        return tree_->addBinaryNode(EOpIndexDirect, row, tree_->addConstantUnion(at.second, loc), loc,
                                    temporary_type(scalar));
    }

    /* Rule: `M._m00_m11 += v` (and -=, *=, /=) reads, operates on and writes
       the named elements, as the platform compiler does with register
       swizzles on both sides of one instruction. glslang's parser refuses any
       compound assignment there and stops, but decomposes `=` into one
       assignment per element (through a temporary vector, or from the right
       side's own elements when it is a variable), all at the operator's
       place. So blank_matrix_swizzle_compound_operators() gives glslang `=`, and here each
       element assignment gets the operator back from the author's text. */
    void matrix_element_assignment(TIntermBinary *node)
    {
        TIntermBinary *row = node->getLeft()->getAsBinaryNode();
        bool element = row && row->getOp() == EOpIndexDirect && row->getLeft()->getAsBinaryNode() &&
                       row->getLeft()->getAsBinaryNode()->getOp() == EOpIndexDirect &&
                       row->getLeft()->getAsBinaryNode()->getLeft()->isMatrix();
        // glslang indexes a scalar variable on the right (`M._m00_m11 = s`),
        // which GlslangToSpv cannot translate: the scalar is every element.
        TIntermBinary *right = node->getRight()->getAsBinaryNode();
        if (element && right && right->getOp() == EOpIndexDirect && right->getLeft()->getAsSymbolNode() &&
            right->getLeft()->isScalar() && !right->getLeft()->isArray())
            node->setRight(right->getLeft());

        const std::string *text = nullptr;
        size_t at = places_.offset(node->getLoc(), &text);
        if (at == std::string::npos || at == 0 || !matrix_swizzle_compound_at(*text, at - 1))
            return;
        // glslang's temporary vector takes the right side as it is.
        if (node->getLeft()->getAsSymbolNode())
            return;
        // The value of glslang's decomposition is its last element only.
        TIntermNode *outer = path.size() >= 2 ? path[path.size() - 2] : nullptr;
        TIntermAggregate *list = outer ? outer->getAsAggregate() : nullptr;
        TIntermSelection *branch = outer ? outer->getAsSelectionNode() : nullptr;
        if (element && !(list && (list->getOp() == EOpSequence || list->getOp() == EOpComma)) &&
            !(branch && branch->getBasicType() == EbtVoid) && !(outer && outer->getAsLoopNode())) {
            const TSourceLoc &loc = node->getLoc();
            // Once, not for each element.
            if (!errors_->empty() && errors_->back().line == loc.line && errors_->back().column == loc.column)
                return;
            error(loc, std::string(1, (*text)[at - 1]) + "=",
                  "the value of a compound assignment to a matrix swizzle cannot be used here; assign it apart");
            return;
        }
        // Elements, and a selection glslang reads as a whole row (or a struct
        // member with such a name), get the operator in the variant for their
        // types.
        static const TOperator kOps[] = {EOpAddAssign, EOpSubAssign, EOpMulAssign, EOpDivAssign};
        char written = (*text)[at - 1];
        TIntermTyped *compound =
            tree_->addAssign(kOps[strchr("+-*/", written) - "+-*/"], node->getLeft(), node->getRight(), node->getLoc());
        if (!compound || !compound->getAsBinaryNode()) {
            error(node->getLoc(), std::string(1, written) + "=", "cannot write this matrix swizzle");
            return;
        }
        node->setOp(compound->getAsBinaryNode()->getOp());
        node->setRight(compound->getAsBinaryNode()->getRight());
    }

    /* Rule: a matrix swizzle (_m01_m23, _12_34) reads or writes those
       elements as a vector, as the platform compiler's register swizzles do.
       glslang types the read wrongly and writes SPIR-V ids twice. */
    void matrix_swizzle_read(TIntermBinary *node)
    {
        const TSourceLoc &loc = node->getLoc();
        std::vector<std::pair<int, int>> pairs;
        if (!selectors(node, &pairs)) {
            error(loc, "matrix swizzle", "cannot be read here");
            return;
        }
        TVariable *tm = nullptr;
        TIntermTyped *keep = store(&tm, node->getLeft(), loc);
        TType type(node->getLeft()->getBasicType(), EvqTemporary, (int)pairs.size());
        TIntermTyped *value = nullptr;
        if (pairs.size() == 1) {
            value = element(use(tm, loc), pairs[0], loc);
        } else {
            TIntermAggregate *construct = new TIntermAggregate(tree_->mapTypeToConstructorOp(type));
            for (const auto &at : pairs)
                construct->getSequence().push_back(element(use(tm, loc), at, loc));
            construct->setType(type);
            construct->setLoc(loc);
            value = construct;
        }
        replace_or_report(node, comma(keep, value, loc), "matrix swizzle");
    }

    TIntermTyped *matrix_swizzle_write(TIntermBinary *node)
    {
        const TSourceLoc &loc = node->getLoc();
        TIntermBinary *swizzle = node->getLeft()->getAsBinaryNode();
        std::vector<std::pair<int, int>> pairs;
        if (node->getOp() != EOpAssign || !selectors(swizzle, &pairs)) {
            error(loc, "matrix swizzle",
                  "only = can write several matrix elements at once; "
                  "write M._m00_m11 = M._m00_m11 + v");
            return nullptr;
        }
        TVariable *tv = nullptr;
        TIntermTyped *value = node->getRight();
        if (value->getVectorSize() != (int)pairs.size() || value->isMatrix()) {
            error(loc, "matrix swizzle", "the value must have as many components as the swizzle names");
            return nullptr;
        }
        TIntermTyped *sequence = store(&tv, value, loc);
        for (size_t i = 0; i < pairs.size(); i++) {
            TIntermTyped *matrix = copy(swizzle->getLeft());
            if (!matrix) {
                error(loc, "matrix swizzle", "the matrix written must be a variable, a member or an element of one");
                return nullptr;
            }
            TIntermTyped *component = use(tv, loc);
            if (pairs.size() > 1)
                component = tree_->addBinaryNode(EOpIndexDirect, component, tree_->addConstantUnion((int)i, loc), loc,
                                                 temporary_type(TType(tv->getType(), 0)));
            TIntermTyped *target = element(matrix, pairs[i], loc);
            sequence =
                comma(sequence,
                      tree_->addBinaryNode(EOpAssign, target, component, loc, temporary_type(target->getType())), loc);
        }
        return comma(sequence, use(tv, loc), loc);
    }
};

}  // namespace

void apply_matrix_rules(TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                        GeneratedNames *names)
{
    MatrixRules rules(tree, &files, errors, names);
    tree->getTreeRoot()->traverse(&rules);
}
