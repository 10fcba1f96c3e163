/* The compile of one entry point: source text, glslang's HLSL front end in DX9
   mode, the platform's rules and register rules on its tree, SPIR-V, GLSL,
   and a check of that GLSL. Every failure becomes a diagnostic line. */
#include "hlsl_compile.h"

#include "tree/call_rules.h"
#include "tree/dead_indices.h"
#include "checks/declaration_checks.h"
#include "text/declaration_text.h"
#include "glsl/glsl_check.h"
#include "source/generated_names.h"
#include "source/hlsl_messages.h"
#include "registers/hlsl_registers.h"
#include "source/hlsl_source.h"
#include "text/index_marks.h"
#include "text/lvalue_casts.h"
#include "checks/overload_checks.h"
#include "rules/platform_rules.h"
#include "source/preprocessor_branches.h"
#include "text/source_rules.h"
#include "text/spelling_rules.h"
#include "glsl/spirv_glsl.h"
#include "glsl/spirv_legalize.h"
#include "checks/statement_checks.h"
#include "source/text_tokens.h"
#include "tree/tree_checks.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <memory>
#include <utility>

namespace {

/* The refusals read from a file's text as its author wrote it, before the
   blanking hides effect syntax; only the first of all files counts. */
void check_code(const std::string &file, const HlslCode &code, std::vector<HlslDiagnostic> *refusals)
{
    const Scopes scopes = scopes_of(code);
    if (check_declarations(file, code, scopes, refusals) && check_statements(file, code, refusals))
        check_overloads(file, code, scopes, refusals);
}

void check_source_text(const std::string &file, const HlslCode &code, std::vector<HlslDiagnostic> *refusals)
{
    if (!refusals->empty())
        return;
    // The branches the preprocessor leaves out hold nothing the platform's compiler reads.
    const std::vector<std::pair<size_t, size_t>> inactive = inactive_branches(code.text);
    if (inactive.empty())
        check_code(file, code, refusals);
    else
        check_code(file, active_code(code, inactive), refusals);
}

/* `given`, a copy of a file's text blanked of effect syntax, as glslang
   reads it: the index marks written in, then the text passes, on `tokens`,
   those of the blanked text. */
void plain_text_for_glslang(const IndexMarks &marks, const std::string &file, std::string *given,
                            std::vector<HlslToken> tokens, std::string *own_calls)
{
    TextTokens code(*given, std::move(tokens));
    apply_index_marks(marks, file, &code);
    plain_matrix_swizzle_assignments(&code);
    apply_source_rules(&code, own_calls);
    blank_lvalue_casts(&code);
    plain_declaration_text(&code);
    plain_spellings(&code);
}

/* Resolves #include for glslang: through the caller's ID3DXInclude when one
   is given, else from files relative to the including file. Keeps every text
   it handed out, blanked like the main file, for the messages' columns and
   the tree rewrites; glslang reads it as plain_matrix_swizzle_assignments() gives it. */
class Includer : public glslang::TShader::Includer {
public:
    Includer(ID3DXInclude *handler, SourceFiles *files, std::vector<SourceRead> *read,
             std::vector<HlslDiagnostic> *refusals, const IndexMarks &marks)
        : handler_(handler), files_(files), read_(read), refusals_(refusals), marks_(marks)
    {
    }

    IncludeResult *includeLocal(const char *header, const char *includer, size_t) override
    {
        return include(header, includer, D3DXINC_LOCAL);
    }
    IncludeResult *includeSystem(const char *header, const char *includer, size_t) override
    {
        return include(header, includer, D3DXINC_SYSTEM);
    }
    void releaseInclude(IncludeResult *result) override
    {
        if (result)
            delete static_cast<std::string *>(result->userData);
        delete result;
    }

private:
    IncludeResult *include(const char *header, const char *includer, D3DXINCLUDE_TYPE type)
    {
        std::string name = handler_ ? std::string(header) : resolve_include(header, includer ? includer : "");
        std::string text;
        std::string error;
        if (handler_) {
            LPCVOID data = nullptr;
            UINT bytes = 0;
            auto parent = handler_data_.find(includer ? includer : "");
            if (handler_->Open(type, header, parent == handler_data_.end() ? nullptr : parent->second, &data, &bytes) !=
                S_OK)
                return nullptr;
            text.assign(static_cast<const char *>(data), bytes);
            handler_data_[name] = data;
            opened_.push_back(data);
        } else {
            bool found = read_text_file(name, &text, &error);
            if (read_)
                read_->push_back({name, found, text});
            if (!found)
                return nullptr;
        }
        TextTokens author(text);
        check_source_text(name, author, refusals_);
        blank_effect_syntax(&author);
        (*files_)[name] = text;
        std::string *given = new std::string(text);
        plain_text_for_glslang(marks_, name, given, author.take_tokens(), nullptr);
        return new IncludeResult(name, given->data(), given->size(), given);
    }

public:
    ~Includer() override
    {
        for (LPCVOID data : opened_)
            handler_->Close(data);
    }

private:
    ID3DXInclude *handler_;
    SourceFiles *files_;
    std::vector<SourceRead> *read_;
    std::vector<HlslDiagnostic> *refusals_;
    const IndexMarks &marks_;
    std::map<std::string, LPCVOID> handler_data_;
    std::vector<LPCVOID> opened_;
};

const EShMessages kMessages = (EShMessages)(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgEnhanced | EShMsgSpvRules);

void initialize_glslang()
{
    static bool initialized = glslang::InitializeProcess();
    (void)initialized;
}

void set_hlsl_environment(glslang::TShader *shader, const std::string &entry)
{
    shader->setEntryPoint(entry.c_str());
    shader->setEnvInput(glslang::EShSourceHlsl, EShLangFragment, glslang::EShClientOpenGL, 100);
    shader->setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Keeps the semantics on the SPIR-V inputs, which are then named after them.
    shader->setEnvTargetHlslFunctionality1();
    // The $Global block's binding is kept clear of the sampler units.
    shader->setAutoMapBindings(true);
    shader->setShiftBinding(glslang::EResUbo, 16);
}

HlslCompileResult failure(const std::string &messages)
{
    HlslCompileResult result;
    result.messages = messages;
    return result;
}

std::string preamble(const HlslCompileRequest &request)
{
    std::string text = platform_rules_preamble();
    if (request.flags & D3DXSHADER_PACKMATRIX_ROWMAJOR)
        text += "#pragma pack_matrix(row_major)\n";
    for (const auto &define : request.defines)
        text += "#define " + define.first + " " + define.second + "\n";
    return text;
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

/* glslang's parse of the file as the text passes give it, with the marked
   indices in place; the preamble declares the marks' variable only when there
   are marks. */
bool parse_source(glslang::TShader *shader, const HlslCompileRequest &request, SourceFiles *files,
                  const std::vector<HlslToken> &tokens, const IndexMarks &marks, std::vector<SourceRead> *read,
                  std::vector<HlslDiagnostic> *refusals)
{
    const std::string &file = request.file;
    std::string given = (*files)[file];
    std::string own_calls;
    plain_text_for_glslang(marks, file, &given, tokens, &own_calls);
    const char *text = given.c_str();
    const int length = (int)given.size();
    const char *name = file.c_str();
    shader->setStringsWithLengthsAndNames(&text, &length, &name, 1);
    std::string pre = own_calls + preamble(request) + (marks.marks.empty() ? "" : kIndexMarkDeclaration);
    shader->setPreamble(pre.c_str());
    set_hlsl_environment(shader, request.entry);

    Includer includer(request.include, files, read, refusals, marks);
    return shader->parse(GetDefaultResources(), 100, false, kMessages, includer);
}

std::string parse_log(glslang::TShader &shader, const SourceFiles &files, const std::string &file)
{
    return spelling_hlsl_names(platform_rules_hlsl_names(convert_glslang_log(shader.getInfoLog(), files, file)));
}

/* The register and sampler map as comments after the #version line. */
void add_map_comments(std::string *glsl, const HlslRegisterMap &map)
{
    std::string comments;
    for (const std::string &line : map.lines)
        comments += "// " + line + "\n";
    size_t after_version = glsl->find('\n');
    glsl->insert(after_version == std::string::npos ? glsl->size() : after_version + 1, comments);
}

}  // namespace

HlslCompileResult compile_hlsl(const HlslCompileRequest &request, std::vector<SourceRead> *read)
{
    const std::string &file = request.file;
    if (request.profile != "ps_3_0")
        return failure(
            diagnostic_line(file, 1, 1, "error", "profile '" + request.profile + "' is not supported: only ps_3_0 is"));
    GeneratedNames names;  // the compile's, for every pass it runs
    SourceFiles files;
    std::string &source = files[file];
    std::string unreadable;
    bool found = read_text_file(file, &source, &unreadable);
    if (read)
        read->push_back({file, found, source});
    if (!found) {
        HlslCompileResult result = failure(diagnostic_line(file, 1, 1, "error", unreadable));
        result.unreadable = true;
        return result;
    }
    std::vector<HlslDiagnostic> refusals;
    TextTokens author(source);
    check_source_text(file, author, &refusals);
    if (!refusals.empty())
        return failure(diagnostic_lines(refusals, files, file));
    blank_effect_syntax(&author);
    const std::vector<HlslToken> tokens = author.take_tokens();  // of the blanked text, for every parse
    initialize_glslang();

    IndexMarks marks;
    glslang::TShader first(EShLangFragment);
    glslang::TShader *shader = &first;
    bool parsed = parse_source(shader, request, &files, tokens, marks, read, &refusals);
    if (!refusals.empty())
        return failure(diagnostic_lines(refusals, files, file));
    std::string log = parse_log(*shader, files, file);
    // Only a shader glslang refuses for a constant index out of range is
    // parsed again, with the index marked, as many times as it has such
    // indices; the first parse's messages stand when that does not succeed.
    std::unique_ptr<glslang::TShader> again;
    for (std::string last = parsed ? std::string() : log; !parsed && mark_out_of_range_index(last, files, &marks);) {
        again = std::make_unique<glslang::TShader>(EShLangFragment);
        std::vector<HlslDiagnostic> ignored;
        parsed = parse_source(again.get(), request, &files, tokens, marks, nullptr, &ignored);
        last = parse_log(*again, files, file);
        if (parsed) {
            shader = again.get();
            log = last;
        }
    }
    if (!parsed)
        return failure(log);

    attribute_static_initializer_calls(shader->getIntermediate());
    glslang::TProgram program;
    program.addShader(shader);
    if (!program.link(kMessages))
        return failure(log + convert_glslang_log(program.getInfoLog(), files, file));
    glslang::TIntermediate *tree = program.getIntermediate(EShLangFragment);
    // glslang only warns about a missing entry point, and mapIO then fails silently.
    if (tree->getNumEntryPoints() == 0)
        return failure(log + diagnostic_line(file, 1, 1, "error", "entry point '" + request.entry + "' not found"));

    HlslRegisterMap map;
    std::vector<HlslDiagnostic> errors;
    const RegisterSource register_source = {&files, file, (request.flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) != 0};
    if (!marks.marks.empty() && !settle_index_marks(tree, marks, &errors))
        return failure(log + diagnostic_lines(errors, files, file));
    if (!check_tree(tree, request.entry, &errors) || !apply_platform_rules(tree, files, &errors) ||
        !assign_hlsl_registers(tree, register_source, &map, &errors))
        return failure(log + diagnostic_lines(errors, files, file));
    if (!program.mapIO())
        return failure(log + convert_glslang_log(program.getInfoLog(), files, file) +
                       diagnostic_line(file, 1, 1, "error", "resources could not be mapped"));

    std::vector<unsigned int> spirv;
    spv::SpvBuildLogger spirv_log;
    glslang::SpvOptions options;
    // glslang's optimizer would add passes the GL driver repeats; the
    // legalisation HLSL needs runs on its own below.
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*tree, spirv, &spirv_log, &options);
    if (!spirv.empty() && !legalize_spirv(&spirv))
        spirv.clear();
    // Past this point a failure is the layer's, not the shader's: the message
    // names the entry point in main.fx and never quotes SPIR-V or GLSL.
    std::string entry_file = file;
    int entry_line = 1, entry_column = 1;
    locate_word(files, file, request.entry, &entry_file, &entry_line, &entry_column);
    const std::string untranslatable = "'" + request.entry +
                                       "' : this shader uses a construct the layer cannot translate to GLSL 330; "
                                       "it may compile on the platform";
    if (spirv.empty())
        return failure(log + diagnostic_line(entry_file, entry_line, entry_column, "error", untranslatable));

    HlslCompileResult result;
    std::string error;
    if (!spirv_to_glsl(spirv, map.constant_count, &result.code, &error))
        return failure(log + diagnostic_line(entry_file, entry_line, entry_column, "error", untranslatable));
    add_map_comments(&result.code.glsl, map);

    std::string check_log;
    if (!check_fragment_glsl(result.code.glsl, &check_log))
        return failure(log + diagnostic_line(entry_file, entry_line, entry_column, "error", untranslatable));

    result.ok = true;
    result.messages = log;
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
        shader.parse(GetDefaultResources(), 100, false, kMessages);
        std::string log;
        check_fragment_glsl("#version 330\nout vec4 color;\nvoid main() { color = vec4(0.0); }\n", &log);
        return true;
    }();
    (void)prepared;
}
