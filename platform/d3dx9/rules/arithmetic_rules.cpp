/* The platform's arithmetic rules on glslang's tree: |x| under sqrt, rsqrt,
   log and pow, and ldexp and frexp from exp2 and log2. */
#include "rules/arithmetic_rules.h"

#include "tree/tree_edit.h"

using namespace glslang;

namespace {

struct ArithmeticRules : public TreeEditor {
    ArithmeticRules(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
        : TreeEditor(tree, errors, names)
    {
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
        if (visit == EvPostVisit && (node->getOp() == EOpAny || node->getOp() == EOpAll) &&
            node->getOperand()->getType().isScalar()) {
            any_all_of_scalar(node);
            return true;
        }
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

    /* Rule: any(x) and all(x) of a scalar are x read as a bool (x != 0),
       the one component's test. SPIR-V has them on vectors only. */
    void any_all_of_scalar(TIntermUnary *node)
    {
        TIntermTyped *operand = node->getOperand();
        if (operand->getBasicType() != EbtBool)
            operand = tree_->addConversion(EbtBool, operand);
        if (!operand || !replace(node, operand))
            error(node->getLoc(), node->getOp() == EOpAny ? "any" : "all", "cannot be computed on this scalar here");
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
};

}  // namespace

void apply_arithmetic_rules(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
{
    ArithmeticRules rules(tree, errors, names);
    tree->getTreeRoot()->traverse(&rules);
}
