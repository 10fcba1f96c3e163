/* The compile as one list of passes over one compile unit: each row a pass,
   what kind of pass it is, which files it reads, its function, and the
   passes it must follow, with why. compile_passes.cpp holds the list in the
   order it runs; pass_driver.h runs it. */
#ifndef LAYER_COMPILE_PASSES_H
#define LAYER_COMPILE_PASSES_H

#include <string>
#include <vector>

struct CompileUnit;
struct FileText;

enum class PassKind {
    TextCheck,    // refuses from the author's text
    TextBlank,    // rewrites the author's text into the text every parse starts from
    TextRewrite,  // rewrites a copy of that for one parse, into the text glslang reads
    Glslang,      // glslang's parse, link and resource mapping
    TreeCheck,    // refuses from glslang's tree
    TreeRewrite,  // rewrites glslang's tree
    Registers,    // gives the uniforms and samplers their registers
    Spirv,        // makes or rewrites the SPIR-V
    Glsl,         // makes or checks the GLSL
};

enum class PassScope {
    EveryFile,  // main.fx and every file it includes; every pass that is no text pass
    MainFile,   // main.fx only: its calls' macros go into the preamble, which glslang reads before main.fx
};

/* A pass: false stops the compile, with the unit's diagnostics or log
   saying why. `text` is the file a text pass works on, null for the others. */
typedef bool (*PassFunction)(CompileUnit &unit, FileText *text);

/* A pass that must run before another, and what the other needs of it. */
struct PassDependency {
    const char *pass;
    const char *why;
};

struct CompilePass {
    const char *name;
    PassKind kind;
    PassScope scope;
    PassFunction run;
    std::vector<PassDependency> follows;
};

/* The kinds that run on each file's text, through the parse. */
bool is_text_pass(PassKind kind);

/* Every pass of a compile, in the order they run. */
const std::vector<CompilePass> &compile_passes();

/* Empty when each pass stands after every pass its `follows` names and the
   text passes stand before the others, kind by kind; else the first row out
   of place, with the dependency it breaks. */
std::string pass_order_error(const std::vector<CompilePass> &passes);

#endif
