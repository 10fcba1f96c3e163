/* The platform's integer rules on glslang's tree: int and uint values become
   floats (variables, members, parameters, results and constants), int / and %
   are built as the platform compiler builds them, and the operators that need
   integer instructions are refused at their line. */
#include "rules/int_rules.h"

#include "source/hlsl_messages.h"
#include "source/hlsl_code.h"
#include "source/hlsl_source.h"
#include "source/integer_constants.h"
#include "tree/tree_edit.h"

#include <algorithm>
#include <map>
#include <set>

#include <stdlib.h>

using namespace glslang;

namespace {

bool is_int(const TType &type) { return type.getBasicType() == EbtInt || type.getBasicType() == EbtUint; }

/* The operators and intrinsics that need integer instructions: the bitwise
   operators, the shifts and the bit casts. ps_3_0 has none of them (the and,
   or, xor, not, ishl, ishr and ushr instructions, and asint, asuint and
   asfloat, start at shader model 4), and the platform compiler refuses them. */
const char *integer_only(TOperator op)
{
    switch (op) {
    case EOpAnd: return "&";
    case EOpInclusiveOr: return "|";
    case EOpExclusiveOr: return "^";
    case EOpLeftShift: return "<<";
    case EOpRightShift: return ">>";
    case EOpAndAssign: return "&=";
    case EOpInclusiveOrAssign: return "|=";
    case EOpExclusiveOrAssign: return "^=";
    case EOpLeftShiftAssign: return "<<=";
    case EOpRightShiftAssign: return ">>=";
    case EOpBitwiseNot: return "~";
    case EOpFloatBitsToInt: return "asint";
    case EOpFloatBitsToUint: return "asuint";
    case EOpIntBitsToFloat:
    case EOpUintBitsToFloat: return "asfloat";
    default: return nullptr;
    }
}

/* Operators whose float form computes what ps_3_0 computes for ints; any
   other operator with an int operand or result reads and gives GLSL ints,
   converted at its place. */
bool float_form(TIntermOperator *node)
{
    if (node->isConstructor())
        return true;
    switch (node->getOp()) {
    case EOpNegative:
    case EOpLogicalNot:
    case EOpPostIncrement:
    case EOpPostDecrement:
    case EOpPreIncrement:
    case EOpPreDecrement:
    case EOpAbs:
    case EOpSign:
    case EOpMin:
    case EOpMax:
    case EOpClamp:
    case EOpMix:
    case EOpDot:
    case EOpLessThan:
    case EOpGreaterThan:
    case EOpLessThanEqual:
    case EOpGreaterThanEqual:
    case EOpVectorEqual:
    case EOpVectorNotEqual:
    case EOpSequence:
    case EOpComma:
    case EOpFunction:
    case EOpFunctionCall:
    case EOpParameters:
    case EOpLinkerObjects:
    case EOpNull: return true;
    default: return false;
    }
}

/* The float form of a conversion to or from int or uint, in `becomes`: EOpNull
   where the float is the value already. False for any other operator. */
bool float_conversion(TOperator op, TOperator *becomes)
{
    switch (op) {
    case EOpConvIntToFloat:
    case EOpConvUintToFloat:
    case EOpConvIntToUint:
    case EOpConvUintToInt: *becomes = EOpNull; return true;
    // (int)x truncates toward zero.
    case EOpConvFloatToInt:
    case EOpConvFloatToUint: *becomes = EOpTrunc; return true;
    case EOpConvIntToBool:
    case EOpConvUintToBool: *becomes = EOpConvFloatToBool; return true;
    case EOpConvBoolToInt:
    case EOpConvBoolToUint: *becomes = EOpConvBoolToFloat; return true;
    default: return false;
    }
}

TConstUnionArray float_values(const TConstUnionArray &values)
{
    TConstUnionArray floats(values.size());
    for (int i = 0; i < values.size(); i++) {
        floats[i] = values[i];
        if (values[i].getType() == EbtInt)
            floats[i].setDConst(values[i].getIConst());
        else if (values[i].getType() == EbtUint)
            floats[i].setDConst(values[i].getUConst());
    }
    return floats;
}

bool has_int_values(const TConstUnionArray &values)
{
    for (int i = 0; i < values.size(); i++)
        if (values[i].getType() == EbtInt || values[i].getType() == EbtUint)
            return true;
    return false;
}

/* Rule: ps_3_0 has no integer unit, so the platform compiler keeps every int
   and uint in float registers and computes with the float instructions: +, -
   and * round as floats do past 2^24 and do not wrap, (int)x truncates toward
   zero (frc and a subtraction), and an int uniform is a float constant
   register. Here every int and uint type in the tree becomes float; an array
   index, a case label, a switch value and an operator GLSL defines on ints
   only are given ints converted at their place. */
/* The integer literal at a constant's place in the author's text: its
   value, and whether it carries the u suffix; false where none stands there. */
bool integer_literal_at(const SourceFiles &files, std::map<std::string, SourceLines> *lines, const TSourceLoc &loc,
                        double *value, bool *suffixed)
{
    auto found = loc.name ? files.find(loc.getFilenameStr()) : files.end();
    if (found == files.end() || loc.line <= 0 || loc.column <= 0)
        return false;
    const std::string &text = found->second;
    const SourceLines &file_lines = lines->try_emplace(found->first, text).first->second;
    size_t at = file_lines.offset(loc.line, loc.column), end = at;
    while (end < text.size() && isdigit((unsigned char)text[end]))
        end++;
    if (at == std::string::npos || end == at)
        return false;
    *suffixed = end < text.size() && (text[end] == 'u' || text[end] == 'U');
    if (end + *suffixed < text.size() && (is_word_char(text[end + *suffixed]) || text[end + *suffixed] == '.'))
        return false;
    *value = strtod(text.substr(at, end - at).c_str(), nullptr);
    return true;
}

struct IntRules : public TreeEditor {
    IntRules(TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
        : TreeEditor(tree, errors, names), files_(files)
    {
    }

    const SourceFiles &files_;
    std::map<std::string, SourceLines> lines_;  // each file's lines, read when a literal is looked for
    std::map<std::string, HlslCode> codes_;     // each file's tokens, read when a negative uint is looked for

    std::set<TIntermNode *> keep_;        // stays int: indices, selectors, labels, conversions to int
    std::set<TIntermNode *> int_ops_;     // operators GLSL gives ints
    std::set<TIntermSwitch *> switches_;  // on an int value
    std::set<TTypeList *> structs_;       // retyped already

    void retype(TType &type)
    {
        if (is_int(type))
            type.setBasicType(EbtFloat);
        if (type.isStruct() && type.getWritableStruct() && structs_.insert(type.getWritableStruct()).second)
            for (TTypeLoc &member : *type.getWritableStruct())
                retype(*member.type);
    }

    /* `value` as the int GLSL needs at this place; a value retyped already
       becomes an int. */
    TIntermTyped *as_int(TIntermTyped *value)
    {
        if (value->getAsConstantUnion()) {
            keep_.insert(value);
            return value;
        }
        TType type;
        type.shallowCopy(temporary_type(value->getType()));
        type.setBasicType(value->getBasicType() == EbtUint ? EbtUint : EbtInt);
        TIntermTyped *converted = tree_->addUnaryNode(
            type.getBasicType() == EbtUint ? EOpConvFloatToUint : EOpConvFloatToInt, value, value->getLoc(), type);
        keep_.insert(converted);
        return converted;
    }

    bool refused(TIntermOperator *node)
    {
        const char *name = integer_only(node->getOp());
        if (name)
            error(node->getLoc(), name, "needs shader model 4; ps_3_0 has no integer instructions");
        return name != nullptr;
    }

    void visitSymbol(TIntermSymbol *node) override
    {
        retype(node->getWritableType());
        if (has_int_values(node->getConstArray()))
            node->setConstArray(float_values(node->getConstArray()));
    }

    void visitConstantUnion(TIntermConstantUnion *node) override
    {
        if (keep_.count(node) || (!is_int(node->getType()) && !has_int_values(node->getConstArray())))
            return;
        TType type;
        type.shallowCopy(node->getType());
        retype(type);
        TConstUnionArray floats = float_values(node->getConstArray());
        if (floats.size() == 1)
            fold_literal(node, &floats[0]);
        TIntermTyped *value = tree_->addConstantUnion(floats, type, node->getLoc(), node->isLiteral());
        replace_or_report(node, value, "constant");
    }

    /* A scalar constant folded from an integer literal past the int range,
       read in the author's text (only for such values). */
    void fold_literal(TIntermConstantUnion *node, TConstUnion *value)
    {
        const TConstUnion &folded = node->getConstArray()[0];
        const bool wrapped = (node->getBasicType() == EbtInt && folded.getIConst() < 0) ||
                             (node->getBasicType() == EbtUint && folded.getUConst() > 2147483647u);
        double literal = 0;
        bool suffixed = false;
        const bool one_literal = wrapped && integer_literal_at(files_, &lines_, node->getLoc(), &literal, &suffixed) &&
                                 literal > 2147483647.0 && literal <= 4294967295.0;
        // Rule: a uint literal converted to int keeps its value: ints are
        // floats before shader model 4, so 3000000000u stays 3e9, where
        // glslang's folding makes the int -1294967296.
        if (one_literal && suffixed && node->getBasicType() == EbtInt && folded.getIConst() == (int)(unsigned)literal)
            value->setDConst(literal);
        if (wrapped && node->getBasicType() == EbtUint)
            refuse_negative_uint(node->getLoc(), folded.getUConst());
    }

    /* Rule: an unsuffixed literal is an int, so one past the int range is
       negative, as is int arithmetic on literals that folds below zero
       (`3000000000 + 3000000000` is -2147483648, clamped), and a negative
       constant cannot become a uint. The expression is read at the uint
       constant's place in the author's text, where glslang folded the int
       to `folded`. */
    void refuse_negative_uint(const TSourceLoc &loc, uint32_t folded)
    {
        auto found = loc.name ? files_.find(loc.getFilenameStr()) : files_.end();
        if (found == files_.end() || loc.line <= 0 || loc.column <= 0)
            return;
        const SourceLines &file_lines = lines_.try_emplace(found->first, found->second).first->second;
        const HlslCode &code = codes_.try_emplace(found->first, found->second).first->second;
        const size_t at = file_lines.offset(loc.line, loc.column);
        auto token = std::lower_bound(code.tokens.begin(), code.tokens.end(), at,
                                      [](const HlslToken &t, size_t offset) { return t.begin < offset; });
        IntegerConstant constant;
        int32_t value = 0;
        if (token == code.tokens.end() || token->begin != at ||
            !read_integer_constant(code, (size_t)(token - code.tokens.begin()), &constant) ||
            !platform_int_value(constant, &value) || value >= 0 || (uint32_t)value != folded)
            return;
        const std::string name = integer_constant_text(code, (size_t)(token - code.tokens.begin()), constant.last);
        errors_->push_back(error_at(loc, name,
                                    std::string(constant.operations ? "the constant" : "the literal") + " is the int " +
                                        std::to_string(value) + ", and a negative value cannot become a uint"));
    }

    bool visitBinary(TVisit visit, TIntermBinary *node) override
    {
        TOperator op = node->getOp();
        if (visit == EvPreVisit) {
            if (refused(node))
                return false;
            if (op == EOpIndexDirect || op == EOpIndexDirectStruct)
                keep_.insert(node->getRight());
            if (op == EOpIndexIndirect && is_int(node->getRight()->getType()))
                node->setRight(as_int(node->getRight()));
            TIntermAggregate *selectors = node->getRight()->getAsAggregate();
            if ((op == EOpVectorSwizzle || op == EOpMatrixSwizzle) && selectors) {
                keep_.insert(selectors);
                for (TIntermNode *selector : selectors->getSequence())
                    keep_.insert(selector);
            }
            return true;
        }
        const TType &type = node->getType();
        bool int_value = is_int(type) && !type.isMatrix() && !type.isArray();
        if (int_value && (op == EOpDiv || op == EOpMod)) {
            replace_or_report(node, division(op, node->getLeft(), node->getRight(), node->getLoc()),
                              op == EOpDiv ? "/" : "%");
            return true;
        }
        if (int_value && (op == EOpDivAssign || op == EOpModAssign)) {
            TIntermTyped *again = copy(node->getLeft());
            if (!again) {
                error(node->getLoc(),
                      op == EOpDivAssign ? "/=" : "%=", "write it as a = a / b here: the left side is read twice");
                return true;
            }
            node->setRight(division(op == EOpDivAssign ? EOpDiv : EOpMod, again, node->getRight(), node->getLoc()));
            node->setOp(EOpAssign);
        }
        retype(node->getWritableType());
        return true;
    }

    /* Rule: the platform compiler builds int a / b as trunc(a * rcp(b)) and
       a % b as a - b * trunc(a * rcp(b)), on the float values: the quotient
       truncates toward zero and the remainder takes the sign of a, for every
       sign of a and b. "rcp" is 1/src; the quotient is exact for small
       operands (see the pixel tests for where exactness ends). */
    TIntermTyped *division(TOperator op, TIntermTyped *a, TIntermTyped *b, const TSourceLoc &loc)
    {
        TVariable *ta = nullptr, *tb = nullptr;
        TIntermTyped *keep_a = store(&ta, a, loc);
        TIntermTyped *keep_b = store(&tb, b, loc);
        TIntermTyped *rcp = binary(EOpDiv, float_constant(1.0, loc), use(tb, loc), loc);
        TIntermTyped *value = unary(EOpTrunc, binary(EOpMul, use(ta, loc), rcp, loc), loc);
        if (op == EOpMod)
            value = binary(EOpSub, use(ta, loc), binary(EOpMul, use(tb, loc), value, loc), loc);
        return comma(keep_a, comma(keep_b, value, loc), loc);
    }

    bool visitUnary(TVisit visit, TIntermUnary *node) override
    {
        TOperator becomes = EOpNull;
        if (visit == EvPreVisit) {
            if (refused(node))
                return false;
            if (!keep_.count(node) && !float_form(node) && !float_conversion(node->getOp(), &becomes) &&
                is_int(node->getOperand()->getType())) {
                node->setOperand(as_int(node->getOperand()));
                int_ops_.insert(node);
            }
            return true;
        }
        if (keep_.count(node))
            return true;
        if (float_conversion(node->getOp(), &becomes) && becomes == EOpNull) {
            replace_or_report(node, node->getOperand(), "conversion");
            return true;
        }
        if (becomes != EOpNull)
            node->setOp(becomes);
        give_float(node);
        return true;
    }

    /* The node's own type becomes float, or, for an operator GLSL gives ints,
       its value is converted where it is used. */
    void give_float(TIntermTyped *node)
    {
        if (!int_ops_.count(node) || !is_int(node->getType())) {
            retype(node->getWritableType());
            return;
        }
        TType type;
        type.shallowCopy(node->getType());
        TOperator op = type.getBasicType() == EbtUint ? EOpConvUintToFloat : EOpConvIntToFloat;
        retype(type);
        replace_or_report(node, tree_->addUnaryNode(op, node, node->getLoc(), temporary_type(type)), "integer result");
    }

    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        if (visit == EvPreVisit) {
            if (refused(node))
                return false;
            if (keep_.count(node) || float_form(node))
                return true;
            for (TIntermNode *&arg : node->getSequence())
                if (arg->getAsTyped() && is_int(arg->getAsTyped()->getType()))
                    arg = as_int(arg->getAsTyped());
            int_ops_.insert(node);
            return true;
        }
        if (keep_.count(node))
            return true;
        bool was_int = is_int(node->getType());
        give_float(node);
        if (was_int && node->isConstructor())
            node->setOperator(tree_->mapTypeToConstructorOp(node->getType()));
        return true;
    }

    bool visitSelection(TVisit visit, TIntermSelection *node) override
    {
        if (visit == EvPostVisit)
            retype(node->getWritableType());
        return true;
    }

    bool visitBranch(TVisit visit, TIntermBranch *node) override
    {
        if (visit == EvPreVisit && node->getFlowOp() == EOpCase && node->getExpression())
            keep_.insert(node->getExpression());
        return true;
    }

    /* A switch on an int: its value as an int again (the case labels stay
       int constants). The node cannot take a new value, so a copy takes its
       place. */
    bool visitSwitch(TVisit visit, TIntermSwitch *node) override
    {
        TIntermTyped *value = node->getCondition()->getAsTyped();
        if (visit == EvPreVisit) {
            if (value && is_int(value->getType()) && value->getAsConstantUnion())
                keep_.insert(value);
            else if (value && is_int(value->getType()))
                switches_.insert(node);
            return true;
        }
        if (!switches_.count(node))
            return true;
        TIntermSwitch *again = new TIntermSwitch(as_int(value), node->getBody());
        if (node->getFlatten())
            again->setFlatten();
        if (node->getDontFlatten())
            again->setDontFlatten();
        if (!put_statement(node, again))
            error(value->getLoc(), "switch", "cannot take an int value here");
        return true;
    }
};

}  // namespace

void apply_int_rules(TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                     GeneratedNames *names)
{
    IntRules rules(tree, files, errors, names);
    tree->getTreeRoot()->traverse(&rules);
}
