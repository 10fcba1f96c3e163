/* The platform's trigonometric rules on glslang's tree. ps_3_0 has one
   trigonometric instruction, sincos, for angles in [-pi, pi]; the platform's
   compiler reduces every sin, cos and tan argument into that range first, and
   builds asin, acos, atan and atan2 from mad, rsq, rcp, min, max and cmp. */
#include "rules/trig_rules.h"

#include "tree/tree_edit.h"

using namespace glslang;

namespace {

struct TrigRules : public TreeEditor {
    TrigRules(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
        : TreeEditor(tree, errors, names)
    {
    }

    TSourceLoc loc_;
    int size_ = 1;                      // components of the value being rewritten
    std::vector<TIntermTyped *> kept_;  // assignments to temporaries, in order

    static bool applies(const TType &type)
    {
        return type.getBasicType() == EbtFloat && !type.isMatrix() && !type.isArray() && !type.isStruct();
    }

    void start(const TIntermTyped *node)
    {
        loc_ = node->getLoc();
        size_ = node->getVectorSize();
        kept_.clear();
    }

    /* A constant with a component for each of the value's. */
    TIntermTyped *k(double value)
    {
        TConstUnionArray values(size_);
        for (int i = 0; i < size_; i++)
            values[i].setDConst(value);
        return tree_->addConstantUnion(values, TType(EbtFloat, EvqConst, size_), loc_, true);
    }
    TVariable *keep(TIntermTyped *value)
    {
        TVariable *t = nullptr;
        kept_.push_back(store(&t, value, loc_));
        return t;
    }
    TIntermTyped *with_kept(TIntermTyped *value)
    {
        for (size_t i = kept_.size(); i-- > 0;)
            value = comma(kept_[i], value, loc_);
        kept_.clear();
        return value;
    }
    TIntermTyped *get(TVariable *t) { return use(t, loc_); }
    TIntermTyped *add(TIntermTyped *a, TIntermTyped *b) { return binary(EOpAdd, a, b, loc_); }
    TIntermTyped *sub(TIntermTyped *a, TIntermTyped *b) { return binary(EOpSub, a, b, loc_); }
    TIntermTyped *mul(TIntermTyped *a, TIntermTyped *b) { return binary(EOpMul, a, b, loc_); }
    TIntermTyped *mad(TIntermTyped *a, TIntermTyped *b, TIntermTyped *c) { return add(mul(a, b), c); }
    TIntermTyped *call(TOperator op, TIntermTyped *a) { return unary(op, a, loc_); }
    TIntermTyped *call(TOperator op, TIntermTyped *a, TIntermTyped *b) { return builtin2(op, a, b, loc_); }
    /* 1 where v < 0, else 0, as cmp selects: -0 is not below zero. */
    TIntermTyped *below_zero(TIntermTyped *v) { return sub(k(1), call(EOpStep, k(0), v)); }

    /* Rule: sin, cos and tan take their argument through the reduction the
       platform's compiler puts before "sincos" (whose source must lie in
       [-pi, pi]): mad by 1/(2 pi) and 0.5, frc, mad by 2 pi and -pi. For a
       large argument the reduced angle keeps only the float bits that
       survive, so frac(sin(x) * 43758.5453) follows the platform, not the
       exact sine. sincos(x, s, c) is a sin and a cos in glslang's tree; tan
       is sin * rcp(cos) of one reduced angle. */
    TIntermTyped *reduced(TIntermTyped *x)
    {
        return mad(call(EOpFract, mad(x, k(0.159154937), k(0.5))), k(6.28318548), k(-3.14159274));
    }
    TIntermTyped *tan(TIntermTyped *x)
    {
        TVariable *angle = keep(reduced(x));
        return with_kept(mul(call(EOpSin, get(angle)), binary(EOpDiv, k(1), call(EOpCos, get(angle)), loc_)));
    }

    /* Rule: acos(x) = sqrt(1 - |x|) * p(|x|), p the published cubic
       1.57072878 - 0.212114394 |x| + 0.0742610022 |x|^2 - 0.0187292993 |x|^3
       (error below 7e-5), mirrored as pi - acos(|x|) for x < 0; asin(x) is
       pi/2 - acos(x). The sqrt is rsq and rcp, which take |1 - |x||, so
       just outside [-1, 1] both stay finite (the arithmetic rules put that
       |.| under the sqrt). */
    TIntermTyped *arc(TIntermTyped *x, bool sine)
    {
        TVariable *tx = keep(x);
        TVariable *ax = keep(call(EOpAbs, get(tx)));
        TIntermTyped *p = mad(get(ax), k(-0.0187292993), k(0.0742610022));
        p = mad(mad(p, get(ax), k(-0.212114394)), get(ax), k(1.57072878));
        TVariable *a = keep(mul(p, call(EOpSqrt, sub(k(1), get(ax)))));
        TIntermTyped *acos = add(get(a), mul(below_zero(get(tx)), mad(get(a), k(-2), k(3.14159274))));
        return with_kept(sine ? sub(k(1.57079637), acos) : acos);
    }

    /* Rule: atan and atan2 are the published odd polynomial of degree 9 in
       the ratio t = min / max of the two magnitudes (error below 1e-5),
       t * (0.999866009 - 0.330299497 t^2 + 0.180141002 t^4 - 0.0851330012 t^6
       + 0.0208350997 t^8), taken as pi/2 - a where the ratio was inverted and
       moved into the quadrant by the signs. `swap` is 1 where it was. */
    TIntermTyped *octant(TIntermTyped *small, TIntermTyped *large, TIntermTyped *swap)
    {
        TVariable *t = keep(mul(small, binary(EOpDiv, k(1), large, loc_)));
        TVariable *t2 = keep(mul(get(t), get(t)));
        TIntermTyped *p = mad(get(t2), k(0.0208350997), k(-0.0851330012));
        p = mad(mad(mad(p, get(t2), k(0.180141002)), get(t2), k(-0.330299497)), get(t2), k(0.999866009));
        TVariable *a = keep(mul(p, get(t)));
        return add(get(a), mul(swap, mad(get(a), k(-2), k(1.57079637))));
    }
    /* atan(x): the ratio of |x| and 1, negated where min(x, 1) < 0. */
    TIntermTyped *atan(TIntermTyped *x)
    {
        TVariable *tx = keep(x);
        TVariable *ax = keep(call(EOpAbs, get(tx)));
        TIntermTyped *r =
            octant(call(EOpMin, get(ax), k(1)), call(EOpMax, get(ax), k(1)), sub(k(1), call(EOpStep, get(ax), k(1))));
        TIntermTyped *flip = below_zero(call(EOpMin, get(tx), k(1)));
        return with_kept(mul(r, sub(k(1), mul(k(2), flip))));
    }
    /* atan2(y, x): -pi added where x < 0, negated where min(x, y) < 0 and
       max(x, y) >= 0. The sign of a zero is not looked at, so
       atan2(-0, -1) is pi. */
    TIntermTyped *atan2(TIntermTyped *y, TIntermTyped *x)
    {
        TVariable *ty = keep(y);
        TVariable *tx = keep(x);
        TVariable *ay = keep(call(EOpAbs, get(ty)));
        TVariable *ax = keep(call(EOpAbs, get(tx)));
        TIntermTyped *r = octant(call(EOpMin, get(ax), get(ay)), call(EOpMax, get(ax), get(ay)),
                                 sub(k(1), call(EOpStep, get(ay), get(ax))));
        r = add(r, mul(below_zero(get(tx)), k(-3.14159274)));
        TIntermTyped *flip =
            mul(below_zero(call(EOpMin, get(tx), get(ty))), call(EOpStep, k(0), call(EOpMax, get(tx), get(ty))));
        return with_kept(mul(r, sub(k(1), mul(k(2), flip))));
    }

    bool visitUnary(TVisit visit, TIntermUnary *node) override
    {
        if (visit != EvPostVisit || !applies(node->getType()))
            return true;
        start(node);
        TIntermTyped *x = node->getOperand();
        switch (node->getOp()) {
        case EOpSin:
        case EOpCos: node->setOperand(reduced(x)); break;
        case EOpTan: replace_or_report(node, tan(x), "tan"); break;
        case EOpAsin: replace_or_report(node, arc(x, true), "asin"); break;
        case EOpAcos: replace_or_report(node, arc(x, false), "acos"); break;
        case EOpAtan: replace_or_report(node, atan(x), "atan"); break;
        default: break;
        }
        return true;
    }

    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        TIntermSequence &args = node->getSequence();
        if (visit == EvPostVisit && node->getOp() == EOpAtan && args.size() == 2 && applies(node->getType())) {
            start(node);
            become(node, atan2(args[0]->getAsTyped(), args[1]->getAsTyped()));
        }
        return true;
    }
};

}  // namespace

void apply_trig_rules(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
{
    TrigRules rules(tree, errors, names);
    tree->getTreeRoot()->traverse(&rules);
}
