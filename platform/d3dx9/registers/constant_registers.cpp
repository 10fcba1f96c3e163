/* Constant registers on glslang's intermediate tree.

   glslang honours a member's layoutOffset when it writes a uniform block, so
   setting offsets here (16 bytes a register) places every uniform exactly;
   the block is later flattened into one vec4 array, the c-register file. Each
   TIntermSymbol carries its own copy of a type's qualifier, while the member
   list of a block is shared by all copies. */
#include "registers/constant_registers.h"

#include "source/hlsl_messages.h"
#include "registers/bool_reads.h"
#include "source/matrix_packing.h"
#include "ps3_limits.h"

#include <algorithm>
#include <tuple>

using namespace glslang;

namespace {

const int kBooleanRegisters = 16;  // b0-b15

struct Member {
    bool used = false;
    bool condition_only = true;  // a bool read only as the condition of an if
    unsigned registers = 0;      // of a matrix: one bit per register read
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

/* Rule: only the registers a matrix's reads reach are allocated, up to the
   last one: `m[i].x` of a column-major matrix reads its first column alone.
   glslang holds an HLSL RxC matrix transposed (R glslang columns of C rows):
   m[i] is HLSL row i, and a column-major matrix has a register per HLSL
   column, the components of that row. */
unsigned matrix_registers(const MemberAccess &access, const TType &type, bool column_major)
{
    int count = column_major ? type.getMatrixRows() : type.getMatrixCols();
    unsigned all = (1u << count) - 1;
    TIntermBinary *row = access.parent ? access.parent->getAsBinaryNode() : nullptr;
    if (!row || row->getLeft() != access.node || row->getOp() != EOpIndexDirect)
        return all;
    int i = row->getRight()->getAsConstantUnion()->getConstArray()[0].getIConst();
    if (!column_major)
        return 1u << i;
    TIntermBinary *pick = access.grandparent ? access.grandparent->getAsBinaryNode() : nullptr;
    if (!pick || pick->getLeft() != row)
        return all;
    if (pick->getOp() == EOpIndexDirect)
        return 1u << pick->getRight()->getAsConstantUnion()->getConstArray()[0].getIConst();
    if (pick->getOp() != EOpVectorSwizzle)
        return all;
    unsigned bits = 0;
    for (TIntermNode *c : pick->getRight()->getAsAggregate()->getSequence())
        bits |= 1u << c->getAsConstantUnion()->getConstArray()[0].getIConst();
    return bits;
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
    explicit Plan(TTypeList &list) : members(list), info(list.size()), in_b(list.size()) {}
    TTypeList &members;
    std::vector<Member> info;
    std::vector<bool> in_b;                                             // the member is a b-register
    std::vector<int> owner = std::vector<int>(kConstantRegisters, -1);  // member index per register
    std::vector<int> b_owner = std::vector<int>(kBooleanRegisters, -1);
    std::vector<Placed> placed, placed_b;
};

/* Each member's packing, and what its reads reach. */
void read_members(const RegisterSource &source, const RegisterUses &uses, Plan *plan)
{
    TTypeList &members = plan->members;
    const TLayoutMatrix fallback = source.row_major ? ElmColumnMajor : ElmRowMajor;
    for (size_t i = 0; i < members.size(); i++) {
        const TType &type = *members[i].type;
        if (type.isMatrix())
            plan->info[i].packing = type.getQualifier().layoutMatrix != ElmNone
                                        ? type.getQualifier().layoutMatrix
                                        : matrix_packing_at(source, members[i].loc, fallback);
    }
    for (const MemberAccess &access : uses.accesses) {
        int k = member_index(access);
        const TType &type = *members[k].type;
        Member &member = plan->info[k];
        member.used = true;
        member.condition_only = member.condition_only && read_as_condition(access);
        if (type.isMatrix() && !type.isArray())
            member.registers |= matrix_registers(access, type, member.packing == ElmRowMajor);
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
    // Reservations overlap freely where one of the two is never read.
    bool used = plan->info[i].used;
    int clash = -1;
    for (int r = reg; r < reg + count; r++)
        if (plan->owner[r] >= 0 && used && plan->info[plan->owner[r]].used)
            clash = plan->owner[r];
    if (clash >= 0) {
        errors->push_back(error_at(loc, name,
                                   "register " + register_range('c', reg, count) + " overlaps '" +
                                       plan->members[clash].type->getFieldName().c_str() + "'"));
        return;
    }
    for (int r = reg; r < reg + count; r++)
        if (plan->owner[r] < 0 || used)
            plan->owner[r] = (int)i;
    if (used)
        plan->placed.push_back({reg, count, name});
    map->constant_count = std::max(map->constant_count, reg + count);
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
    int count = register_count(type, plan->info[i].packing);
    if (type.isMatrix() && !type.isArray())
        count = 32 - __builtin_clz(plan->info[i].registers);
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
    plan->placed.push_back({reg, count, name});
    map->constant_count = std::max(map->constant_count, reg + count);
    return true;
}

/* The free registers, in the order of the declarations: cbuffer members
   joined the list at its end, and included files (read first) come before
   main.fx. */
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
    for (size_t i : order) {
        const TType &type = *members[i].type;
        if (plan->in_b[i] && type.getQualifier().hasBinding())
            continue;
        if (plan->in_b[i] && !place_free_b(i, plan, errors))
            return;
        if (plan->in_b[i] || type.getQualifier().hasOffset() || !plan->info[i].used)
            continue;
        if (!place_free_c(i, plan, map, errors))
            return;
    }
}

/* The reads of bools rewritten for their registers; unused globals and
   b-register bools get no c-register: hidden members are left out of the
   SPIR-V block (glslang remaps the member indices). */
void finish_members(TIntermediate *tree, const RegisterUses &uses, Plan *plan, HlslRegisterMap *map,
                    std::vector<HlslDiagnostic> *errors)
{
    TTypeList &members = plan->members;
    std::set<TIntermBinary *> reads_b, reads_c;
    for (const MemberAccess &access : uses.accesses) {
        int k = member_index(access);
        if (plan->in_b[k])
            reads_b.insert(access.node);
        else if (members[k].type->getBasicType() == EbtBool)
            reads_c.insert(access.node);
    }
    rewrite_bool_reads(tree, reads_b, reads_c, errors);
    for (size_t i = 0; i < members.size(); i++) {
        TType &type = *members[i].type;
        if (!plan->info[i].used || plan->in_b[i])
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
    // Rejections first, then the exact registers, then the free ones in declaration order.
    if (!place_explicit(&plan, map, errors))
        return;
    size_t errors_before = errors->size();
    place_free(source, &plan, map, errors);
    if (errors->size() == errors_before)
        finish_members(tree, *uses, &plan, map, errors);
}
