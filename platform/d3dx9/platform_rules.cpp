/* The platform's ps_3_0 rules, built into the translation.

   Each rule names the documented behaviour of the ps_3_0 instruction (or of
   the platform compiler's lowering onto those instructions) that it follows.
   The tree rewrites change nodes in place (a binary node becomes a comma or an
   assignment, an aggregate a one-argument constructor), because not every
   parent in glslang's tree lets a child be replaced. Values used more than
   once go through temporaries, which GlslangToSpv makes function variables
   and the legalisation (or else the GL driver) removes again. */
#include "platform_rules.h"

#include <glslang/MachineIndependent/SymbolTable.h>
#include <glslang/MachineIndependent/localintermediate.h>

#include <algorithm>
#include <map>

#include <ctype.h>
#include <string.h>

using namespace glslang;

namespace {

/* Rule: lit(n_dot_l, n_dot_h, m) = (1, max(n_dot_l, 0), s, 1), where s is 0
   when n_dot_l < 0 or n_dot_h < 0 and pow(n_dot_h, m) otherwise (the lit
   instruction's documented result; ps_3_0 has no lit, the compiler builds it
   from the same formula). glslang's own expansion multiplies instead of pow.
   The parameters carry a prefix so that a caller's #define cannot reach them. */
const char kPreamble[] =
    "float4 layer_lit(float layer_n_dot_l, float layer_n_dot_h, float layer_m)\n"
    "{\n"
    "    float layer_s = (layer_n_dot_l < 0 || layer_n_dot_h < 0) ? 0 : pow(layer_n_dot_h, layer_m);\n"
    "    return float4(1, max(layer_n_dot_l, 0), layer_s, 1);\n"
    "}\n"
    "#define lit layer_lit\n";

const long long kFirstTemporaryId = 1LL << 40;

/* Whether text[at] is the operator character of `+=`, `-=`, `*=` or `/=`
   written to a multi-element matrix swizzle (`._m00_m11`, `._11_22`). */
bool matrix_swizzle_compound_at(const std::string &text, size_t at)
{
    if (at + 2 > text.size() || !strchr("+-*/", text[at]) || text[at + 1] != '=' ||
        (at + 2 < text.size() && text[at + 2] == '='))
        return false;
    size_t end = at;
    while (end > 0 && isspace((unsigned char)text[end - 1]))
        end--;
    size_t start = end;
    while (start > 0 && (isalnum((unsigned char)text[start - 1]) || text[start - 1] == '_'))
        start--;
    if (start == 0 || text[start - 1] != '.')
        return false;
    int elements = 0;
    for (size_t i = start; i < end; elements++) {
        if (text[i] != '_')
            return false;
        if (i + 4 <= end && text[i + 1] == 'm' && text[i + 2] >= '0' && text[i + 2] <= '3' && text[i + 3] >= '0' &&
            text[i + 3] <= '3')
            i += 4;
        else if (i + 3 <= end && text[i + 1] >= '1' && text[i + 1] <= '4' && text[i + 2] >= '1' && text[i + 2] <= '4')
            i += 3;
        else
            return false;
    }
    return elements >= 2;
}

struct Rewriter : public TIntermTraverser {
    Rewriter(TIntermediate *tree, const SourceFiles *files, std::vector<HlslDiagnostic> *errors)
        : TIntermTraverser(true, false, true), tree_(tree), files_(files), errors_(errors)
    {
    }

    TIntermediate *tree_;
    const SourceFiles *files_;
    std::vector<HlslDiagnostic> *errors_;
    long long next_id_ = kFirstTemporaryId;
    std::map<std::string, std::vector<size_t>> line_starts_;

    void error(const TSourceLoc &loc, const std::string &name, const std::string &text)
    {
        errors_->push_back(error_at(loc, name, text));
    }

    /* `like` as a temporary; pool-allocated, since TType cannot be copied. */
    static const TType &temporary_type(const TType &like)
    {
        TType *type = new TType;
        type->shallowCopy(like);
        type->getQualifier().clear();
        type->getQualifier().makeTemporary();
        return *type;
    }

    TVariable *temporary(const TType &like)
    {
        TVariable *variable = new TVariable(NewPoolTString("layer_t"), temporary_type(like));
        variable->setUniqueId(next_id_++);
        return variable;
    }

    TIntermSymbol *use(TVariable *variable, const TSourceLoc &loc) { return tree_->addSymbol(*variable, loc); }

    /* (t = value), with t a new temporary of value's type. */
    TIntermTyped *store(TVariable **t, TIntermTyped *value, const TSourceLoc &loc)
    {
        *t = temporary(value->getType());
        return tree_->addBinaryNode(EOpAssign, use(*t, loc), value, loc, temporary_type(value->getType()));
    }

    /* GlslangToSpv knows the comma only as an aggregate. */
    TIntermTyped *comma(TIntermTyped *left, TIntermTyped *right, const TSourceLoc &loc)
    {
        TIntermAggregate *sequence = new TIntermAggregate(EOpComma);
        sequence->getSequence().push_back(left);
        sequence->getSequence().push_back(right);
        sequence->setType(temporary_type(right->getType()));
        sequence->setLoc(loc);
        return sequence;
    }

    /* Puts `value` where `node` is in its parent (the node being visited).
       Loops and switches do not let their test be replaced: false there. */
    bool replace(TIntermTyped *node, TIntermTyped *value)
    {
        TIntermNode *parent = getParentNode();
        if (!parent)
            return false;
        if (TIntermBinary *b = parent->getAsBinaryNode()) {
            if (b->getLeft() == node)
                b->setLeft(value);
            else if (b->getRight() == node)
                b->setRight(value);
            else
                return false;
            return true;
        }
        if (TIntermUnary *u = parent->getAsUnaryNode()) {
            if (u->getOperand() != node)
                return false;
            u->setOperand(value);
            return true;
        }
        if (TIntermAggregate *a = parent->getAsAggregate()) {
            for (TIntermNode *&child : a->getSequence())
                if (child == node) {
                    child = value;
                    return true;
                }
            return false;
        }
        if (TIntermSelection *s = parent->getAsSelectionNode()) {
            if (s->getCondition() == node)
                s->setCondition(value);
            else if (s->getTrueBlock() == node)
                s->setTrueBlock(value);
            else if (s->getFalseBlock() == node)
                s->setFalseBlock(value);
            else
                return false;
            return true;
        }
        if (TIntermBranch *br = parent->getAsBranchNode()) {
            if (br->getExpression() != node)
                return false;
            br->setExpression(value);
            return true;
        }
        return false;
    }

    void replace_or_report(TIntermTyped *node, TIntermTyped *value, const std::string &name)
    {
        if (!replace(node, value))
            error(node->getLoc(), name, "is not supported in a loop or switch condition here; compute it before");
    }

    TIntermTyped *unary(TOperator op, TIntermTyped *operand, const TSourceLoc &loc)
    {
        return tree_->addUnaryNode(op, operand, loc, temporary_type(operand->getType()));
    }

    TIntermTyped *binary(TOperator op, TIntermTyped *left, TIntermTyped *right, const TSourceLoc &loc)
    {
        // Vector by scalar keeps the vector's type.
        const TType &type = left->getVectorSize() >= right->getVectorSize() ? left->getType() : right->getType();
        return tree_->addBinaryNode(op, left, right, loc, temporary_type(type));
    }

    TIntermTyped *to_float(TIntermTyped *value)
    {
        return value->getBasicType() == EbtFloat ? value : tree_->addConversion(EbtFloat, value);
    }

    TIntermTyped *float_constant(double value, const TSourceLoc &loc)
    {
        return tree_->addConstantUnion(value, EbtFloat, loc, true);
    }

    /* An l-value read again: symbols, struct members, swizzles and indexing
       by constants or symbols. NULL when it has anything else in it. */
    TIntermTyped *copy(TIntermTyped *node)
    {
        if (TIntermSymbol *symbol = node->getAsSymbolNode())
            return tree_->addSymbol(*symbol);
        if (TIntermConstantUnion *constant = node->getAsConstantUnion())
            return tree_->addConstantUnion(constant->getConstArray(), constant->getType(), constant->getLoc(),
                                           constant->isLiteral());
        TIntermBinary *b = node->getAsBinaryNode();
        if (!b)
            return nullptr;
        TOperator op = b->getOp();
        if (op != EOpIndexDirect && op != EOpIndexIndirect && op != EOpIndexDirectStruct && op != EOpVectorSwizzle)
            return nullptr;
        TIntermTyped *left = copy(b->getLeft());
        TIntermTyped *right = nullptr;
        if (TIntermAggregate *selectors = b->getRight()->getAsAggregate()) {
            TIntermAggregate *again = new TIntermAggregate(selectors->getOp());
            for (TIntermNode *child : selectors->getSequence()) {
                TIntermTyped *c = child->getAsTyped() ? copy(child->getAsTyped()) : nullptr;
                if (!c)
                    return nullptr;
                again->getSequence().push_back(c);
            }
            again->setType(selectors->getType());
            again->setLoc(selectors->getLoc());
            right = again;
        } else {
            right = copy(b->getRight());
        }
        if (!left || !right)
            return nullptr;
        return tree_->addBinaryNode(op, left, right, b->getLoc(), b->getType());
    }

    /* Rule: sqrt, rsqrt, log, log2, log10 and pow take the absolute value of
       their argument. ps_3_0 has none of them but rsq, log and pow: "rsq"
       computes 1/sqrt(|src|) (sqrt(x) is x * rsq(x) or rcp(rsq(x))), "log"
       computes log2(|src|) (log and log10 scale it) and "pow" computes
       |src0|^src1 for constant and run-time exponents alike. So a negative
       argument gives a number, never NaN; rsq(0) = +inf and log(0) = -inf stay.
       glslang writes log10 as log2 times a constant. */
    bool visitUnary(TVisit visit, TIntermUnary *node) override
    {
        if (visit != EvPreVisit)
            return true;
        switch (node->getOp()) {
        case EOpSqrt:
        case EOpInverseSqrt:
        case EOpLog:
        case EOpLog2:
            if (node->getBasicType() == EbtFloat)
                node->setOperand(unary(EOpAbs, node->getOperand(), node->getLoc()));
            break;
        default: break;
        }
        return true;
    }

    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        TIntermSequence &args = node->getSequence();
        if (visit == EvPreVisit && node->getOp() == EOpPow && args.size() == 2 && node->getBasicType() == EbtFloat)
            args[0] = unary(EOpAbs, args[0]->getAsTyped(), node->getLoc());
        if (visit == EvPostVisit && node->getOp() == EOpLdexp && args.size() == 2)
            ldexp(node);
        if (visit == EvPostVisit && node->getOp() == EOpFrexp && args.size() == 2)
            frexp(node);
        return true;
    }

    /* An aggregate turned into a one-argument constructor of its own type:
       the same value, any expression inside. */
    void become(TIntermAggregate *node, TIntermTyped *value)
    {
        node->setOperator(tree_->mapTypeToConstructorOp(node->getType()));
        node->getSequence().clear();
        node->getSequence().push_back(value);
    }

    /* Rule: ldexp(x, e) = x * 2^e, e int or float (fractional allowed): the
       platform compiler builds it from "exp" (2^src, full precision) and a
       multiply. GLSL 330 has no ldexp. */
    void ldexp(TIntermAggregate *node)
    {
        TIntermSequence &args = node->getSequence();
        const TSourceLoc &loc = node->getLoc();
        TIntermTyped *x = args[0]->getAsTyped();
        TIntermTyped *e = to_float(args[1]->getAsTyped());
        become(node, binary(EOpMul, x, unary(EOpExp2, e, loc), loc));
    }

    /* Rule: frexp(x, out e) returns m and stores e with x = m * 2^e, |m| in
       [0.5, 1), and m = e = 0 for x = 0; built as the platform compiler does
       from "log" (log2 of |src|), "frc" and "exp": e = floor(log2|x|) + 1,
       m = x * 2^-e. GLSL 330 has no frexp. */
    void frexp(TIntermAggregate *node)
    {
        TIntermSequence &args = node->getSequence();
        const TSourceLoc &loc = node->getLoc();
        TIntermTyped *x = args[0]->getAsTyped();
        TIntermTyped *out = copy(args[1]->getAsTyped());
        if (!out) {
            error(loc, "frexp", "the exponent must be a variable, a member or an element of one");
            return;
        }
        TVariable *tx = nullptr;
        TIntermTyped *keep_x = store(&tx, x, loc);
        // log2 of at least the smallest normal float, and the sign's magnitude to give 0 at 0.
        TIntermAggregate *magnitude = new TIntermAggregate(EOpMax);
        magnitude->getSequence().push_back(unary(EOpAbs, use(tx, loc), loc));
        magnitude->getSequence().push_back(float_constant(1.0e-37, loc));
        magnitude->setType(temporary_type(x->getType()));
        magnitude->setLoc(loc);
        TIntermTyped *exponent =
            binary(EOpAdd, unary(EOpFloor, unary(EOpLog2, magnitude, loc), loc), float_constant(1.0, loc), loc);
        exponent = binary(EOpMul, exponent, unary(EOpAbs, unary(EOpSign, use(tx, loc), loc), loc), loc);
        TVariable *te = nullptr;
        TIntermTyped *keep_e = store(&te, exponent, loc);
        TIntermTyped *give_e = tree_->addAssign(EOpAssign, out, use(te, loc), loc);
        if (!give_e) {
            error(loc, "frexp", "the exponent cannot take the value");
            return;
        }
        TIntermTyped *mantissa =
            binary(EOpMul, use(tx, loc), unary(EOpExp2, unary(EOpNegative, use(te, loc), loc), loc), loc);
        become(node, comma(keep_x, comma(keep_e, comma(give_e, mantissa, loc), loc), loc));
    }

    /* Rule: ints are floats (ps_3_0 has no integer unit) and the platform
       compiler builds a / b as trunc(a * rcp(b)) and a % b as
       a - b * trunc(a * rcp(b)): the quotient truncates toward zero and the
       remainder takes the sign of a, for every sign of a and b. "rcp" is
       1/src; the quotient is exact for small operands (see the pixel tests
       for where exactness ends). GLSL's / and % on ints differ for negative
       operands or leave them undefined. */
    TIntermTyped *integer_division(TOperator op, TIntermTyped *a, TIntermTyped *b, const TType &type,
                                   const TSourceLoc &loc)
    {
        TVariable *ta = nullptr, *tb = nullptr;
        TIntermTyped *keep_a = store(&ta, a, loc);
        TIntermTyped *keep_b = store(&tb, b, loc);
        TIntermTyped *rcp = binary(EOpDiv, float_constant(1.0, loc), to_float(use(tb, loc)), loc);
        TIntermTyped *quotient = unary(EOpTrunc, binary(EOpMul, to_float(use(ta, loc)), rcp, loc), loc);
        TIntermTyped *value = quotient;
        if (op == EOpMod)
            value = binary(EOpSub, to_float(use(ta, loc)), binary(EOpMul, to_float(use(tb, loc)), quotient, loc), loc);
        value = tree_->addConversion(type.getBasicType(), value);
        return comma(keep_a, comma(keep_b, value, loc), loc);
    }

    /* Rule: in HLSL, A * B of two matrices multiplies element by element
       (mul() is the matrix product); glslang gives both the same
       matrix-times-matrix node, told apart here by the source text at the
       node, which is the operator for * and the name for mul. */
    bool written_as_star(const TSourceLoc &loc)
    {
        const std::string *text = nullptr;
        size_t at = source_at(loc, &text);
        return at != std::string::npos && (*text)[at] == '*';
    }

    /* The offset of `loc` in its file's text (as the author wrote it); npos
       when it is not in one. Every assignment asks, so each file's line
       starts are found once. */
    size_t source_at(const TSourceLoc &loc, const std::string **text)
    {
        auto found = files_->find(loc.getFilenameStr());
        if (found == files_->end() || loc.line < 1 || loc.column < 1)
            return std::string::npos;
        *text = &found->second;
        std::vector<size_t> &starts = line_starts_[found->first];
        if (starts.empty()) {
            starts.push_back(0);
            for (size_t at = found->second.find('\n'); at != std::string::npos; at = found->second.find('\n', at + 1))
                starts.push_back(at + 1);
        }
        if ((size_t)loc.line > starts.size())
            return std::string::npos;
        size_t at = starts[loc.line - 1] + (size_t)loc.column - 1;
        return at < (*text)->size() ? at : std::string::npos;
    }

    static bool is_assignment(TOperator op)
    {
        return op == EOpAssign || op == EOpAddAssign || op == EOpSubAssign || op == EOpMulAssign ||
               op == EOpDivAssign || op == EOpModAssign || op == EOpVectorTimesScalarAssign ||
               op == EOpVectorTimesMatrixAssign || op == EOpMatrixTimesScalarAssign;
    }

    static bool is_integer(const TType &type)
    {
        return (type.getBasicType() == EbtInt || type.getBasicType() == EbtUint) && !type.isArray() && !type.isMatrix();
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
        if ((op == EOpDiv || op == EOpMod) && is_integer(node->getType())) {
            replace_or_report(node, integer_division(op, node->getLeft(), node->getRight(), node->getType(), loc),
                              op == EOpDiv ? "/" : "%");
        } else if ((op == EOpDivAssign || op == EOpModAssign) && is_integer(node->getLeft()->getType())) {
            TIntermTyped *again = copy(node->getLeft());
            if (!again) {
                error(loc, op == EOpDivAssign ? "/=" : "%=", "write it as a = a / b here: the left side is read twice");
                return true;
            }
            TIntermTyped *right = node->getRight();
            if (right->getBasicType() != node->getLeft()->getBasicType())
                right = tree_->addConversion(node->getLeft()->getBasicType(), right);
            node->setRight(
                integer_division(op == EOpDivAssign ? EOpDiv : EOpMod, again, right, node->getLeft()->getType(), loc));
            node->setOp(EOpAssign);
        } else if (op == EOpMatrixSwizzle) {
            matrix_swizzle_read(node);
        }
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
       place. So platform_rules_source() gives glslang `=`, and here each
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
        size_t at = source_at(node->getLoc(), &text);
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

const char *platform_rules_preamble() { return kPreamble; }

/* The tree finds each element assignment at its operator's place only for
   tokens read straight from the file: not in a directive (a macro's body) nor
   inside parentheses, which may be a macro's arguments, but for a for
   statement's own. glslang's refusal stays there. Comments are skipped. */
void platform_rules_source(std::string *text)
{
    std::string &t = *text;
    std::vector<bool> open;  // per open parenthesis: a for statement's
    bool line_start = true;
    for (size_t at = 0; at < t.size(); at++) {
        char c = t[at];
        if (c == '/' && at + 1 < t.size() && (t[at + 1] == '/' || t[at + 1] == '*')) {
            size_t end = t[at + 1] == '/' ? t.find('\n', at) : t.find("*/", at + 2);
            at = end == std::string::npos ? t.size() : (t[at + 1] == '/' ? end - 1 : end + 1);
            continue;
        }
        if (line_start && c == '#') {
            // To the end of the directive, with its continued lines.
            while (at < t.size() && (t[at] != '\n' || t[at - 1] == '\\'))
                at++;
            continue;
        }
        if (c == '\n')
            line_start = true;
        else if (!isspace((unsigned char)c))
            line_start = false;
        if (c == '(') {
            size_t word = at;
            while (word > 0 && isspace((unsigned char)t[word - 1]))
                word--;
            open.push_back(word >= 3 && t.compare(word - 3, 3, "for") == 0 &&
                           (word == 3 || !(isalnum((unsigned char)t[word - 4]) || t[word - 4] == '_')));
        } else if (c == ')' && !open.empty()) {
            open.pop_back();
        } else if (std::find(open.begin(), open.end(), false) == open.end() && matrix_swizzle_compound_at(t, at)) {
            t[at] = ' ';
        }
    }
}

bool apply_platform_rules(TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors)
{
    size_t before = errors->size();
    Rewriter rewriter(tree, &files, errors);
    tree->getTreeRoot()->traverse(&rewriter);
    return errors->size() == before;
}

/* Rule: outputs are bound by semantic, not by declaration order: COLORn is
   render target n ("oCn" registers), so COLOR0 reaches the one bound target
   and COLOR1-COLOR3 go nowhere. DEPTH ("oDepth") stays gl_FragDepth. */
int platform_output_location(const std::string &semantic)
{
    if (semantic.size() == 6 && semantic.compare(0, 5, "COLOR") == 0 && semantic[5] >= '0' && semantic[5] <= '3')
        return semantic[5] - '0';
    if (semantic.size() == 10 && semantic.compare(0, 9, "SV_TARGET") == 0 && semantic[9] >= '0' && semantic[9] <= '3')
        return semantic[9] - '0';
    return -1;
}

std::string platform_rules_hlsl_names(const std::string &message)
{
    std::string text = message;
    const std::string helper = "layer_lit";
    for (size_t at = text.find(helper); at != std::string::npos; at = text.find(helper, at))
        text.replace(at, helper.size(), "lit");
    return text;
}
