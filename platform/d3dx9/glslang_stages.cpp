/* glslang's parse, link, resource mapping and SPIR-V generation on the
   compile unit. */
#include "glslang_stages.h"

#include "pass_driver.h"
#include "rules/platform_preamble.h"
#include "source/hlsl_messages.h"
#include "source/hlsl_source.h"
#include "text/spelling_rules.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <map>
#include <memory>

const EShMessages kHlslMessages =
    (EShMessages)(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgEnhanced | EShMsgSpvRules);

namespace {

/* Resolves #include for glslang: through the caller's ID3DXInclude when one
   is given, else from files relative to the including file. Each file goes
   through the text passes (pass_driver.h); glslang reads the unit's copy. */
class Includer : public glslang::TShader::Includer {
public:
    Includer(CompileUnit *unit, std::vector<SourceRead> *read) : unit_(unit), read_(read) {}

    IncludeResult *includeLocal(const char *header, const char *includer, size_t depth) override
    {
        return too_deep(header, includer, depth) ? nullptr : include(header, includer, D3DXINC_LOCAL);
    }
    IncludeResult *includeSystem(const char *header, const char *includer, size_t depth) override
    {
        return too_deep(header, includer, depth) ? nullptr : include(header, includer, D3DXINC_SYSTEM);
    }
    void releaseInclude(IncludeResult *result) override
    {
        if (result)
            delete static_cast<std::string *>(result->userData);
        delete result;
    }

    ~Includer() override
    {
        for (LPCVOID data : opened_)
            unit_->request.include->Close(data);
    }

private:
    /* The platform's preprocessor nests includes 10 files deep, as the C
       preprocessor it follows: a file that includes itself, or a cycle
       no guard ends, is refused at the #include that goes deeper. */
    bool too_deep(const char *header, const char *includer, size_t depth)
    {
        const size_t kMostDepth = 10;
        if (depth <= kMostDepth)
            return false;
        const std::string from = includer ? includer : "";
        HlslDiagnostic error{from, 1, 1, "",
                             "#include nested deeper than " + std::to_string(kMostDepth) + " files: '" + from +
                                 "' includes '" + header + "'"};
        const std::string &text = unit_->files[from];
        SourceLines lines(text);
        for (size_t at = text.find("#include"); at != std::string::npos; at = text.find("#include", at + 1)) {
            size_t name = text.find(header, at);
            if (name != std::string::npos && name < text.find('\n', at)) {
                lines.position(at, &error.line, &error.column);
                break;
            }
        }
        if (unit_->diagnostics.empty())
            unit_->diagnostics.push_back(error);
        return true;
    }

    IncludeResult *include(const char *header, const char *includer, D3DXINCLUDE_TYPE type)
    {
        ID3DXInclude *handler = unit_->request.include;
        std::string name = handler ? std::string(header) : resolve_include(header, includer ? includer : "");
        std::string text;
        std::string error;
        if (handler) {
            LPCVOID data = nullptr;
            UINT bytes = 0;
            auto parent = handler_data_.find(includer ? includer : "");
            if (handler->Open(type, header, parent == handler_data_.end() ? nullptr : parent->second, &data, &bytes) !=
                S_OK)
                return nullptr;
            text.assign(static_cast<const char *>(data), bytes);
            normalize_source_text(&text);
            handler_data_[name] = data;
            opened_.push_back(data);
        } else {
            bool found = read_text_file(name, &text, &error);
            if (read_)
                read_->push_back({name, found, text});
            if (!found)
                return nullptr;
        }
        if (!unit_->tokens.count(name))
            unit_->files[name] = text;
        // A file may include itself: each include reads a copy of its own.
        std::string *given = new std::string;
        text_for_glslang(*unit_, name, given);
        return new IncludeResult(name, given->data(), given->size(), given);
    }

    CompileUnit *unit_;
    std::vector<SourceRead> *read_;
    std::map<std::string, LPCVOID> handler_data_;
    std::vector<LPCVOID> opened_;
};

}  // namespace

bool flags_pack_row_major(DWORD flags)
{
    return (flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) && !(flags & D3DXSHADER_PACKMATRIX_COLUMNMAJOR);
}

namespace {

std::string preamble(const CompileUnit &unit)
{
    std::string text = unit.own_preamble + platform_preamble();
    if (flags_pack_row_major(unit.request.flags))
        text += "#pragma pack_matrix(row_major)\n";
    for (const auto &define : unit.request.defines)
        text += "#define " + define.first + " " + define.second + "\n";
    if (!unit.marks.marks.empty())
        text += kIndexMarkDeclaration;
    return text;
}

/* One parse of main.fx as the text passes give it, with the marked indices
   in place; the preamble declares the marks' variable only when there are
   marks. */
bool parse_once(CompileUnit &unit, glslang::TShader *shader, std::vector<SourceRead> *read)
{
    const std::string &file = unit.request.file;
    unit.own_preamble.clear();
    unit.warnings.clear();
    if (!text_for_glslang(unit, file, &unit.given))
        return false;
    const char *text = unit.given.c_str();
    const int length = (int)unit.given.size();
    const char *name = file.c_str();
    shader->setStringsWithLengthsAndNames(&text, &length, &name, 1);
    std::string pre = preamble(unit);
    shader->setPreamble(pre.c_str());
    set_hlsl_environment(shader, unit.request.entry);

    Includer includer(&unit, read);
    return shader->parse(GetDefaultResources(), 100, false, kHlslMessages, includer);
}

std::string parse_log(glslang::TShader &shader, const CompileUnit &unit)
{
    return unit.warnings + spelling_hlsl_names(platform_preamble_hlsl_names(
                               convert_glslang_log(shader.getInfoLog(), unit.files, unit.request.file)));
}

}  // namespace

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

bool parse_hlsl(CompileUnit &unit, FileText *)
{
    initialize_glslang();
    unit.shader = std::make_unique<glslang::TShader>(EShLangFragment);
    bool parsed = parse_once(unit, unit.shader.get(), unit.read);
    if (!unit.diagnostics.empty())
        return false;
    unit.log = parse_log(*unit.shader, unit);
    for (std::string last = parsed ? std::string() : unit.log;
         !parsed && mark_out_of_range_index(last, unit.files, &unit.marks);) {
        unit.again = std::make_unique<glslang::TShader>(EShLangFragment);
        parsed = parse_once(unit, unit.again.get(), nullptr);
        last = parse_log(*unit.again, unit);
        if (parsed) {
            std::swap(unit.shader, unit.again);
            unit.log = last;
        }
    }
    return parsed;
}

bool link_hlsl(CompileUnit &unit, FileText *)
{
    unit.program = std::make_unique<glslang::TProgram>();
    unit.program->addShader(unit.shader.get());
    if (!unit.program->link(kHlslMessages)) {
        unit.log += convert_glslang_log(unit.program->getInfoLog(), unit.files, unit.request.file);
        return false;
    }
    unit.tree = unit.program->getIntermediate(EShLangFragment);
    return true;
}

bool map_hlsl_io(CompileUnit &unit, FileText *)
{
    if (unit.program->mapIO())
        return true;
    unit.log += convert_glslang_log(unit.program->getInfoLog(), unit.files, unit.request.file);
    unit.diagnostics.push_back({unit.request.file, 1, 1, "", "resources could not be mapped"});
    return false;
}

bool generate_spirv(CompileUnit &unit, FileText *)
{
    spv::SpvBuildLogger spirv_log;
    glslang::SpvOptions options;
    // glslang's optimizer would add passes the GL driver repeats; the
    // legalisation HLSL needs is a pass of its own.
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*unit.tree, unit.spirv, &spirv_log, &options);
    return true;
}
