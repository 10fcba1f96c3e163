/* The compiler's pass list: its order against what each pass says it
   follows, and the column contract of the text passes, which the driver
   checks after each one in the test programs. */
#include "compile_passes.h"
#include "pass_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Gives an iterator into the caller's own list, so rotating or writing through it changes that
// list. For a name no pass has it is end(), which must not be dereferenced.
std::vector<CompilePass>::iterator pass_named(std::vector<CompilePass> &passes, const std::string &name)
{
    return std::find_if(passes.begin(), passes.end(), [&](const CompilePass &pass) { return pass.name == name; });
}

TEST(CompilePasses, EachPassStandsAfterThePassesItFollows) { EXPECT_EQ(pass_order_error(compile_passes()), ""); }

TEST(CompilePasses, AListOutOfOrderIsRefusedWithTheDependencyItBreaks)
{
    // The type and word spellings moved before the rules on calls.
    std::vector<CompilePass> spellings_first = compile_passes();
    // std::rotate puts its middle argument first: the block from rename_typedefs_of_type_names
    // through inherit_struct_members moves ahead of blank_bare_stage_attributes, with the order
    // inside each block kept. The + 1 takes inherit_struct_members into the block.
    std::rotate(pass_named(spellings_first, "blank_bare_stage_attributes"),
                pass_named(spellings_first, "rename_typedefs_of_type_names"),
                pass_named(spellings_first, "inherit_struct_members") + 1);
    EXPECT_EQ(pass_order_error(spellings_first),
              "'one_row_matrices_as_vectors' must follow 'matrix_intrinsic_calls': the rules on 1xN and Nx1 "
              "matrices read the author's type words, which this makes vectors");

    std::vector<CompilePass> text_after_parse = compile_passes();
    // With the middle one past the start, a single pass moves: fold_register_offsets lands just
    // after link, and those between step one place forward.
    std::rotate(pass_named(text_after_parse, "fold_register_offsets"),
                pass_named(text_after_parse, "fold_register_offsets") + 1, pass_named(text_after_parse, "link") + 1);
    EXPECT_EQ(pass_order_error(text_after_parse),
              "'fold_register_offsets' must stand with the text passes before it: the checks, the blanking, then "
              "the rewrites");

    std::vector<CompilePass> unknown = compile_passes();
    // The added name is in no entry of the list, which must be reported as such and not as a wrong
    // order. Only this test's copy of the list is changed.
    pass_named(unknown, "link")->follows.push_back({"no_such_pass", ""});
    EXPECT_EQ(pass_order_error(unknown), "'link' follows 'no_such_pass', which is no pass");
}

struct ContractCase {
    const char *name;
    const char *text;
    void (*pass)(TextTokens *code);
    const char *broken;  // empty: the contract holds
};

const ContractCase kContractCases[] = {
    {"a name rewritten to a shorter one, padded", "float1 v;\nv = 1;\n",
     [](TextTokens *code) { code->put(0, 0, "float"); }, ""},
    {"a name rewritten unpadded", "float1 v;\nv = 1;\n",
     [](TextTokens *code) { code->writable.replace(0, 6, "float"); }, "changed the text's length by -1"},
    {"a rewrite over a line break", "a\nb c;\n", [](TextTokens *code) { code->put(0, 1, "x y"); },
     "moved 'c' from line 2 column 3"},
    {"lines inserted with a #line", "int a;\nint b;\n",
     [](TextTokens *code) { code->insert_lines(7, "#define X 1\n#line 2\n"); }, ""},
    {"lines inserted without a #line", "int a;\nint b;\n",
     [](TextTokens *code) { code->insert_lines(7, "#define X 1\n"); },
     "inserted lines at line 2 that are not whole lines ending in a #line of that line"},
    {"lines inserted inside a line", "int a;\nint b;\n",
     [](TextTokens *code) { code->insert_lines(8, "#define X 1\n#line 2\n"); },
     "inserted lines at line 2 that are not whole lines ending in a #line of that line"},
    {"a token moved within its line", "int a;\n", [](TextTokens *code) { code->writable.replace(0, 6, "inta ;"); },
     "moved 'a' from line 1 column 5"},
};

TEST(ColumnContract, EachCase)
{
    for (const ContractCase &c : kContractCases) {
        std::string text = c.text;
        TextTokens code(text);
        c.pass(&code);
        // The pass edits through code, while c.text stays the untouched text to compare with. An
        // empty result means that the contract held.
        EXPECT_EQ(column_contract_break(c.text, code), c.broken) << c.name;
    }
}

}  // namespace
