/* The tree-editing kit the platform's rules are written with. */
#include "tree/tree_edit.h"

#include "source/hlsl_messages.h"

using namespace glslang;

// The file name must match a key of files_ exactly. On an unknown name npos comes back with *text
// untouched; otherwise *text points into files_, so it lives no longer than that map.
size_t SourcePlaces::offset(const TSourceLoc &loc, const std::string **text)
{
    auto found = files_.find(loc.getFilenameStr());
    if (found == files_.end())
        return std::string::npos;
    *text = &found->second;
    auto lines = lines_.find(found->first);
    // The line index is built at the first lookup of a file and then reused, so a file's text must
    // not change once it has been asked about.
    if (lines == lines_.end())
        lines = lines_.emplace(found->first, SourceLines(found->second)).first;
    return lines->second.offset(loc.line, loc.column);
}

TreeEditor::TreeEditor(TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
    : TIntermTraverser(true, false, true), tree_(tree), errors_(errors), names_(names)
{
}

void TreeEditor::error(const TSourceLoc &loc, const std::string &name, const std::string &text)
{
    errors_->push_back(error_at(loc, name, text));
}

// The qualifier is cleared on the copy alone, so a temporary made from a uniform or an input drops
// that storage and its semantic while the source's type stays as it was. The copy is shallow:
// struct members and array sizes remain shared with the source.
const TType &TreeEditor::temporary_type(const TType &like)
{
    TType *type = new TType;
    type->shallowCopy(like);
    type->getQualifier().clear();
    type->getQualifier().makeTemporary();
    return *type;
}

TVariable *TreeEditor::temporary(const TType &like)
{
    // Each temporary has this same name; the unique id is what keeps two of them apart.
    TVariable *variable = new TVariable(NewPoolTString("layer_t"), temporary_type(like));
    variable->setUniqueId(names_->variable_id());
    return variable;
}

TIntermSymbol *TreeEditor::use(TVariable *variable, const TSourceLoc &loc) { return tree_->addSymbol(*variable, loc); }

// The value is evaluated where the returned assignment stands, so that node must run before any
// other use of *t, for instance as the left side of a comma.
TIntermTyped *TreeEditor::store(TVariable **t, TIntermTyped *value, const TSourceLoc &loc)
{
    *t = temporary(value->getType());
    return tree_->addBinaryNode(EOpAssign, use(*t, loc), value, loc, temporary_type(value->getType()));
}

/* GlslangToSpv knows the comma only as an aggregate. */
TIntermTyped *TreeEditor::comma(TIntermTyped *left, TIntermTyped *right, const TSourceLoc &loc)
{
    TIntermAggregate *sequence = new TIntermAggregate(EOpComma);
    sequence->getSequence().push_back(left);
    sequence->getSequence().push_back(right);
    sequence->setType(temporary_type(right->getType()));
    sequence->setLoc(loc);
    return sequence;
}

TIntermTyped *TreeEditor::unary(TOperator op, TIntermTyped *operand, const TSourceLoc &loc)
{
    return tree_->addUnaryNode(op, operand, loc, temporary_type(operand->getType()));
}

// The result takes an operand's type, the left one's on a tie: float * float3 gives float3. An
// operator whose result has another type, such as a comparison giving bool, does not fit here.
TIntermTyped *TreeEditor::binary(TOperator op, TIntermTyped *left, TIntermTyped *right, const TSourceLoc &loc)
{
    const TType &type = left->getVectorSize() >= right->getVectorSize() ? left->getType() : right->getType();
    return tree_->addBinaryNode(op, left, right, loc, temporary_type(type));
}

TIntermTyped *TreeEditor::builtin2(TOperator op, TIntermTyped *a, TIntermTyped *b, const TSourceLoc &loc)
{
    TIntermAggregate *call = new TIntermAggregate(op);
    call->getSequence().push_back(a);
    call->getSequence().push_back(b);
    call->setType(temporary_type(a->getVectorSize() >= b->getVectorSize() ? a->getType() : b->getType()));
    call->setLoc(loc);
    return call;
}

TIntermTyped *TreeEditor::to_float(TIntermTyped *value)
{
    return value->getBasicType() == EbtFloat ? value : tree_->addConversion(EbtFloat, value);
}

TIntermTyped *TreeEditor::float_constant(double value, const TSourceLoc &loc)
{
    return tree_->addConstantUnion(value, EbtFloat, loc, true);
}

namespace {

// Nodes are matched by address, and the first match ends the search, so a node listed twice is
// replaced in its first place only.
bool replace_child(TIntermAggregate *parent, TIntermNode *node, TIntermNode *value)
{
    for (TIntermNode *&child : parent->getSequence())
        if (child == node) {
            child = value;
            return true;
        }
    return false;
}

bool replace_branch(TIntermSelection *parent, TIntermNode *node, TIntermTyped *value)
{
    if (parent->getTrueBlock() == node)
        parent->setTrueBlock(value);
    else if (parent->getFalseBlock() == node)
        parent->setFalseBlock(value);
    else
        return false;
    return true;
}

}  // namespace

// The parent comes from the traversal path, so node must be the one being visited. Each kind of
// parent has its own setter, and the child is compared by address before it is set; on false the
// tree is unchanged.
bool TreeEditor::replace(TIntermTyped *node, TIntermTyped *value)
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
    if (TIntermAggregate *a = parent->getAsAggregate())
        return replace_child(a, node, value);
    if (TIntermSelection *s = parent->getAsSelectionNode()) {
        // A selection has three places for a child: when node is not the condition, it is looked
        // for in the two branches.
        if (s->getCondition() != node)
            return replace_branch(s, node, value);
        s->setCondition(value);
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

// A failed replacement leaves the old node in the tree and shows only as an entry in errors_; the
// caller gets no result to test.
void TreeEditor::replace_or_report(TIntermTyped *node, TIntermTyped *value, const std::string &name)
{
    if (!replace(node, value))
        error(node->getLoc(), name, "is not supported in a loop or switch condition here; compute it before");
}

bool TreeEditor::replace_statement(TIntermNode *node, TIntermTyped *value)
{
    TIntermNode *parent = getParentNode();
    if (TIntermAggregate *a = parent ? parent->getAsAggregate() : nullptr)
        return replace_child(a, node, value);
    TIntermSelection *s = parent ? parent->getAsSelectionNode() : nullptr;
    return s && replace_branch(s, node, value);
}

/* `level` counts the path down to node's parent. */
bool TreeEditor::put_at(size_t level, TIntermNode *node, TIntermNode *statement)
{
    // With a path of sequence, loop and the loop's body as node, level is 2 and path[1] is the
    // loop. Level 0 means node is the root, which has no parent to hold a statement.
    TIntermNode *parent = level > 0 ? path[level - 1] : nullptr;
    if (!parent)
        return false;
    if (TIntermAggregate *a = parent->getAsAggregate())
        return replace_child(a, node, statement);
    TIntermAggregate *block = new TIntermAggregate(EOpSequence);
    block->getSequence().push_back(statement);
    block->setLoc(node->getLoc());
    if (TIntermSelection *s = parent->getAsSelectionNode())
        return replace_branch(s, node, block);
    TIntermLoop *loop = parent->getAsLoopNode();
    if (!loop || loop->getBody() != node)
        return false;
    // The new loop shares the old one's test and terminal; only the body differs. The unroll hints
    // are no constructor arguments, so they are carried over one by one.
    TIntermLoop *rebuilt = new TIntermLoop(block, loop->getTest(), loop->getTerminal(), loop->testFirst());
    rebuilt->setLoc(loop->getLoc());
    if (loop->getUnroll())
        rebuilt->setUnroll();
    if (loop->getDontUnroll())
        rebuilt->setDontUnroll();
    // The rebuilt loop now has to take the old one's place one level up. If that parent is itself
    // a loop, it is rebuilt too, and so on up to a sequence or an if. Nothing is linked into the
    // tree before that last step, so a failure leaves it as it was.
    return put_at(level - 1, loop, rebuilt);
}

// The node keeps its address and type, so its parent needs no change. The value must have the
// node's type and may use the old arguments, but must not contain the node itself, which would
// make the tree a cycle.
void TreeEditor::become(TIntermAggregate *node, TIntermTyped *value)
{
    node->setOperator(tree_->mapTypeToConstructorOp(node->getType()));
    node->getSequence().clear();
    node->getSequence().push_back(value);
}

// Calls, assignments and arithmetic give NULL, so reading the copy never repeats a side effect:
// a[i].xy is copied, a[i + 1] is not. New nodes are made at each level, so that an edit of one
// tree does not reach the other.
TIntermTyped *TreeEditor::copy(TIntermTyped *node)
{
    if (TIntermSymbol *symbol = node->getAsSymbolNode())
        return tree_->addSymbol(*symbol);
    if (TIntermConstantUnion *constant = node->getAsConstantUnion())
        return tree_->addConstantUnion(constant->getConstArray(), constant->getType(), constant->getLoc(),
                                       constant->isLiteral());
    // An index made an int again (the int rules keep ints as floats).
    if (TIntermUnary *u = node->getAsUnaryNode()) {
        TIntermTyped *operand = u->getOp() == EOpConvFloatToInt ? copy(u->getOperand()) : nullptr;
        return operand ? tree_->addUnaryNode(EOpConvFloatToInt, operand, u->getLoc(), u->getType()) : nullptr;
    }
    TIntermBinary *b = node->getAsBinaryNode();
    if (!b)
        return nullptr;
    TOperator op = b->getOp();
    if (op != EOpIndexDirect && op != EOpIndexIndirect && op != EOpIndexDirectStruct && op != EOpVectorSwizzle)
        return nullptr;
    TIntermTyped *left = copy(b->getLeft());
    TIntermTyped *right = nullptr;
    // A swizzle keeps its components as an aggregate of selectors, which copy itself refuses, so
    // the list is rebuilt here: .xz has the two constants 0 and 2.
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
    // One part that cannot be copied makes the whole expression fail; the half already built is
    // never linked to the tree.
    if (!left || !right)
        return nullptr;
    return tree_->addBinaryNode(op, left, right, b->getLoc(), b->getType());
}
