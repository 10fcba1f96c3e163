/* What the register rules read off glslang's tree: the uniform blocks and
   each access to their members, with the nodes above it, and the samplers
   with the elements of sampler arrays that are read. */
#ifndef LAYER_REGISTER_USES_H
#define LAYER_REGISTER_USES_H

#include "source/hlsl_core.h"

#include <glslang/MachineIndependent/localintermediate.h>

#include <map>
#include <set>
#include <string>
#include <vector>

/* One read of a member of a uniform block: `node` is the member access, with
   the nodes above it, nearest first, which say which part of the member is
   read (the indices and swizzles of a chain; a few are enough). */
struct MemberAccess {
    glslang::TIntermBinary *node;
    TIntermNode *parent;
    TIntermNode *grandparent;
    std::vector<TIntermNode *> chain;  // parent, grandparent and up, at most kAccessChain
};
const size_t kAccessChain = 8;

/* One node of a variable, with the nodes above it as in MemberAccess. */
struct VariableNode {
    glslang::TIntermSymbol *node;
    std::vector<TIntermNode *> chain;
};

struct RegisterUses {
    glslang::TIntermAggregate *linker_objects = nullptr;
    std::vector<glslang::TIntermSymbol *> blocks;  // every node of a uniform block, declarations too
    std::vector<MemberAccess> accesses;
    std::vector<glslang::TIntermSymbol *> declarations;                   // linker objects, in declaration order
    std::map<long long, std::vector<glslang::TIntermSymbol *>> samplers;  // by symbol id, every node
    std::set<long long> used_samplers;
    std::map<long long, std::set<int>> sampler_elements;  // the elements of sampler arrays read by a constant index
    std::set<long long> samplers_read_whole;              // arrays read otherwise
    std::map<long long, std::vector<VariableNode>>
        matrix_variables;  // by symbol id: every node of a local or static matrix
};

/* Walks the tree once. */
void collect_register_uses(glslang::TIntermediate *tree, RegisterUses *uses);

/* "c4", "c4-c7": `count` registers of a register file from `first`. */
std::string register_range(char file, int first, int count);

/* What went where, for the map lines. */
struct Placed {
    int first;
    int count;
    std::string name;
};
void add_map_lines(char file, std::vector<Placed> placed, std::vector<std::string> *lines);

#endif
