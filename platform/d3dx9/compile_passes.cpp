/* Every pass of a compile, in the order it runs, with what it must follow
   and why. The text passes run on each file glslang reads, main.fx before
   its parse and each included file as the parse reaches its #include; the
   others run once, on the unit. The adapters below give each pass's
   function the one signature the driver calls. */
#include "compile_passes.h"

#include "compile_unit.h"

#include "checks/declaration_checks.h"
#include "checks/file_end_checks.h"
#include "checks/overload_checks.h"
#include "checks/shape_checks.h"
#include "checks/state_blocks.h"
#include "checks/statement_checks.h"
#include "glsl/glsl_check.h"
#include "glsl/spirv_fixups.h"
#include "glsl/spirv_glsl.h"
#include "glsl/spirv_legalize.h"
#include "glslang_stages.h"
#include "registers/constant_indexing.h"
#include "registers/constant_registers.h"
#include "registers/sampler_units.h"
#include "rules/arithmetic_rules.h"
#include "rules/instruction_slots.h"
#include "rules/int_rules.h"
#include "rules/loop_rules.h"
#include "rules/matrix_rules.h"
#include "rules/platform_preamble.h"
#include "rules/position_inputs.h"
#include "rules/texture_objects.h"
#include "rules/trig_rules.h"
#include "source/hlsl_source.h"
#include "text/aggregate_text.h"
#include "text/declaration_spellings.h"
#include "text/declaration_values.h"
#include "calls/half_overloads.h"
#include "text/integer_folding.h"
#include "text/lvalue_casts.h"
#include "text/macro_redefinitions.h"
#include "calls/matrix_overloads.h"
#include "calls/one_dimension_matrices.h"
#include "calls/source_rules.h"
#include "text/object_variables.h"
#include "text/spelling_rules.h"
#include "tree/dead_indices.h"
#include "tree/static_initializer_calls.h"
#include "tree/tree_checks.h"

#include <map>

namespace {

/* A text pass that rewrites the file in place. */
template <void (*rewrite)(TextTokens *)>
bool text(CompileUnit &, FileText *file)
{
    // The rewrite returns nothing, so a pass made this way cannot stop the compile; its whole
    // effect is the changed token text that later passes on the same file read. The function is a
    // template argument and not a parameter, so each instantiation, such as
    // text<blank_effect_syntax>, is a function of its own whose address fits PassFunction in the
    // table.
    rewrite(&file->code);
    return true;
}

/* A text pass that makes up names. */
template <void (*rewrite)(TextTokens *, GeneratedNames *)>
bool text_naming(CompileUnit &unit, FileText *file)
{
    // One GeneratedNames serves the whole unit: the text passes, the tree rules and the sampler
    // pass are all handed the same object. A separate one per file or pass could not know which
    // names the others had taken.
    rewrite(&file->code, &unit.names);
    return true;
}

/* A text pass that makes up names and adds macros to the preamble. */
template <void (*rewrite)(TextTokens *, std::string *, GeneratedNames *)>
bool text_and_preamble(CompileUnit &unit, FileText *file)
{
    // Every row that uses this adapter has MainFile scope. The preamble is read before main.fx, so
    // a macro added here is defined ahead of the first call that needs it; an included file is
    // only reached during the parse, when the preamble has already been read.
    rewrite(&file->code, &unit.own_preamble, &unit.names);
    return true;
}

// Unlike the void rewrites above, this one can refuse: the bool goes back to the driver and the
// reason into the diagnostics, with the file's name to say where. integer_constants below works
// the same way.
bool aggregates(CompileUnit &unit, FileText *file)
{
    return lay_out_aggregates(&file->code, &unit.names, file->name, &unit.diagnostics);
}
bool integer_constants(CompileUnit &unit, FileText *file)
{
    return fold_integer_constants(&file->code, file->name, &unit.diagnostics);
}
// The one text check that takes both texts: file->code with everything in it, and active() without
// the branches the preprocessor leaves out. The checks after it read active() alone.
bool file_end(CompileUnit &unit, FileText *file)
{
    return check_file_end(file->name, file->code, file->active(), &unit.diagnostics);
}
bool parser_shapes(CompileUnit &unit, FileText *file)
{
    return check_parser_shapes(file->name, unit.request.entry, file->active(), &unit.diagnostics);
}
bool nested_arrays(CompileUnit &unit, FileText *file)
{
    flatten_nested_arrays(&file->code, &unit.names, file->main);
    return true;
}
bool declarations(CompileUnit &unit, FileText *file)
{
    // The scopes are held per token of the active code, so both must come from the same FileText.
    // Scopes made from another text would mark the wrong tokens as body or parameter.
    return check_declarations(file->name, file->active(), file->scopes(), &unit.diagnostics);
}
bool state_blocks(CompileUnit &unit, FileText *file)
{
    return check_state_blocks(file->name, file->main, file->active(), file->scopes(), &unit.diagnostics);
}
bool statements(CompileUnit &unit, FileText *file)
{
    return check_statements(file->name, file->active(), &unit.diagnostics);
}
bool overloads(CompileUnit &unit, FileText *file)
{
    return check_overloads(file->name, file->active(), file->scopes(), &unit.diagnostics);
}
bool shapes(CompileUnit &unit, FileText *file)
{
    return check_shapes(file->name, file->active(), file->scopes(), unit.request.entry, &unit.diagnostics);
}
bool macro_redefinitions(CompileUnit &unit, FileText *file)
{
    // The braces bundle what the pass needs to look beyond this file's own text: the unit's files
    // and the defines of the request. What it reports goes into unit.warnings and not into the
    // diagnostics, and the adapter returns true, so a redefined macro does not stop the compile.
    undefine_redefined_macros({file->name, file->main, &unit.files, unit.request.defines}, &file->code, &unit.warnings);
    return true;
}
bool index_marks(CompileUnit &unit, FileText *file)
{
    // The marks belong to the unit and not to one file, so the file's name goes along to tell
    // which of them lie in this text.
    apply_index_marks(unit.marks, file->name, &file->code);
    return true;
}

bool initializer_calls(CompileUnit &unit, FileText *)
{
    // This runs before the link, so it changes the parsed shader's own intermediate. unit.tree is
    // the linked tree and is not there yet; using it here would hand the pass a null pointer.
    attribute_static_initializer_calls(unit.shader->getIntermediate());
    return true;
}
bool entry_point(CompileUnit &unit, FileText *)
{
    // glslang only warns about a missing entry point, and mapIO then fails silently.
    if (unit.tree->getNumEntryPoints() == 0)
        unit.diagnostics.push_back({unit.request.file, 1, 1, "", "entry point '" + unit.request.entry + "' not found"});
    // The answer is read off the shared list and not off the test above alone, so an error that an
    // earlier pass left there stops the compile here as well.
    return unit.diagnostics.empty();
}
bool marked_indices(CompileUnit &unit, FileText *)
{
    // With no marks the left side is already true and the tree is not walked. Only a compile that
    // marked an index can be refused here.
    return unit.marks.marks.empty() || settle_index_marks(unit.tree, unit.marks, &unit.diagnostics);
}
bool recursion(CompileUnit &unit, FileText *)
{
    // The same unlinked intermediate that initializer_calls has just corrected. A recursive
    // function that the entry point does not call is still in this graph, while the linked tree
    // would no longer show it.
    return check_recursion(unit.shader->getIntermediate(), &unit.diagnostics);
}
bool tree(CompileUnit &unit, FileText *) { return check_tree(unit.tree, unit.request.entry, &unit.diagnostics); }
bool instruction_slots(CompileUnit &unit, FileText *)
{
    return check_instruction_slots(unit.tree, unit.files, unit.request.entry, &unit.diagnostics);
}

/* The tree rewrites add their errors and the next one runs: the driver
   stops only at the first pass of another kind. */
bool position_inputs(CompileUnit &unit, FileText *)
{
    position_inputs_as_vpos(unit.tree);
    return true;
}
template <void (*rule)(glslang::TIntermediate *, std::vector<HlslDiagnostic> *, GeneratedNames *)>
bool tree_rule(CompileUnit &unit, FileText *)
{
    // The returned true says nothing about errors: a rule that refuses shows it only in the
    // diagnostics. Since the next rule then runs on the same tree, a rule must leave a tree that
    // can still be walked even when it has reported an error.
    rule(unit.tree, &unit.diagnostics, &unit.names);
    return true;
}
template <void (*rule)(glslang::TIntermediate *, const SourceFiles &, std::vector<HlslDiagnostic> *, GeneratedNames *)>
bool tree_rule_on_text(CompileUnit &unit, FileText *)
{
    // unit.files holds the text every parse starts from, not the rewritten copy glslang read. A
    // rule can therefore still find the author's spelling there, such as a `float1` that
    // one_component_types_as_scalars turned into `float` for the parse.
    rule(unit.tree, unit.files, &unit.diagnostics, &unit.names);
    return true;
}

bool register_uses(CompileUnit &unit, FileText *)
{
    // Fills unit.uses, which the next three passes are handed by pointer. A tree rewrite placed
    // after this row would leave the uses describing a tree that no longer exists, and registers
    // would be given out from them.
    collect_register_uses(unit.tree, &unit.uses);
    return true;
}
bool constants(CompileUnit &unit, FileText *)
{
    // A bundle for this one call: it points at unit.files and does not own them, so it must not
    // outlive the unit. Of the request's flags it carries only the answer on row-major packing.
    const RegisterSource source = {&unit.files, unit.request.file, flags_pack_row_major(unit.request.flags)};
    assign_constants(unit.tree, source, &unit.uses, &unit.map, &unit.diagnostics);
    // One error in the list is enough to stop, whoever added it. samplers and input_semantics end
    // the same way, so a map that was left partly filled by a refusal does not reach map_io or the
    // GLSL.
    return unit.diagnostics.empty();
}
bool samplers(CompileUnit &unit, FileText *)
{
    // The samplers go into the same unit.map the constants were written to. Later glsl reads the
    // map's constant count and extent, and map_comments prints its lines.
    assign_samplers(unit.tree, &unit.uses, &unit.map, &unit.diagnostics, &unit.names);
    return unit.diagnostics.empty();
}
bool input_semantics(CompileUnit &unit, FileText *)
{
    check_input_semantics(unit.tree, &unit.uses, &unit.diagnostics);
    return unit.diagnostics.empty();
}

/* Past the tree a failure is the layer's, not the shader's: the message names
   the entry point in main.fx and never quotes SPIR-V or GLSL. */
bool untranslatable(CompileUnit &unit)
{
    unit.diagnostics.push_back({"", 0, 0, unit.request.entry,
                                "'" + unit.request.entry +
                                    "' : this shader uses a construct the layer cannot translate to GLSL 330; "
                                    "it may compile on the platform"});
    // The constant false lets a pass end in `step || untranslatable(unit)`. The right side runs
    // only when the step failed, so success adds no diagnostic, and failure is both recorded and
    // returned in one expression.
    return false;
}
bool legalized(CompileUnit &unit, FileText *)
{
    // The empty test comes first, so legalize_spirv is not called without a module. An empty
    // module and a failed legalization give the same diagnostic.
    return (!unit.spirv.empty() && legalize_spirv(&unit.spirv)) || untranslatable(unit);
}
template <void (*fixup)(std::vector<uint32_t> *)>
bool spirv_fixup(CompileUnit &unit, FileText *)
{
    // The fix-ups change the module's words in place and have no way to refuse. For example,
    // truncate_float_remainders turns the five-word instruction head 0x0005008D (OpFMod, 141) into
    // 0x0005008C (OpFRem, 140): the word count in the upper half stays, so the instructions after
    // it do not move. zero_initialize_statics does make the module longer, and swaps the new words
    // in only once it has walked all of them.
    fixup(&unit.spirv);
    return true;
}
bool glsl(CompileUnit &unit, FileText *)
{
    // The converter's own message ends with this function: it is taken because the call wants
    // somewhere to write it, and the diagnostic that untranslatable adds does not quote it.
    std::string error;
    return spirv_to_glsl(unit.spirv, unit.map.constant_count, unit.map.constant_extent, &unit.code, &error) ||
           untranslatable(unit);
}
/* The register and sampler map as comments after the #version line. */
bool map_comments(CompileUnit &unit, FileText *)
{
    std::string comments;
    // Each line gets its own comment marks and its own line end. Without the line end, the next
    // map line or the first GLSL line after the block would become part of the comment.
    for (const std::string &line : unit.map.lines)
        comments += "// " + line + "\n";
    // The first line end is taken as the end of the #version line, so this relies on the generated
    // GLSL starting with that line.
    size_t after_version = unit.code.glsl.find('\n');
    // With "#version 330\n" at the start, the line end is at offset 12 and the comments go in at
    // 13, the first character of the second line. Text without a line end has npos here, and npos
    // + 1 would wrap to 0, so that case is split off and the comments go at the end. An empty map
    // inserts nothing.
    unit.code.glsl.insert(after_version == std::string::npos ? unit.code.glsl.size() : after_version + 1, comments);
    return true;
}
bool glsl_check(CompileUnit &unit, FileText *)
{
    // As in glsl, the log is dropped on failure, since it would quote generated code the shader's
    // author never wrote.
    std::string log;
    return check_fragment_glsl(unit.code.glsl, &log) || untranslatable(unit);
}

// One-word names for the table's rows. A new kind needs a name here only when a row uses it, but
// its place in PassKind matters at once, because pass_order_error compares text kinds by their
// enum values.
const PassKind kTextCheck = PassKind::TextCheck, kTextBlank = PassKind::TextBlank, kTextRewrite = PassKind::TextRewrite,
               kGlslang = PassKind::Glslang, kTreeCheck = PassKind::TreeCheck, kTreeRewrite = PassKind::TreeRewrite,
               kRegisters = PassKind::Registers, kSpirv = PassKind::Spirv, kGlsl = PassKind::Glsl;
const PassScope kEvery = PassScope::EveryFile, kMain = PassScope::MainFile;

// clang-format off
const std::vector<CompilePass> kPasses = {
    // name, kind, scope, function, {the passes it follows, and what it needs of each}
    {"check_file_end", kTextCheck, kEvery, file_end, {}},
    {"check_parser_shapes", kTextCheck, kEvery, parser_shapes,
     {{"check_file_end", "a half-written file is refused where it stops, before any shape inside it"}}},
    {"check_declarations", kTextCheck, kEvery, declarations,
     {{"check_parser_shapes", "the checks read whole constructs: a file that stops inside one is refused first"}}},
    {"check_statements", kTextCheck, kEvery, statements,
     {{"check_declarations", "a file's first refusal is the one given: its declarations' come before its statements'"}}},
    {"check_overloads", kTextCheck, kEvery, overloads,
     {{"check_statements", "a file's first refusal is the one given: its statements' come before its overloads'"}}},
    {"check_shapes", kTextCheck, kEvery, shapes,
     {{"check_overloads", "a file's first refusal is the one given: its overloads' come before its shapes'"}}},
    {"check_state_blocks", kTextCheck, kEvery, state_blocks,
     {{"check_shapes", "a file's first refusal is the one given: its declarations', statements' and shapes' come before its state blocks'"}}},
    {"blank_uncalled_overload_twins", kTextBlank, kEvery, text<blank_uncalled_overload_twins>,
     {{"check_overloads", "it blanks what the check refuses to call"}}},
    {"blank_effect_syntax", kTextBlank, kEvery, text<blank_effect_syntax>,
     {{"check_declarations", "it blanks what the checks refuse as written: static samplers, sampler_state blocks that declare nothing"}}},

    {"apply_index_marks", kTextRewrite, kEvery, index_marks, {}},
    {"resolve_overloaded_calls", kTextRewrite, kEvery, text<resolve_overloaded_calls>,
     {{"apply_index_marks", "a mark is written at offsets of the text, which the lines it inserts move"}}},
    {"blank_matrix_swizzle_compound_operators", kTextRewrite, kEvery, text<blank_matrix_swizzle_compound_operators>, {}},
    {"blank_bare_stage_attributes", kTextRewrite, kEvery, text<blank_bare_stage_attributes>, {}},
    {"one_component_mul_calls", kTextRewrite, kEvery, text<one_component_mul_calls>, {}},
    {"half_overload_calls", kTextRewrite, kMain, text_naming<half_overload_calls>, {}},
    {"literal_calls_of_own_functions", kTextRewrite, kMain, text_and_preamble<literal_calls_of_own_functions>, {}},
    {"matrix_intrinsic_calls", kTextRewrite, kMain, text_and_preamble<matrix_intrinsic_calls>, {}},
    {"one_dimension_mul_calls", kTextRewrite, kMain, text_and_preamble<one_dimension_mul_calls>,
     {{"one_component_mul_calls", "a float1 against an operand the text does not type is that rule's"}}},
    {"one_dimension_matrix_operands", kTextRewrite, kMain, text_and_preamble<one_dimension_matrix_operands>, {}},
    {"one_dimension_transposes", kTextRewrite, kMain, text_and_preamble<one_dimension_transposes>, {}},
    {"scalar_vector_intrinsic_calls", kTextRewrite, kMain, text_and_preamble<scalar_vector_intrinsic_calls>,
     {{"check_shapes", "a noise() call it stubs out is one the entry point does not reach"}}},
    {"undefine_glslang_macros", kTextRewrite, kMain, text_and_preamble<undefine_glslang_macros>, {}},
    {"blank_lvalue_casts", kTextRewrite, kEvery, text<blank_lvalue_casts>, {}},
    {"unconst_uniforms", kTextRewrite, kEvery, text<unconst_uniforms>, {}},
    {"flatten_initializers", kTextRewrite, kEvery, text<flatten_initializers>, {}},
    {"resolve_object_variables", kTextRewrite, kEvery, text_naming<resolve_object_variables>,
     {{"apply_index_marks", "a mark is written at offsets of the text, which the lines it inserts move"}}},
    {"flatten_nested_arrays", kTextRewrite, kEvery, nested_arrays,
     {{"apply_index_marks", "a mark is written at offsets of the text, which the lines it inserts move"}}},
    {"lay_out_aggregates", kTextRewrite, kEvery, aggregates,
     {{"apply_index_marks", "a mark is written at offsets of the text, which the lines it inserts move"},
      {"flatten_nested_arrays", "a brace list fills the flat array its declaration becomes"}}},
    {"rename_typedefs_of_type_names", kTextRewrite, kEvery, text_naming<rename_typedefs_of_type_names>, {}},
    {"one_row_matrices_as_vectors", kTextRewrite, kEvery, text<one_row_matrices_as_vectors>,
     {{"rename_typedefs_of_type_names", "a typedef named like a 1xN type must have its own name first, or it is read as the type"},
      {"matrix_intrinsic_calls", "the rules on 1xN and Nx1 matrices read the author's type words, which this makes vectors"},
      {"one_dimension_mul_calls", "the same"},
      {"one_dimension_matrix_operands", "the same"},
      {"one_dimension_transposes", "the same"}}},
    {"one_component_types_as_scalars", kTextRewrite, kEvery, text<one_component_types_as_scalars>,
     {{"rename_typedefs_of_type_names", "a typedef named like a one-component type must have its own name first, or it is read as the type"},
      {"one_component_mul_calls", "the mul() rule finds its one-component vectors by their declarations (`float1 v`), which this spells `float v`"}}},
    {"fold_register_offsets", kTextRewrite, kEvery, text<fold_register_offsets>, {}},
    {"fold_integer_constants", kTextRewrite, kEvery, integer_constants, {}},
    {"blank_declaration_state_blocks", kTextRewrite, kEvery, text<blank_declaration_state_blocks>, {}},
    {"respell_words", kTextRewrite, kEvery, text<respell_words>, {}},
    {"inherit_struct_members", kTextRewrite, kEvery, text_naming<inherit_struct_members>,
     {{"apply_index_marks", "a mark is written at offsets of the text, which the lines it inserts move"},
      {"rename_typedefs_of_type_names", "it copies a base's members into a macro, a directive no text pass reads: they are copied as the spellings leave them"},
      {"one_row_matrices_as_vectors", "the same"},
      {"one_component_types_as_scalars", "the same"},
      {"respell_words", "the same"}}},

    {"undefine_redefined_macros", kTextRewrite, kEvery, macro_redefinitions,
     {{"apply_index_marks", "a mark is written at offsets of the text, which the lines it inserts move"}}},

    {"parse", kGlslang, kEvery, parse_hlsl,
     {{"inherit_struct_members", "glslang reads each file as the text passes leave it"},
      {"undefine_redefined_macros", "the same"}}},
    {"attribute_static_initializer_calls", kTreeRewrite, kEvery, initializer_calls,
     {{"parse", "glslang files a static initializer's calls under the function it parsed last"}}},
    {"check_recursion", kTreeCheck, kEvery, recursion,
     {{"attribute_static_initializer_calls", "a static initializer's calls are the entry point's"}}},
    {"link", kGlslang, kEvery, link_hlsl,
     {{"attribute_static_initializer_calls", "the link checks the call graph for recursion and drops what the entry point does not call"},
      {"check_recursion", "the same: the calls the entry point does not reach are out of the graph"}}},
    {"check_entry_point", kTreeCheck, kEvery, entry_point, {{"link", "the link finds the entry point"}}},
    {"settle_index_marks", kTreeCheck, kEvery, marked_indices,
     {{"check_entry_point", "it walks the linked tree from the entry point"}}},
    {"check_tree", kTreeCheck, kEvery, tree,
     {{"settle_index_marks", "a marked index in code that runs is refused first, with glslang's message"}}},
    {"check_instruction_slots", kTreeCheck, kEvery, instruction_slots,
     {{"check_tree", "the code it counts is the code the refusals let through, as glslang parsed it, before the loop rules add their counters"}}},
    {"position_inputs_as_vpos", kTreeRewrite, kEvery, position_inputs,
     {{"check_tree", "the refusals read glslang's tree as it parsed it"}}},
    {"apply_texture_objects", kTreeRewrite, kEvery, tree_rule<apply_texture_objects>,
     {{"check_tree", "the refusals read glslang's tree as it parsed it"}}},
    {"apply_int_rules", kTreeRewrite, kEvery, tree_rule_on_text<apply_int_rules>,
     {{"check_tree", "the refusals read glslang's tree as it parsed it"}}},
    {"apply_lvalue_casts", kTreeRewrite, kEvery, tree_rule_on_text<apply_lvalue_casts>,
     {{"apply_int_rules", "ints are floats first, so that the rules after it see the types the platform computes with"}}},
    {"apply_matrix_rules", kTreeRewrite, kEvery, tree_rule_on_text<apply_matrix_rules>,
     {{"apply_int_rules", "ints are floats first, so that the rules after it see the types the platform computes with"}}},
    {"apply_trig_rules", kTreeRewrite, kEvery, tree_rule<apply_trig_rules>,
     {{"apply_int_rules", "ints are floats first, so that the rules after it see the types the platform computes with"}}},
    {"apply_arithmetic_rules", kTreeRewrite, kEvery, tree_rule<apply_arithmetic_rules>,
     {{"apply_trig_rules", "the trigonometric expansions rely on its |x| under sqrt"}}},
    {"apply_constant_indexing", kTreeRewrite, kEvery, tree_rule<apply_constant_indexing>,
     {{"apply_int_rules", "ints are floats first, so that the rules after it see the types the platform computes with"}}},
    {"apply_loop_rules", kTreeRewrite, kEvery, tree_rule_on_text<apply_loop_rules>,
     {{"apply_int_rules", "the counters it adds are floats that no rewrite after it retypes"},
      {"apply_lvalue_casts", "the same"},
      {"apply_matrix_rules", "the same"},
      {"apply_trig_rules", "the same"},
      {"apply_arithmetic_rules", "the same"},
      {"apply_constant_indexing", "the same"}}},
    {"collect_register_uses", kRegisters, kEvery, register_uses,
     {{"apply_loop_rules", "the registers go to what the rewritten tree reads"}}},
    {"assign_constants", kRegisters, kEvery, constants, {{"collect_register_uses", "it reads the uses"}}},
    {"assign_samplers", kRegisters, kEvery, samplers,
     {{"assign_constants", "a shader the constants refuse is refused with their message"}}},
    {"check_input_semantics", kRegisters, kEvery, input_semantics,
     {{"assign_samplers", "a shader the samplers refuse is refused with their message"}}},
    {"map_io", kGlslang, kEvery, map_hlsl_io,
     {{"check_input_semantics", "glslang maps the resources as the registers leave them"}}},
    {"generate_spirv", kSpirv, kEvery, generate_spirv, {{"map_io", "the SPIR-V carries the mapped bindings"}}},
    {"legalize_spirv", kSpirv, kEvery, legalized, {{"generate_spirv", "it rewrites the module"}}},
    {"truncate_float_remainders", kSpirv, kEvery, spirv_fixup<truncate_float_remainders>,
     {{"generate_spirv", "it rewrites the module"}}},
    {"zero_initialize_statics", kSpirv, kEvery, spirv_fixup<zero_initialize_statics>,
     {{"generate_spirv", "it rewrites the module"}}},
    {"spirv_to_glsl", kGlsl, kEvery, glsl,
     {{"legalize_spirv", "SPIRV-Cross resolves samplers only when calls are inlined"},
      {"truncate_float_remainders", "SPIRV-Cross reads the module as the fix-ups leave it"},
      {"zero_initialize_statics", "the same"}}},
    {"add_map_comments", kGlsl, kEvery, map_comments, {{"spirv_to_glsl", "it writes into the GLSL"}}},
    {"check_fragment_glsl", kGlsl, kEvery, glsl_check,
     {{"add_map_comments", "the GLSL checked is the GLSL handed out"}}},
};
// clang-format on

}  // namespace

bool is_text_pass(PassKind kind)
{
    // The pass named parse is of kind Glslang and so answers false here, although the text passes
    // run on the files it reads. pass_order_error relies on that: the parse ends the run of text
    // passes, and a text pass placed after it is reported.
    return kind == PassKind::TextCheck || kind == PassKind::TextBlank || kind == PassKind::TextRewrite;
}

// The reference is to the one table of this file, which lives as long as the program. It is built
// during static initialization, so it must not be asked for from another file's static
// initializer, which may run earlier.
const std::vector<CompilePass> &compile_passes() { return kPasses; }

// Works in two walks: the first notes each name's row, the second holds each row against the one
// before it and against the rows its dependencies name. It returns at the first problem, so a list
// with several needs a call after each correction. The list is a parameter, so an order other than
// the table's can be tested too.
std::string pass_order_error(const std::vector<CompilePass> &passes)
{
    // The key is a std::string because the names are C strings: keyed by pointer, two equal names
    // at different addresses would count as different passes.
    std::map<std::string, size_t> at;
    // All names are entered before any dependency is looked up. A dependency may name a row
    // further down, and only a full map can tell that case, a wrong order, from a name that no row
    // has. emplace leaves the first entry alone and reports false for a repeated name, which would
    // otherwise leave open which row a dependency means.
    for (size_t i = 0; i < passes.size(); i++)
        if (!at.emplace(passes[i].name, i).second)
            return std::string("'") + passes[i].name + "' is in the list twice";
    for (size_t i = 0; i < passes.size(); i++) {
        const CompilePass &pass = passes[i];
        // Looking only at the neighbour above is enough: if each text pass has a text pass of the
        // same or a lower kind before it, they form one block from row 0 in the order TextCheck,
        // TextBlank, TextRewrite. A TextCheck right after a TextBlank is reported, and two
        // TextBlanks in a row are not. Row 0 has no neighbour and is let through. Passes of other
        // kinds are not held to an order of kinds, since the table mixes them: check_recursion, a
        // tree check, stands between a tree rewrite and the link.
        if (i > 0 && is_text_pass(pass.kind) && (!is_text_pass(passes[i - 1].kind) || pass.kind < passes[i - 1].kind))
            return std::string("'") + pass.name +
                   "' must stand with the text passes before it: the checks, the blanking, then the rewrites";
        // Only the dependencies a row names itself are checked. Chains need no extra step: if each
        // link of a chain is in order, its ends are too.
        for (const PassDependency &dependency : pass.follows) {
            auto found = at.find(dependency.pass);
            if (found == at.end())
                return std::string("'") + pass.name + "' follows '" + dependency.pass + "', which is no pass";
            // In the table check_parser_shapes is row 1 and check_declarations, which follows it,
            // row 2: 1 > 2 is false and the order stands. With the two swapped, 2 > 1 holds and
            // the message names both passes and gives the dependency's reason.
            if (found->second > i)
                return std::string("'") + pass.name + "' must follow '" + dependency.pass + "': " + dependency.why;
        }
    }
    return std::string();
}
