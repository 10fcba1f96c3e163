/* One compile of one entry point as the passes of compile_passes.cpp see it:
   the request, every file's texts, glslang's shader and tree, the registers,
   the SPIR-V and the GLSL, and the diagnostics. Each pass reads and writes
   the unit and nothing else. */
#ifndef LAYER_COMPILE_UNIT_H
#define LAYER_COMPILE_UNIT_H

#include "registers/hlsl_registers.h"
#include "registers/register_uses.h"
#include "server/compile_protocol.h"
#include "readers/declaration_words.h"
#include "source/generated_names.h"
#include "source/hlsl_core.h"
#include "source/text_tokens.h"
#include "text/index_marks.h"

#include <glslang/Public/ShaderLang.h>

#include <map>
#include <memory>
#include <optional>
#include <stdint.h>
#include <string>
#include <vector>

/* One file's text in a text pass: a check reads `code` as the author wrote
   it; a rewrite rewrites it, the blanked text or a copy for one parse. */
struct FileText {
    FileText(const std::string &file_name, bool main_file, TextTokens &tokens)
        : name(file_name), main(main_file), code(tokens)
    {
    }
    const std::string &name;
    bool main;  // main.fx, whose passes may add to the preamble
    TextTokens &code;

    /* For the checks: the code without the branches its own text shows the
       preprocessor leaves out, and each of its tokens' scopes. */
    const HlslCode &active();
    const Scopes &scopes();

private:
    std::optional<HlslCode> active_;
    std::optional<Scopes> scopes_;
};

struct CompileUnit {
    explicit CompileUnit(const HlslCompileRequest &compile_request, std::vector<SourceRead> *files_read)
        : request(compile_request), read(files_read)
    {
    }
    const HlslCompileRequest &request;
    std::vector<SourceRead> *read;  // every file read, when the caller asks; none on a second parse

    /* Each file as the author wrote it until its text checks, then with the
       effect syntax blanked: where every parse starts, what the messages and
       the tree passes read. */
    SourceFiles files;
    std::map<std::string, std::vector<HlslToken>> tokens;  // the shared scan of each blanked text
    std::string given;                                     // main.fx as the last parse read it
    std::string own_preamble;  // what main.fx's text passes add before the platform's preamble
    IndexMarks marks;

    std::unique_ptr<glslang::TShader> shader;  // the parse that stands
    std::unique_ptr<glslang::TShader> again;   // the last parse with the index marked, when it did not stand
    std::unique_ptr<glslang::TProgram> program;
    glslang::TIntermediate *tree = nullptr;  // the linked tree
    GeneratedNames names;                    // every name and variable id the passes make up
    RegisterUses uses;
    HlslRegisterMap map;
    std::vector<uint32_t> spirv;
    ShaderCode code;

    std::string warnings;  // the text passes' warnings of the last parse, as diagnostic lines
    std::string log;       // glslang's messages as diagnostic lines, warnings of a parse that stands too
    std::vector<HlslDiagnostic> diagnostics;
};

#endif
