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

}  // namespace

void assign_constants(TIntermediate *tree, const RegisterSource &source, RegisterUses *uses, HlslRegisterMap *map,
                      std::vector<HlslDiagnostic> *errors)
{
    TTypeList *list = merge_blocks(tree, uses);
    if (!list)
        return;
    TTypeList &members = *list;
    const TLayoutMatrix fallback = source.row_major ? ElmColumnMajor : ElmRowMajor;
    std::vector<Member> info(members.size());
    for (size_t i = 0; i < members.size(); i++) {
        const TType &type = *members[i].type;
        if (type.isMatrix())
            info[i].packing = type.getQualifier().layoutMatrix != ElmNone
                                  ? type.getQualifier().layoutMatrix
                                  : matrix_packing_at(source, members[i].loc, fallback);
    }
    for (const MemberAccess &access : uses->accesses) {
        int k = member_index(access);
        const TType &type = *members[k].type;
        info[k].used = true;
        info[k].condition_only = info[k].condition_only && read_as_condition(access);
        if (type.isMatrix() && !type.isArray())
            info[k].registers |= matrix_registers(access, type, info[k].packing == ElmRowMajor);
    }

    std::vector<int> owner(kConstantRegisters, -1);  // member index per register
    std::vector<int> b_owner(kBooleanRegisters, -1);
    std::vector<Placed> placed, placed_b;
    std::vector<bool> in_b(members.size());
    size_t errors_before = errors->size();

    // Rejections first, then the exact registers, then the free ones in declaration order.
    for (size_t i = 0; i < members.size(); i++) {
        TType &type = *members[i].type;
        const std::string name = type.getFieldName().c_str();
        TBasicType basic = type.getBasicType();
        if (!info[i].used && !type.getQualifier().hasOffset() && !type.getQualifier().hasBinding())
            continue;
        // register(bN) asks for a b-register however the bool is read.
        if (basic == EbtBool && type.isScalar() && type.getQualifier().hasBinding()) {
            int reg = (int)type.getQualifier().layoutBinding;
            if (reg >= kBooleanRegisters || b_owner[reg] >= 0) {
                errors->push_back(error_at(
                    members[i].loc, name,
                    "register " + register_range('b', reg, 1) +
                        (reg >= kBooleanRegisters ? " is out of range: ps_3_0 has b0-b15" : " is already taken")));
                continue;
            }
            in_b[i] = true;
            b_owner[reg] = (int)i;
            if (info[i].used)
                placed_b.push_back({reg, 1, name});
            continue;
        }
        if (basic == EbtBool && type.isScalar() && info[i].condition_only && info[i].used &&
            !type.getQualifier().hasOffset()) {
            in_b[i] = true;
            continue;
        }
        // int and uint globals are floats by now (int_rules.cpp), in float registers as on the platform.
        if (info[i].used && type.isStruct() && !float_based(type)) {
            errors->push_back(error_at(members[i].loc, name,
                                       "a uniform struct with bool members is not "
                                       "supported here"));
            continue;
        }
        if (!type.getQualifier().hasOffset())
            continue;
        int offset = type.getQualifier().layoutOffset;
        int count = register_count(type, info[i].packing);
        int reg = offset / 16;
        if (offset % 16 != 0) {
            errors->push_back(error_at(members[i].loc, name, "a global starts on a whole c-register"));
            continue;
        }
        if (reg + count > kConstantRegisters) {
            errors->push_back(
                error_at(members[i].loc, name,
                         "register " + register_range('c', reg, count) + " is out of range: ps_3_0 has c0-c223"));
            continue;
        }
        // Reservations overlap freely where one of the two is never read.
        int clash = -1;
        for (int r = reg; r < reg + count; r++)
            if (owner[r] >= 0 && info[i].used && info[owner[r]].used)
                clash = owner[r];
        if (clash >= 0) {
            errors->push_back(error_at(members[i].loc, name,
                                       "register " + register_range('c', reg, count) + " overlaps '" +
                                           members[clash].type->getFieldName().c_str() + "'"));
            continue;
        }
        for (int r = reg; r < reg + count; r++)
            if (owner[r] < 0 || info[i].used)
                owner[r] = (int)i;
        if (info[i].used)
            placed.push_back({reg, count, name});
        map->constant_count = std::max(map->constant_count, reg + count);
    }
    if (errors->size() != errors_before)
        return;

    // cbuffer members joined the list at its end: the free registers go in
    // the order of the declarations, included files (read first) before main.fx.
    std::vector<size_t> order(members.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    auto place = [&](size_t i) {
        const TSourceLoc &loc = members[i].loc;
        return std::make_tuple(source.main_file == loc.getFilenameStr(), loc.line, loc.column);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return place(a) < place(b); });
    for (size_t i : order) {
        TType &type = *members[i].type;
        const std::string name = type.getFieldName().c_str();
        if (in_b[i] && type.getQualifier().hasBinding())
            continue;
        if (in_b[i]) {
            int reg = 0;
            while (reg < kBooleanRegisters && b_owner[reg] >= 0)
                reg++;
            if (reg == kBooleanRegisters) {
                errors->push_back(
                    error_at(members[i].loc, name, "no free b-registers left for it (ps_3_0 has b0-b15)"));
                return;
            }
            b_owner[reg] = (int)i;
            placed_b.push_back({reg, 1, name});
            continue;
        }
        if (type.getQualifier().hasOffset() || !info[i].used)
            continue;
        int count = register_count(type, info[i].packing);
        if (type.isMatrix() && !type.isArray())
            count = 32 - __builtin_clz(info[i].registers);
        int reg = 0;
        for (; reg + count <= kConstantRegisters; reg++) {
            bool free = true;
            for (int r = reg; r < reg + count && free; r++)
                free = owner[r] < 0;
            if (free)
                break;
        }
        if (reg + count > kConstantRegisters) {
            errors->push_back(error_at(members[i].loc, name, "no free c-registers left for it (ps_3_0 has c0-c223)"));
            return;
        }
        for (int r = reg; r < reg + count; r++)
            if (owner[r] < 0 || info[i].used)
                owner[r] = (int)i;
        type.getQualifier().layoutOffset = reg * 16;
        placed.push_back({reg, count, name});
        map->constant_count = std::max(map->constant_count, reg + count);
    }

    std::set<TIntermBinary *> reads_b, reads_c;
    for (const MemberAccess &access : uses->accesses) {
        int k = member_index(access);
        if (in_b[k])
            reads_b.insert(access.node);
        else if (members[k].type->getBasicType() == EbtBool)
            reads_c.insert(access.node);
    }
    rewrite_bool_reads(tree, reads_b, reads_c, errors);

    // Unused globals and b-register bools get no c-register. Hidden members
    // are left out of the SPIR-V block (glslang remaps the member indices).
    for (size_t i = 0; i < members.size(); i++) {
        TType &type = *members[i].type;
        if (!info[i].used || in_b[i])
            type.hideMember();
        else if (type.getBasicType() == EbtBool)
            type.setBasicType(EbtFloat);
        else if (type.isMatrix())
            type.getQualifier().layoutMatrix = info[i].packing;
    }
    add_map_lines('b', placed_b, &map->lines);
    add_map_lines('c', placed, &map->lines);
}
