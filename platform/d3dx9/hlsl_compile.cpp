/* The compile of one entry point: the request checked and main.fx read, then
   the pass list (compile_passes.cpp) run on the unit; every failure becomes
   a diagnostic line. */
#include "hlsl_compile.h"

#include "compile_unit.h"
#include "glsl/glsl_check.h"
#include "glslang_stages.h"
#include "pass_driver.h"
#include "source/hlsl_messages.h"
#include "source/hlsl_source.h"

#include <glslang/Public/ResourceLimits.h>

namespace {

HlslCompileResult failure(const std::string &messages)
{
    HlslCompileResult result;
    result.messages = messages;
    return result;
}

std::string diagnostic_lines(std::vector<HlslDiagnostic> errors, const SourceFiles &files, const std::string &file)
{
    std::string lines;
    for (HlslDiagnostic error : errors) {
        if (error.line <= 0 && !locate_word(files, file, error.name, &error.file, &error.line, &error.column))
            error.line = error.column = 1;
        lines += diagnostic_line(error.file.empty() ? file : error.file, error.line,
                                 error.column > 0 ? error.column : 1, "error", error.text);
    }
    return lines;
}

}  // namespace

HlslCompileResult compile_hlsl(const HlslCompileRequest &request, std::vector<SourceRead> *read)
{
    const std::string &file = request.file;
    if (request.profile != "ps_3_0")
        return failure(
            diagnostic_line(file, 1, 1, "error", "profile '" + request.profile + "' is not supported: only ps_3_0 is"));
    CompileUnit unit(request, read);
    std::string &source = unit.files[file];
    std::string unreadable;
    bool found = read_text_file(file, &source, &unreadable);
    if (read)
        read->push_back({file, found, source});
    if (!found) {
        HlslCompileResult result = failure(diagnostic_line(file, 1, 1, "error", unreadable));
        result.unreadable = true;
        return result;
    }
    if (request.prefix >= 0 && (size_t)request.prefix < source.size())
        source.resize((size_t)request.prefix);
    if (!run_compile_passes(unit))
        return failure(unit.log + diagnostic_lines(unit.diagnostics, unit.files, file));
    HlslCompileResult result;
    result.ok = true;
    result.code = unit.code;
    result.messages = unit.log;
    return result;
}

void prepare_hlsl_compiler()
{
    static const bool prepared = [] {
        initialize_glslang();
        glslang::TShader shader(EShLangFragment);
        const char *hlsl = "float4 main() : COLOR { return 0; }\n";
        shader.setStrings(&hlsl, 1);
        set_hlsl_environment(&shader, "main");
        shader.parse(GetDefaultResources(), 100, false, kHlslMessages);
        std::string log;
        check_fragment_glsl("#version 330\nout vec4 color;\nvoid main() { color = vec4(0.0); }\n", &log);
        return true;
    }();
    (void)prepared;
}
