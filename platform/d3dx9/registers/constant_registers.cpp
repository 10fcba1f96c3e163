/* Constant registers on glslang's intermediate tree.

   glslang honours a member's layoutOffset when it writes a uniform block, so
   setting offsets here (16 bytes a register) places every uniform exactly;
   the block is later flattened into one vec4 array, the c-register file. Each
   TIntermSymbol carries its own copy of a type's qualifier, while the member
   list of a block is shared by all copies. */
#include "registers/constant_registers.h"

#include "source/hlsl_messages.h"
#include "source/hlsl_source.h"
#include "registers/bool_reads.h"
#include "source/matrix_packing.h"
#include "ps3_limits.h"

#include <algorithm>
#include <set>
#include <ctype.h>
#include <tuple>

using namespace glslang;

namespace {

const int kBooleanRegisters = 16;  // b0-b15

struct Member {
    bool used = false;
    bool condition_only = true;   // a bool read only as the condition of an if
    int reach = 0;                // the registers its reads reach, from its first
    bool loop_count_only = true;  // read only in loops' tests, as rep and loop read an i-register
    TLayoutMatrix packing = ElmNone;
};

/* Rule: in ps_3_0 a cbuffer's members are constant registers like the
   globals (there are no constant buffers before shader model 4). glslang
   makes each cbuffer a block of its own; its members join $Global's. */
TTypeList *merge_blocks(TIntermediate *tree, RegisterUses *uses)
{
    TIntermSymbol *home = nullptr;
    for (TIntermSymbol *block : uses->blocks)
        if (!home || (block->getType().getTypeName() == "$Global" && home->getType().getTypeName() != "$Global"))
            home = block;
    if (!home)
        return nullptr;
    TTypeList *members = home->getType().getWritableStruct();
    std::map<TTypeList *, int> base;  // where each other block's members start
    for (MemberAccess &access : uses->accesses) {
        TIntermSymbol *block = access.node->getLeft()->getAsSymbolNode();
        TTypeList *list = block->getType().getWritableStruct();
        if (list == members)
            continue;
        if (!base.count(list)) {
            base[list] = (int)members->size();
            members->insert(members->end(), list->begin(), list->end());
        }
        int k = access.node->getRight()->getAsConstantUnion()->getConstArray()[0].getIConst();
        access.node->setLeft(tree->addSymbol(*home));
        access.node->setRight(tree->addConstantUnion(base[list] + k, access.node->getLoc()));
    }
    if (base.empty() || !uses->linker_objects)
        return members;
    TIntermSequence &objects = uses->linker_objects->getSequence();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](TIntermNode *n) {
                                     TIntermSymbol *s = n->getAsSymbolNode();
                                     return s && s->getType().getBasicType() == EbtBlock &&
                                            s->getType().getQualifier().storage == EvqUniform &&
                                            s->getType().getWritableStruct() != members;
                                 }),
                  objects.end());
    return members;
}

int member_index(const MemberAccess &access)
{
    return access.node->getRight()->getAsConstantUnion()->getConstArray()[0].getIConst();
}

/* The node above `value` in an access chain that indexes it, or null. */
TIntermBinary *index_of(TIntermNode *value, const std::vector<TIntermNode *> &chain, size_t at)
{
    TIntermBinary *index = at < chain.size() ? chain[at]->getAsBinaryNode() : nullptr;
    return index && index->getLeft() == value ? index : nullptr;
}

int constant_index(TIntermBinary *index)
{
    TIntermConstantUnion *k = index->getRight()->getAsConstantUnion();
    return k ? k->getConstArray()[0].getIConst() : -1;
}

/* The registers of a matrix that the reads of its values reach, through
   the variables they are copied into. */
struct MatrixFlow {
    const RegisterUses &uses;
    std::set<long long> visiting;  // the variables whose reads are being read, against a cycle

    unsigned registers(const TType &type, bool column_major, TIntermNode *value,
                       const std::vector<TIntermNode *> &chain, size_t at);
    unsigned whole_value(const TType &type, bool column_major, TIntermNode *value,
                         const std::vector<TIntermNode *> &chain, size_t at);
    unsigned variable(long long id, const TType &type, bool column_major);
};

/* Rule: only the registers a matrix's reads reach are allocated, up to the
   last one: `m[i].x` of a column-major matrix reads its first column alone.
   glslang holds an HLSL RxC matrix transposed (R glslang columns of C rows):
   m[i] is HLSL row i, and a column-major matrix has a register per HLSL
   column, the components of that row. One bit per register read. */
unsigned MatrixFlow::registers(const TType &type, bool column_major, TIntermNode *value,
                               const std::vector<TIntermNode *> &chain, size_t at)
{
    int count = column_major ? type.getMatrixRows() : type.getMatrixCols();
    unsigned all = (1u << count) - 1;
    TIntermBinary *row = index_of(value, chain, at);
    if (!row ||
        !(row->getOp() == EOpIndexDirect || row->getOp() == EOpIndexIndirect || row->getOp() == EOpMatrixSwizzle))
        return whole_value(type, column_major, value, chain, at);
    if (row->getOp() != EOpIndexDirect || constant_index(row) < 0)
        return all;
    int i = constant_index(row);
    if (!column_major)
        return 1u << i;
    TIntermBinary *pick = index_of(row, chain, at + 1);
    if (!pick)
        return all;
    if (pick->getOp() == EOpIndexDirect && constant_index(pick) >= 0)
        return 1u << constant_index(pick);
    if (pick->getOp() != EOpVectorSwizzle)
        return all;
    unsigned bits = 0;
    for (TIntermNode *c : pick->getRight()->getAsAggregate()->getSequence())
        bits |= 1u << c->getAsConstantUnion()->getConstArray()[0].getIConst();
    return bits;
}

bool same_shape(const TType &a, const TType &b)
{
    return a.isMatrix() && b.isMatrix() && !b.isArray() && a.getMatrixCols() == b.getMatrixCols() &&
           a.getMatrixRows() == b.getMatrixRows();
}

/* Rule: the platform counts a global's registers after removing the code
   that computes nothing read, so a matrix read whole into a local (or a
   static), or through component-wise arithmetic (+, -, *, /, negation, a
   scalar factor) into one, reaches the registers that variable's reads
   reach: `float4x2 c = a; return c[0].x;` takes a's first column alone. Any
   other whole read reaches every register. */
unsigned MatrixFlow::whole_value(const TType &type, bool column_major, TIntermNode *value,
                                 const std::vector<TIntermNode *> &chain, size_t at)
{
    const unsigned all = (1u << (column_major ? type.getMatrixRows() : type.getMatrixCols())) - 1;
    TIntermOperator *parent = at < chain.size() ? chain[at]->getAsOperator() : nullptr;
    TIntermBinary *binary = parent ? parent->getAsBinaryNode() : nullptr;
    TIntermSymbol *target = binary && binary->getOp() == EOpAssign && binary->getRight() == value
                                ? binary->getLeft()->getAsSymbolNode()
                                : nullptr;
    if (target && same_shape(type, target->getType()) && uses.matrix_variables.count(target->getId()))
        return variable(target->getId(), type, column_major);
    bool componentwise = false;
    if (binary && same_shape(type, binary->getType()))
        componentwise =
            binary->getOp() == EOpMatrixTimesScalar ||
            ((binary->getOp() == EOpAdd || binary->getOp() == EOpSub || binary->getOp() == EOpMul ||
              binary->getOp() == EOpDiv) &&
             same_shape(type, binary->getLeft()->getType()) && same_shape(type, binary->getRight()->getType()));
    if (parent && parent->getAsUnaryNode() && parent->getOp() == EOpNegative)
        componentwise = same_shape(type, parent->getType());
    return componentwise ? registers(type, column_major, parent, chain, at + 1) : all;
}

/* The registers the reads of variable `id` reach; its writes, a whole
   assignment to it or to a part of it, are no reads. */
unsigned MatrixFlow::variable(long long id, const TType &type, bool column_major)
{
    const unsigned all = (1u << (column_major ? type.getMatrixRows() : type.getMatrixCols())) - 1;
    if (!visiting.insert(id).second)
        return all;
    unsigned bits = 0;
    for (const VariableNode &read : uses.matrix_variables.at(id)) {
        TIntermNode *below = read.node;
        size_t at = 0;
        for (TIntermBinary *part; (part = index_of(below, read.chain, at)) &&
                                  (part->getOp() == EOpIndexDirect || part->getOp() == EOpIndexIndirect ||
                                   part->getOp() == EOpVectorSwizzle);
             at++)
            below = part;
        TIntermBinary *write = at < read.chain.size() ? read.chain[at]->getAsBinaryNode() : nullptr;
        if (write && write->getOp() == EOpAssign && write->getLeft() == below)
            continue;
        bits |= registers(read.node->getType(), column_major, read.node, read.chain, 0);
    }
    visiting.erase(id);
    // A copy never read is left as a whole read.
    return bits ? bits : all;
}

int register_count(const TType &type, TLayoutMatrix packing);

/* Rule: a global's size is the registers its reads reach, from its first to
   the last one read: a struct's members before the one read count, an array
   read by a constant index reaches that element (a whole element of an
   array of structs), one read by a run-time index its end (inside a struct,
   the array's end, not the struct's). */
int registers_reached(const TType &type, TLayoutMatrix packing, TIntermNode *value,
                      const std::vector<TIntermNode *> &chain, size_t at, MatrixFlow *flow)
{
    int whole = register_count(type, packing);
    TIntermBinary *index = index_of(value, chain, at);
    int k = index ? constant_index(index) : -1;
    if (type.isArray()) {
        if (!index || index->getOp() != EOpIndexDirect || k < 0)
            return whole;
        TType element(type, 0);
        int size = register_count(element, packing);
        return element.isStruct() ? (k + 1) * size
                                  : k * size + registers_reached(element, packing, index, chain, at + 1, flow);
    }
    if (type.isStruct()) {
        if (!index || index->getOp() != EOpIndexDirectStruct || k < 0)
            return whole;
        const TType &member = *(*type.getStruct())[k].type;
        return member.getQualifier().layoutOffset / 16 +
               registers_reached(member, member.getQualifier().layoutMatrix, index, chain, at + 1, flow);
    }
    if (type.isMatrix())
        return 32 - __builtin_clz(flow->registers(type, packing != ElmColumnMajor, value, chain, at));
    return 1;
}

/* Whole registers a uniform takes: a matrix one per column, or one per row
   when row-major (glslang's ElmColumnMajor); a struct its members' in order,
   each from a register of its own, whose offsets are set here. */
int register_count(const TType &type, TLayoutMatrix packing)
{
    int count = 1;
    if (type.isStruct()) {
        count = 0;
        for (TTypeLoc &member : *type.getWritableStruct()) {
            TQualifier &q = member.type->getQualifier();
            if (member.type->isMatrix() && q.layoutMatrix == ElmNone)
                q.layoutMatrix = packing;
            q.layoutOffset = count * 16;
            count += register_count(*member.type, q.layoutMatrix);
        }
    } else if (type.isMatrix()) {
        count = packing == ElmColumnMajor ? type.getMatrixCols() : type.getMatrixRows();
    }
    if (type.isArray())
        count *= type.getCumulativeArraySize();
    return count;
}

bool float_based(const TType &type)
{
    if (!type.isStruct())
        return type.getBasicType() == EbtFloat;
    for (const TTypeLoc &member : *type.getStruct())
        if (!float_based(*member.type))
            return false;
    return true;
}

/* The registers as they are given: what each member's reads reach, and
   which member holds each register. */
struct Plan {
    explicit Plan(TTypeList &list) : members(list), info(list.size()), in_b(list.size()), in_i(list.size()) {}
    TTypeList &members;
    std::vector<Member> info;
    std::vector<bool> in_b;  // the member is a b-register
    std::vector<bool> in_i;  // an int in an i-register, read only as a loop count
    std::vector<int> owner = std::vector<int>(kConstantRegisters, -1);   // member reserving each register
    std::vector<int> reader = std::vector<int>(kConstantRegisters, -1);  // reserved member reading each one
    std::vector<int> b_owner = std::vector<int>(kBooleanRegisters, -1);
    std::vector<Placed> placed, placed_b;
};

/* Whether a read is in a loop's test, as a loop count is. */
bool read_as_loop_count(const MemberAccess &access)
{
    TIntermNode *below = access.node;
    for (TIntermNode *above : access.chain) {
        TIntermLoop *loop = above->getAsLoopNode();
        if (loop)
            return loop->getTest() == below;
        below = above;
    }
    return false;
}

/* Rule: a struct's matrix members take the packing in force where they are
   declared, whatever the packing where the struct is used. */
void pack_struct_members(const RegisterSource &source, const TType &type, TLayoutMatrix fallback,
                         std::set<const TTypeList *> *done)
{
    if (!type.isStruct() || !done->insert(type.getStruct()).second)
        return;
    for (TTypeLoc &member : *type.getWritableStruct()) {
        TQualifier &q = member.type->getQualifier();
        if (member.type->isMatrix() && q.layoutMatrix == ElmNone)
            q.layoutMatrix = matrix_packing_at(source, member.loc, fallback);
        pack_struct_members(source, *member.type, fallback, done);
    }
}

/* Each member's packing, and what its reads reach. */
void read_members(const RegisterSource &source, const RegisterUses &uses, Plan *plan)
{
    TTypeList &members = plan->members;
    const TLayoutMatrix fallback = source.row_major ? ElmColumnMajor : ElmRowMajor;
    std::set<const TTypeList *> packed;
    for (size_t i = 0; i < members.size(); i++) {
        const TType &type = *members[i].type;
        pack_struct_members(source, type, fallback, &packed);
        if (type.isMatrix())
            plan->info[i].packing = type.getQualifier().layoutMatrix != ElmNone
                                        ? type.getQualifier().layoutMatrix
                                        : matrix_packing_at(source, members[i].loc, fallback);
    }
    MatrixFlow flow{uses, {}};
    for (const MemberAccess &access : uses.accesses) {
        int k = member_index(access);
        const TType &type = *members[k].type;
        Member &member = plan->info[k];
        member.used = true;
        member.condition_only = member.condition_only && read_as_condition(access);
        member.reach =
            std::max(member.reach, registers_reached(type, member.packing, access.node, access.chain, 0, &flow));
        member.loop_count_only = member.loop_count_only && read_as_loop_count(access);
    }
}

/* A member read from `reg`, its reads reaching `used` registers of the
   `count` its type spans: the GLSL array must hold the whole type, which the
   translation reads whole before it picks the part read. */
void placed(int reg, int used, int count, const std::string &name, Plan *plan, HlslRegisterMap *map)
{
    plan->placed.push_back({reg, used, name});
    map->constant_count = std::max(map->constant_count, reg + used);
    map->constant_extent = std::max(map->constant_extent, reg + count);
}

/* The register names of the `register(...)` annotations in `text` (the last
   word of each, after any profile). */
std::vector<std::string> register_names(const std::string &text)
{
    std::vector<std::string> names;
    for (size_t at = text.find("register"); at != std::string::npos; at = text.find("register", at + 8)) {
        size_t open = text.find_first_not_of(" \t\r\n", at + 8);
        if (open == std::string::npos || text[open] != '(')
            continue;
        size_t close = text.find(')', open);
        if (close == std::string::npos)
            break;
        std::string inside = text.substr(open + 1, close - open - 1);
        size_t comma = inside.rfind(',');
        std::string name = inside.substr(comma == std::string::npos ? 0 : comma + 1);
        size_t first = name.find_first_not_of(" \t\r\n");
        names.push_back(first == std::string::npos ? std::string() : name.substr(first));
    }
    return names;
}

bool names_i_register(const std::string &text)
{
    for (const std::string &name : register_names(text))
        if (name.size() > 1 && (name[0] == 'i' || name[0] == 'I') && isdigit((unsigned char)name[1]))
            return true;
    return false;
}

/* Whether the declaration at `loc` asks for an i-register, which glslang
   ignores (with a warning). */
bool reserves_i_register(const RegisterSource &source, const TSourceLoc &loc)
{
    auto found = source.files->find(loc.getFilenameStr());
    if (found == source.files->end())
        return false;
    const std::string &text = found->second;
    size_t at = SourceLines(text).offset(loc.line, loc.column);
    if (at == std::string::npos)
        return false;
    size_t end = text.find_first_of(";{", at);
    return names_i_register(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

/* Rule: a global read in float arithmetic is a c-register; an int global
   that asks for an i-register (rep and loop take their counts there) must
   name a c-register too, unless it is read only as a loop count: then it
   is the i-register, which nothing sets here, and reads 0. */
void check_i_registers(const RegisterSource &source, Plan *plan, std::vector<HlslDiagnostic> *errors)
{
    const Plan &in = *plan;
    bool any = false;
    for (const auto &file : *source.files)
        any = any || names_i_register(file.second);
    if (!any)
        return;
    for (size_t i = 0; i < in.members.size(); i++) {
        const TType &type = *in.members[i].type;
        if (!in.info[i].used || type.getQualifier().hasOffset() || !reserves_i_register(source, in.members[i].loc))
            continue;
        if (in.info[i].loop_count_only && type.isScalar()) {
            plan->in_i[i] = true;
            continue;
        }
        const std::string name = type.getFieldName().c_str();
        errors->push_back(error_at(in.members[i].loc, name,
                                   "'" + name +
                                       "' is read as a float here, which needs a c-register, and register(iN) "
                                       "names an integer register only; add register(cN) as well"));
    }
}

/* Member i's register(bN), which asks for a b-register however the bool is read. */
void place_explicit_b(size_t i, Plan *plan, std::vector<HlslDiagnostic> *errors)
{
    const TType &type = *plan->members[i].type;
    const std::string name = type.getFieldName().c_str();
    int reg = (int)type.getQualifier().layoutBinding;
    if (reg >= kBooleanRegisters || plan->b_owner[reg] >= 0) {
        errors->push_back(
            error_at(plan->members[i].loc, name,
                     "register " + register_range('b', reg, 1) +
                         (reg >= kBooleanRegisters ? " is out of range: ps_3_0 has b0-b15" : " is already taken")));
        return;
    }
    plan->in_b[i] = true;
    plan->b_owner[reg] = (int)i;
    if (plan->info[i].used)
        plan->placed_b.push_back({reg, 1, name});
}

/* Member i's register(cN), refused out of range or over another global
   that is read. */
void place_explicit_c(size_t i, Plan *plan, HlslRegisterMap *map, std::vector<HlslDiagnostic> *errors)
{
    const TType &type = *plan->members[i].type;
    const std::string name = type.getFieldName().c_str();
    const TSourceLoc &loc = plan->members[i].loc;
    int offset = type.getQualifier().layoutOffset;
    int count = register_count(type, plan->info[i].packing);
    int used = plan->info[i].reach;
    int reg = offset / 16;
    if (offset % 16 != 0) {
        errors->push_back(error_at(loc, name, "a global starts on a whole c-register"));
        return;
    }
    if (reg + count > kConstantRegisters) {
        errors->push_back(error_at(
            loc, name, "register " + register_range('c', reg, count) + " is out of range: ps_3_0 has c0-c223"));
        return;
    }
    // Rule: a reservation takes its whole size from the free globals, but two
    // clash only where the registers their reads reach overlap.
    int clash = -1;
    for (int r = reg; r < reg + used; r++)
        if (plan->reader[r] >= 0)
            clash = plan->reader[r];
    if (clash >= 0) {
        errors->push_back(error_at(loc, name,
                                   "register " + register_range('c', reg, count) + " overlaps '" +
                                       plan->members[clash].type->getFieldName().c_str() + "'"));
        return;
    }
    for (int r = reg; r < reg + count; r++)
        if (plan->owner[r] < 0)
            plan->owner[r] = (int)i;
    for (int r = reg; r < reg + used; r++)
        plan->reader[r] = (int)i;
    if (used > 0)
        placed(reg, used, count, name, plan, map);
}

/* The refusals and the exact registers; false when a member is refused. */
bool place_explicit(Plan *plan, HlslRegisterMap *map, std::vector<HlslDiagnostic> *errors)
{
    size_t errors_before = errors->size();
    for (size_t i = 0; i < plan->members.size(); i++) {
        TType &type = *plan->members[i].type;
        const Member &member = plan->info[i];
        TBasicType basic = type.getBasicType();
        if (!member.used && !type.getQualifier().hasOffset() && !type.getQualifier().hasBinding())
            continue;
        if (basic == EbtBool && type.isScalar() && type.getQualifier().hasBinding())
            place_explicit_b(i, plan, errors);
        else if (basic == EbtBool && type.isScalar() && member.condition_only && member.used &&
                 !type.getQualifier().hasOffset())
            plan->in_b[i] = true;
        // int and uint globals are floats by now (int_rules.cpp), in float registers as on the platform.
        else if (member.used && type.isStruct() && !float_based(type))
            errors->push_back(error_at(plan->members[i].loc, type.getFieldName().c_str(),
                                       "a uniform struct with bool members is not supported here"));
        else if (type.getQualifier().hasOffset())
            place_explicit_c(i, plan, map, errors);
    }
    return errors->size() == errors_before;
}

/* The first free b-register for member i; false when none is left. */
bool place_free_b(size_t i, Plan *plan, std::vector<HlslDiagnostic> *errors)
{
    int reg = 0;
    while (reg < kBooleanRegisters && plan->b_owner[reg] >= 0)
        reg++;
    const std::string name = plan->members[i].type->getFieldName().c_str();
    if (reg == kBooleanRegisters) {
        errors->push_back(error_at(plan->members[i].loc, name, "no free b-registers left for it (ps_3_0 has b0-b15)"));
        return false;
    }
    plan->b_owner[reg] = (int)i;
    plan->placed_b.push_back({reg, 1, name});
    return true;
}

/* The first free c-registers for member i, as many as its reads reach;
   false when they do not fit. */
bool place_free_c(size_t i, Plan *plan, HlslRegisterMap *map, std::vector<HlslDiagnostic> *errors)
{
    TType &type = *plan->members[i].type;
    int count = plan->info[i].reach;
    int reg = 0;
    for (; reg + count <= kConstantRegisters; reg++) {
        bool free = true;
        for (int r = reg; r < reg + count && free; r++)
            free = plan->owner[r] < 0;
        if (free)
            break;
    }
    const std::string name = type.getFieldName().c_str();
    if (reg + count > kConstantRegisters) {
        errors->push_back(error_at(plan->members[i].loc, name, "no free c-registers left for it (ps_3_0 has c0-c223)"));
        return false;
    }
    for (int r = reg; r < reg + count; r++)
        plan->owner[r] = (int)i;
    type.getQualifier().layoutOffset = reg * 16;
    placed(reg, count, register_count(type, plan->info[i].packing), name, plan, map);
    return true;
}

/* Rule: the free registers go to the globals by the registers their reads
   reach, the largest first, ties in the order of the declarations (cbuffer
   members are globals like the others; included files, read first, come
   before main.fx), each at the first registers free of the reservations.
   b-registers in the order of the declarations. */
void place_free(const RegisterSource &source, Plan *plan, HlslRegisterMap *map, std::vector<HlslDiagnostic> *errors)
{
    TTypeList &members = plan->members;
    std::vector<size_t> order(members.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    auto place = [&](size_t i) {
        const TSourceLoc &loc = members[i].loc;
        return std::make_tuple(source.main_file == loc.getFilenameStr(), loc.line, loc.column);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return place(a) < place(b); });
    for (size_t i : order)
        if (plan->in_b[i] && !members[i].type->getQualifier().hasBinding() && !place_free_b(i, plan, errors))
            return;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return plan->info[a].reach > plan->info[b].reach; });
    for (size_t i : order) {
        const TType &type = *members[i].type;
        if (plan->in_b[i] || plan->in_i[i] || type.getQualifier().hasOffset() || !plan->info[i].used)
            continue;
        if (!place_free_c(i, plan, map, errors))
            return;
    }
}

/* The reads of bools rewritten for their registers, and of ints in
   i-registers; unused globals, b-register bools and i-register ints get no
   c-register: hidden members are left out of the
   SPIR-V block (glslang remaps the member indices). */
void finish_members(TIntermediate *tree, const RegisterUses &uses, Plan *plan, HlslRegisterMap *map,
                    std::vector<HlslDiagnostic> *errors)
{
    TTypeList &members = plan->members;
    std::set<TIntermBinary *> reads_b, reads_c, reads_i;
    MatrixFlow flow{uses, {}};
    for (const MemberAccess &access : uses.accesses) {
        int k = member_index(access);
        if (plan->in_b[k])
            reads_b.insert(access.node);
        else if (plan->in_i[k])
            reads_i.insert(access.node);
        else if (members[k].type->getBasicType() == EbtBool)
            reads_c.insert(access.node);
    }
    rewrite_bool_reads(tree, reads_b, reads_c, reads_i, errors);
    for (size_t i = 0; i < members.size(); i++) {
        TType &type = *members[i].type;
        if (!plan->info[i].used || plan->in_b[i] || plan->in_i[i])
            type.hideMember();
        else if (type.getBasicType() == EbtBool)
            type.setBasicType(EbtFloat);
        else if (type.isMatrix())
            type.getQualifier().layoutMatrix = plan->info[i].packing;
    }
    add_map_lines('b', plan->placed_b, &map->lines);
    add_map_lines('c', plan->placed, &map->lines);
}

}  // namespace

void assign_constants(TIntermediate *tree, const RegisterSource &source, RegisterUses *uses, HlslRegisterMap *map,
                      std::vector<HlslDiagnostic> *errors)
{
    TTypeList *list = merge_blocks(tree, uses);
    if (!list)
        return;
    Plan plan(*list);
    read_members(source, *uses, &plan);
    // Rejections first, then the exact registers, then the free ones.
    size_t errors_at_start = errors->size();
    check_i_registers(source, &plan, errors);
    if (!place_explicit(&plan, map, errors) || errors->size() != errors_at_start)
        return;
    size_t errors_before = errors->size();
    place_free(source, &plan, map, errors);
    if (errors->size() == errors_before)
        finish_members(tree, *uses, &plan, map, errors);
}
