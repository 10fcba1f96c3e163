/* Edits of glslang's intermediate tree for the platform's rules: temporaries,
   new nodes of the right types, a node put in its parent's place, an l-value
   read a second time, and the author's text at a node. */
#ifndef LAYER_TREE_EDIT_H
#define LAYER_TREE_EDIT_H

#include "source/hlsl_core.h"
#include "source/generated_names.h"
#include "source/hlsl_source.h"

#include <glslang/MachineIndependent/SymbolTable.h>
#include <glslang/MachineIndependent/localintermediate.h>

#include <map>
#include <string>
#include <vector>

/* The author's text at a place in glslang's tree; each file's lines are found
   once. */
class SourcePlaces {
public:
    explicit SourcePlaces(const SourceFiles &files) : files_(files) {}
    /* The offset of `loc` in its file's text (as glslang read it), with the
       text; npos when it is not in one. */
    size_t offset(const glslang::TSourceLoc &loc, const std::string **text);

private:
    const SourceFiles &files_;
    std::map<std::string, SourceLines> lines_;
};

/* A traverser (pre- and post-visits) that the rules derive from. Nodes change
   in place where a parent does not let a child be replaced (a binary node
   becomes a comma or an assignment, an aggregate a one-argument constructor).
   Values used more than once go through temporaries, which GlslangToSpv makes
   function variables and the legalisation (or else the GL driver) removes
   again. */
class TreeEditor : public glslang::TIntermTraverser {
protected:
    /* `names` gives the temporaries their ids; null for an editor that
       makes none. */
    TreeEditor(glslang::TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names);

    void error(const glslang::TSourceLoc &loc, const std::string &name, const std::string &text);

    /* `like` as a temporary; pool-allocated, since TType cannot be copied. */
    static const glslang::TType &temporary_type(const glslang::TType &like);
    glslang::TVariable *temporary(const glslang::TType &like);
    glslang::TIntermSymbol *use(glslang::TVariable *variable, const glslang::TSourceLoc &loc);
    /* (t = value), with t a new temporary of value's type. */
    glslang::TIntermTyped *store(glslang::TVariable **t, glslang::TIntermTyped *value, const glslang::TSourceLoc &loc);
    glslang::TIntermTyped *comma(glslang::TIntermTyped *left, glslang::TIntermTyped *right,
                                 const glslang::TSourceLoc &loc);
    glslang::TIntermTyped *unary(glslang::TOperator op, glslang::TIntermTyped *operand, const glslang::TSourceLoc &loc);
    /* Vector by scalar keeps the vector's type. */
    glslang::TIntermTyped *binary(glslang::TOperator op, glslang::TIntermTyped *left, glslang::TIntermTyped *right,
                                  const glslang::TSourceLoc &loc);
    /* A built-in of two arguments (min, max, step); the result takes the
       wider argument's type. */
    glslang::TIntermTyped *builtin2(glslang::TOperator op, glslang::TIntermTyped *a, glslang::TIntermTyped *b,
                                    const glslang::TSourceLoc &loc);
    glslang::TIntermTyped *to_float(glslang::TIntermTyped *value);
    glslang::TIntermTyped *float_constant(double value, const glslang::TSourceLoc &loc);

    /* Puts `value` where `node` is in its parent (the node being visited).
       Loops and switches do not let their test be replaced: false there. */
    bool replace(glslang::TIntermTyped *node, glslang::TIntermTyped *value);
    void replace_or_report(glslang::TIntermTyped *node, glslang::TIntermTyped *value, const std::string &name);
    /* A statement put in its place in a sequence or an if; false anywhere else. */
    bool replace_statement(TIntermNode *node, glslang::TIntermTyped *value);
    /* Any statement (a switch too) put where `node`, the node being visited,
       is: in a sequence, or in a block of its own as an if's branch or a
       loop's body, the loop rebuilt around it (a loop's body cannot be set). */
    bool put_statement(TIntermNode *node, TIntermNode *statement) { return put_at(path.size(), node, statement); }
    /* An aggregate turned into a one-argument constructor of its own type:
       the same value, any expression inside. */
    void become(glslang::TIntermAggregate *node, glslang::TIntermTyped *value);

    /* An l-value read again: symbols, struct members, swizzles and indexing
       by constants or symbols (an int index
       of a float, too). NULL when it has anything else in it. */
    glslang::TIntermTyped *copy(glslang::TIntermTyped *node);

    glslang::TIntermediate *tree_;
    std::vector<HlslDiagnostic> *errors_;
    GeneratedNames *names_;

private:
    bool put_at(size_t level, TIntermNode *node, TIntermNode *statement);
};

#endif
