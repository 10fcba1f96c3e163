/* SPIR-V to GLSL 330 core with SPIRV-Cross's C API: the globals flattened
   into the c-register array, inputs named and outputs placed by semantic,
   and VPOS and VFACE as their values. */
#include "glsl/spirv_glsl.h"

#include "glsl/semantic_io.h"
#include "semantics.h"

#include <algorithm>
#include <spirv_cross/spirv_cross_c.h>

const char *const kConstantArrayName = "layer_c";

namespace {

/* The declaration of the input `name` (with its size, for an array),
   replaced: VPOS and VFACE become macros on their values, an array its
   elements. */
void replace_declaration(std::string *glsl, const std::string &name, const std::string &replacement)
{
    std::string tail = " " + name + ";";
    size_t start = 0;
    while (start < glsl->size()) {
        size_t end = glsl->find('\n', start);
        if (end == std::string::npos)
            end = glsl->size();
        std::string line = glsl->substr(start, end - start);
        if (line.compare(0, 3, "in ") == 0 && line.size() > tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
            glsl->replace(start, end - start, replacement);
            return;
        }
        start = end + 1;
    }
}

/* SPIRV-Cross sizes the flattened array by the whole block, unused globals
   included; the shader reads only the first `count` registers. */
void resize_constant_array(std::string *glsl, int count)
{
    std::string head = std::string("uniform vec4 ") + kConstantArrayName + "[";
    size_t start = glsl->find(head);
    if (start == std::string::npos)
        return;
    size_t end = glsl->find('\n', start);
    std::string line = count > 0 ? head + std::to_string(count) + "];" : std::string();
    glsl->replace(start, end - start, line);
}

struct Context {
    spvc_context context = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources resources = nullptr;
    ~Context()
    {
        if (context)
            spvc_context_destroy(context);
    }
};

/* SPIRV-Cross's GLSL 330 compiler of the module, with its resources; false
   with `error` set when it refuses the module. */
bool create_compiler(const std::vector<uint32_t> &words, Context *ctx, std::string *error)
{
    if (spvc_context_create(&ctx->context) != SPVC_SUCCESS) {
        *error = "SPIRV-Cross: no context";
        return false;
    }
    spvc_parsed_ir ir = nullptr;
    spvc_compiler_options options = nullptr;
    bool ok = spvc_context_parse_spirv(ctx->context, words.data(), words.size(), &ir) == SPVC_SUCCESS &&
              spvc_context_create_compiler(ctx->context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                           &ctx->compiler) == SPVC_SUCCESS &&
              spvc_compiler_create_compiler_options(ctx->compiler, &options) == SPVC_SUCCESS;
    if (ok) {
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
        // No layout(binding): the device sets each sampler's unit with glUniform1i.
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
        ok = spvc_compiler_install_compiler_options(ctx->compiler, options) == SPVC_SUCCESS &&
             spvc_compiler_create_shader_resources(ctx->compiler, &ctx->resources) == SPVC_SUCCESS;
    }
    if (!ok)
        *error = spvc_context_get_last_error_string(ctx->context);
    return ok;
}

const spvc_reflected_resource *resource_list(const Context &ctx, spvc_resource_type type, size_t *count)
{
    const spvc_reflected_resource *list = nullptr;
    spvc_resources_get_resource_list_for_type(ctx.resources, type, &list, count);
    return list;
}

/* The globals' block flattened into the c-register array. */
bool flatten_constants(const Context &ctx, int constant_count, ShaderCode *code, std::string *error)
{
    size_t count = 0;
    const spvc_reflected_resource *list = resource_list(ctx, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &count);
    for (size_t i = 0; i < count && constant_count > 0; i++) {
        spvc_compiler_set_name(ctx.compiler, list[i].id, kConstantArrayName);
        spvc_compiler_set_name(ctx.compiler, list[i].base_type_id, kConstantArrayName);
        if (spvc_compiler_flatten_buffer_block(ctx.compiler, list[i].id) != SPVC_SUCCESS) {
            *error = spvc_context_get_last_error_string(ctx.context);
            return false;
        }
        code->constants = kConstantArrayName;
        code->constant_count = constant_count;
    }
    return true;
}

std::string semantic_of(const Context &ctx, spvc_variable_id id)
{
    return normal_semantic(spvc_compiler_get_decoration_string(ctx.compiler, id, SpvDecorationHlslSemanticGOOGLE));
}

/* The semantic and the digits that end it: "TEXCOORD3" is TEXCOORD, 3. */
void split_semantic(const std::string &semantic, std::string *base, int *index)
{
    size_t digits = semantic.find_last_not_of("0123456789") + 1;
    *base = semantic.substr(0, digits);
    *index = digits < semantic.size() ? atoi(semantic.c_str() + digits) : -1;
}

/* Rule: an array input takes consecutive input registers, its elements the
   semantic's index and those after it (`float4 t[2] : TEXCOORD0` is
   TEXCOORD0 and TEXCOORD1). Each element is an input of its own, as the
   vertex stage feeds them; the array is a macro on them. */
void split_array_input(const std::string &semantic, const std::string &name, unsigned components, unsigned length,
                       ShaderCode *code, std::vector<std::pair<std::string, std::string>> *arrays)
{
    std::string base;
    int first = 0;
    split_semantic(semantic, &base, &first);
    std::string type = components > 1 ? "vec" + std::to_string(components) : "float";
    std::string declarations, elements;
    for (unsigned k = 0; k < length; k++) {
        ShaderInput input;
        input.semantic = base + std::to_string(first + (int)k);
        input.name = "in_" + input.semantic;
        input.components = (int)components;
        code->inputs.push_back(input);
        declarations += "in " + type + " " + input.name + ";\n";
        elements += (k ? ", " : "") + input.name;
    }
    const std::string size = "[" + std::to_string(length) + "]";
    arrays->push_back({name + size, declarations + "#define " + name + " " + type + size + "(" + elements + ")"});
}

/* Inputs named by semantic; VPOS and VFACE, which the compiler maps itself,
   go to `special` with their values, array inputs to `arrays` with their
   elements' declarations. */
void name_inputs(const Context &ctx, ShaderCode *code, std::vector<std::pair<std::string, std::string>> *special,
                 std::vector<std::pair<std::string, std::string>> *arrays)
{
    size_t count = 0;
    const spvc_reflected_resource *list = resource_list(ctx, SPVC_RESOURCE_TYPE_STAGE_INPUT, &count);
    for (size_t i = 0; i < count; i++) {
        std::string semantic = semantic_of(ctx, list[i].id);
        std::string name = "in_" + semantic;
        spvc_type type = spvc_compiler_get_type_handle(ctx.compiler, list[i].type_id);
        unsigned components = spvc_type_get_vector_size(type);
        std::string base;
        int index = 0;
        split_semantic(semantic, &base, &index);
        if (spvc_type_get_num_array_dimensions(type) == 1 && index >= 0 &&
            spvc_type_array_dimension_is_literal(type, 0)) {
            name += "_array";
            spvc_compiler_set_name(ctx.compiler, list[i].id, name.c_str());
            split_array_input(semantic, name, components, spvc_type_get_array_dimension(type, 0), code, arrays);
            continue;
        }
        spvc_compiler_set_name(ctx.compiler, list[i].id, name.c_str());
        std::string value = platform_input_value(semantic, components);
        if (!value.empty()) {
            special->push_back({name, value});
            continue;
        }
        ShaderInput input;
        input.semantic = semantic;
        input.name = name;
        input.components = (int)components;
        code->inputs.push_back(input);
    }
}

/* Outputs by semantic, not by declaration order. */
void place_outputs(const Context &ctx)
{
    size_t count = 0;
    const spvc_reflected_resource *list = resource_list(ctx, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &count);
    for (size_t i = 0; i < count; i++) {
        int location = platform_output_location(semantic_of(ctx, list[i].id));
        if (location >= 0)
            spvc_compiler_set_decoration(ctx.compiler, list[i].id, SpvDecorationLocation, (unsigned)location);
    }
}

/* The samplers with their units and types; their names come after the compile. */
std::vector<spvc_variable_id> list_samplers(const Context &ctx, ShaderCode *code)
{
    std::vector<spvc_variable_id> ids;
    size_t count = 0;
    const spvc_reflected_resource *list = resource_list(ctx, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &count);
    for (size_t i = 0; i < count; i++) {
        ShaderSampler sampler;
        sampler.unit = (int)spvc_compiler_get_decoration(ctx.compiler, list[i].id, SpvDecorationBinding);
        SpvDim dim = spvc_type_get_image_dimension(spvc_compiler_get_type_handle(ctx.compiler, list[i].type_id));
        sampler.type = dim == SpvDim3D ? "3D" : dim == SpvDimCube ? "CUBE" : "2D";
        code->samplers.push_back(sampler);
        ids.push_back(list[i].id);
    }
    return ids;
}

}  // namespace

bool spirv_to_glsl(const std::vector<uint32_t> &words, int constant_count, int constant_extent, ShaderCode *code,
                   std::string *error)
{
    Context ctx;
    *code = ShaderCode();
    if (!create_compiler(words, &ctx, error) || !flatten_constants(ctx, constant_count, code, error))
        return false;
    std::vector<std::pair<std::string, std::string>> special;  // VPOS, VFACE: name, value
    std::vector<std::pair<std::string, std::string>> arrays;   // array inputs: declarator, their elements
    name_inputs(ctx, code, &special, &arrays);
    place_outputs(ctx);
    std::vector<spvc_variable_id> sampler_ids = list_samplers(ctx, code);

    const char *source = nullptr;
    if (spvc_compiler_compile(ctx.compiler, &source) != SPVC_SUCCESS) {
        *error = spvc_context_get_last_error_string(ctx.context);
        return false;
    }
    // Names are final only after compiling: SPIRV-Cross renames GLSL keywords.
    for (size_t i = 0; i < sampler_ids.size(); i++)
        code->samplers[i].name = spvc_compiler_get_name(ctx.compiler, sampler_ids[i]);

    code->glsl = source;
    resize_constant_array(&code->glsl, code->constant_count > 0 ? std::max(code->constant_count, constant_extent) : 0);
    for (const auto &input : special)
        replace_declaration(&code->glsl, input.first, "#define " + input.first + " " + input.second);
    for (const auto &input : arrays)
        replace_declaration(&code->glsl, input.first, input.second);
    return true;
}
