// main.fx broken in every way an editor, a script or a user can break it, each
// a row through the viewer's load_shaders: an error line or a good load, soon,
// and the next load of a good file draws again.
#include "viewer_fixture.h"

#include <layer_test.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

namespace {

std::string solid() { return test_shader("solid.fx"); }

void write_file(const char *path, const std::string &text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// solid.fx with ps_main's body replaced.
std::string solid_returning(const std::string &expression)
{
    std::string text = solid();
    const std::string body = "float4(0.2, 0.4, 0.6, 1.0)";
    return text.replace(text.find(body), body.size(), expression);
}

std::string ten_megabytes_of(const char *line_format)
{
    std::string text;
    char line[160];
    for (int i = 0; text.size() < (10u << 20); i++) {
        snprintf(line, sizeof line, line_format, i, i);
        text += line;
    }
    return text;
}

void missing() {}
void empty() { write_file("main.fx", ""); }
void whitespace() { write_file("main.fx", " \t\r\n\n   \t \n"); }
void garbage()
{
    std::mt19937 random(8);
    std::string bytes(4096, '\0');
    for (char &byte : bytes)
        byte = (char)random();
    write_file("main.fx", bytes);
}
void invalid_utf8()
{
    write_file("main.fx", "// caf\xc3\xa9 \xff\xfe \xc0\x80\n" + solid_returning("float4(uv\xe9, 0, 1)"));
}
void nul_inside() { write_file("main.fx", solid_returning(std::string("float4(0.2,\0 0.4, 0.6, 1.0)", 27))); }
void half_written()
{
    std::string text = solid();
    write_file("main.fx", text.substr(0, text.find("return")));
}
void ten_mb_of_code()
{
    write_file("main.fx", ten_megabytes_of("float unused_%d(float x) { return x * %d.0 + 1.0; }\n") + solid());
}
void ten_mb_of_comments()
{
    write_file("main.fx", ten_megabytes_of("// %d: a comment the compiler reads past, line %d of many\n") + solid());
}
void directory() { mkdir("main.fx", 0755); }
void fifo() { mkfifo("main.fx", 0644); }
void endless_device() { symlink("/dev/zero", "main.fx"); }
void link_loop() { symlink("main.fx", "main.fx"); }
void deleted_after_a_load()
{
    write_file("main.fx", solid());
    printed([] { load_shaders(); });
    unlink("main.fx");
}
void replaced_by_rename()
{
    write_file("main.fx", solid_returning("float4(0, 1, 0, 1)"));
    write_file("main.fx.tmp", solid());
    rename("main.fx.tmp", "main.fx");
}
void moved_aside_then_written()
{
    write_file("main.fx", solid_returning("float4(0, 1, 0, 1)"));
    rename("main.fx", "main.fx~");
    write_file("main.fx", solid());
    unlink("main.fx~");
}
void deep_nesting() { write_file("main.fx", solid_returning(std::string(20000, '(') + "1" + std::string(20000, ')'))); }
void long_line()
{
    std::string sum = "uv.x";
    while (sum.size() < 100000)
        sum += " + uv.x";
    write_file("main.fx", solid_returning(sum));
}

// Loops that never end by their condition: the frame still ends, since every
// loop leaves after 255 iterations as on the platform.
void endless_loops()
{
    write_file("main.fx", "float spin(float x) { while (true) x += 1; for (;;) { x -= 1; if (x > 0) continue; }\n"
                          "    do { x += 2; } while (x > -1); return x; }\n" +
                              solid_returning("float4(0.2, 0.4, 0.6, spin(uv.x) > -1e9 ? 1.0 : 0.0)"));
}

// Two null dereferences inside glslang's HLSL parser, found by fuzzing,
// refused before glslang reads them.
void unnamed_entry_parameter() { write_file("main.fx", "float4 ps_main(float2 : TEXCOORD0) : COLOR { return 0; }\n"); }
void bracket_in_parameter() { write_file("main.fx", "float4 ps_main(float2[ uv : TEXCOORD0) : COLOR { return 0; }\n"); }

// Line ends of other systems and text the passes insert lines around: each
// loads as with LF line ends; a byte-order mark is refused, as the platform
// refuses it.
std::string with_line_ends(const char *end)
{
    std::string text = solid(), out;
    for (char c : text)
        out += c == '\n' ? std::string(end) : std::string(1, c);
    return out;
}
void cr_only() { write_file("main.fx", "//\r" + with_line_ends("\r")); }
void cr_lf() { write_file("main.fx", "// a comment\r\n" + with_line_ends("\r\n")); }
void byte_order_mark() { write_file("main.fx", "\xEF\xBB\xBF" + solid()); }
void list_after_continuation()
{
    write_file("main.fx", "struct PR { float2 a; float3 b; }; \\\nstatic PR pr = {1, 2, 3, 4, 5};\n" + solid());
}
void inherit_after_block_comment()
{
    write_file("main.fx", "struct A { float a; };\n/* a comment\n */ struct B : A { float b; };\n" + solid());
}
void overloads_in_nested_branches() { write_file("main.fx", test_shader("half_overloads_in_nested_branches.fx")); }
void include_self() { write_file("main.fx", "#include \"main.fx\"\n" + solid()); }
// Half-written files glslang's parser dereferences null on.
void stops_in_declaration() { write_file("main.fx", "float b;float4 b"); }
void stops_in_parameters() { write_file("main.fx", "float n(float["); }
void stops_in_size() { write_file("main.fx", "const float a["); }
void stops_in_call() { write_file("main.fx", "float a{};static float b=o(0?a:"); }
void stops_in_attribute() { write_file("main.fx", "float s(float)i;[u(i<x++"); }
void stops_in_body() { write_file("main.fx", "float cond a;float m(){return(cond?a:b)"); }
void stops_after_unnamed_parameter() { write_file("main.fx", "float ps_main(bool){"); }
void stops_after_case() { write_file("main.fx", "float n():t{case 1:"); }
void case_outside_switch() { write_file("main.fx", "float n():t{case 1:}"); }
// glslang crashes on an unknown name as a ternary's last operand: the
// message names the declaration that holds it.
void unknown_name_in_ternary()
{
    write_file("main.fx",
               "float4 tint;\n// a comment\nfloat4 pick(float c) { float a = 1; return c ? a : nowhere; }\n" + solid());
}
void stops_in_comment() { write_file("main.fx", solid() + "/* a comment\n"); }

const char *g_row_name = "";

void on_alarm(int)
{
    const char text[] = "hostile main.fx: load_shaders blocked on row ";
    (void)!::write(STDERR_FILENO, text, sizeof text - 1);
    (void)!::write(STDERR_FILENO, g_row_name, strlen(g_row_name));
    _exit(1);
}

// Processor time of the compile server while it runs, with its helper's and
// GL checkers' that have ended, from /proc: a finished server counts among
// the finished children instead.
double server_seconds()
{
    char path[32];
    snprintf(path, sizeof path, "/proc/%d/stat", layer_compile_server());
    FILE *stat = layer_compile_server() > 0 ? fopen(path, "r") : NULL;
    if (!stat)
        return 0.0;
    unsigned long user = 0, system = 0;
    long children_user = 0, children_system = 0;
    // utime, stime, cutime and cstime are fields 14 to 17, counted from the pid.
    if (fscanf(stat, "%*d (%*[^)]) %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu %ld %ld", &user, &system,
               &children_user, &children_system) != 4)
        user = system = children_user = children_system = 0;
    fclose(stat);
    return (double)(user + system + children_user + children_system) / sysconf(_SC_CLK_TCK);
}

// Processor time of this process, its finished children and the compile
// server: unlike the clock, it does not grow when other tests load the machine.
double processor_seconds()
{
    double seconds = server_seconds();
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage;
        getrusage(who, &usage);
        seconds +=
            usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return seconds;
}

class HostileMainFx : public ViewerFixture {
protected:
    void expect_load(const char *name, const char *error, const char *colour);
};

/* One F5 on whatever main.fx holds now, soon: an error line holding `error`,
   or a good load whose first pixel is `colour` (any picture where it is NULL);
   then a frame, and a good file loads and draws again. */
void HostileMainFx::expect_load(const char *name, const char *error, const char *colour)
{
    signal(SIGALRM, on_alarm);
    g_row_name = name;
    // A row that blocks would stall every row after it: name it and stop.
    alarm(10);
    double start = processor_seconds();
    std::string out = printed([] { load_shaders(); });
    double seconds = processor_seconds() - start;
    alarm(0);
    signal(SIGALRM, SIG_DFL);
    EXPECT_LT(seconds, 2.0) << name << ": seconds of processor time";
    if (error) {
        EXPECT_EQ(out.rfind("Error : ", 0), 0u) << name << " printed: " << out.substr(0, 400);
        EXPECT_NE(out.find(error), std::string::npos) << name << " printed: " << out.substr(0, 400);
        EXPECT_EQ(out.find("Load Shader."), std::string::npos) << name;
    } else {
        EXPECT_EQ(out, "Load Shader.\n") << name;
        if (colour)
            EXPECT_EQ(drawn_colour(), colour) << name;
        else
            EXPECT_NE(drawn_colour(), "nothing drawn") << name;
    }
    printed([] { render_frame(); });  // a frame copes with whatever the load left

    remove_main_fx();
    write_main_fx(solid());
    EXPECT_EQ(printed([] { load_shaders(); }), "Load Shader.\n") << name << ", then a good file";
    EXPECT_EQ(drawn_colour(), "51 102 153") << name << ", then a good file";
}

TEST_F(HostileMainFx, EachGivesAnErrorOrALoadSoonAndTheNextGoodFileDraws)
{
    struct Row {
        const char *name;
        void (*make)();
        const char *error;  // a part of the error message; NULL: the file loads
    };
    static const Row rows[] = {
        {"missing", missing, "cannot open the source file"},
        {"empty", empty, "entry point 'ps_main' not found"},
        {"only whitespace", whitespace, "entry point 'ps_main' not found"},
        {"binary garbage", garbage, "main.fx("},
        {"invalid UTF-8", invalid_utf8, "main.fx(7,"},
        {"a NUL byte inside", nul_inside, "main.fx(6,"},
        {"saved half-written", half_written, "main.fx("},
        {"10 MB of valid code", ten_mb_of_code, "and was stopped"},
        {"10 MB, nearly all comments", ten_mb_of_comments, NULL},
        {"a directory named main.fx", directory, "is a directory"},
        {"a FIFO", fifo, "not a regular file"},
        {"a link to an endless device", endless_device, "not a regular file"},
        {"a link to itself", link_loop, "cannot open the source file"},
        {"deleted between two F5s", deleted_after_a_load, "cannot open the source file"},
        {"replaced by rename, as editors save", replaced_by_rename, NULL},
        {"moved aside, then written anew", moved_aside_then_written, NULL},
        {"deep nesting", deep_nesting, "the compiler crashed"},
        {"an unknown name as a ternary's last operand", unknown_name_in_ternary,
         "main.fx(3,1): error: the compiler crashed (Segmentation fault) on this declaration"},
        {"a 100,000-character line", long_line, "the compiler crashed"},
        {"endless loops", endless_loops, NULL},
        {"an unnamed entry-point parameter", unnamed_entry_parameter,
         "main.fx(1,16): error: 'ps_main' : input parameter 'float2' has no name"},
        {"CR-only line ends", cr_only, NULL},
        {"CR LF line ends", cr_lf, NULL},
        {"a UTF-8 byte-order mark", byte_order_mark,
         "main.fx(1,1): error: illegal character in shader file: a UTF-8 byte-order mark; save the file without it"},
        {"a brace list after a continued line", list_after_continuation, NULL},
        {"struct inheritance after a block comment", inherit_after_block_comment, NULL},
        {"half overloads in 100 nested branches", overloads_in_nested_branches,
         "main.fx(66,1): error: '#if' : maximum nesting depth exceeded"},
        {"main.fx includes itself", include_self, "main.fx(1,1): error: #include nested deeper than"},
        {"stops in a declaration", stops_in_declaration,
         "main.fx(1,16): error: syntax error: unexpected end of file after 'b'"},
        {"stops in parameters", stops_in_parameters,
         "main.fx(1,14): error: syntax error: unexpected end of file: '[' is not closed"},
        {"stops in an array size", stops_in_size,
         "main.fx(1,14): error: syntax error: unexpected end of file: '[' is not closed"},
        {"stops in a call", stops_in_call,
         "main.fx(1,27): error: syntax error: unexpected end of file: '(' is not closed"},
        {"stops in an attribute", stops_in_attribute,
         "main.fx(1,19): error: syntax error: unexpected end of file: '(' is not closed"},
        {"stops in a body", stops_in_body,
         "main.fx(1,23): error: syntax error: unexpected end of file: '{' is not closed"},
        {"stops after an unnamed parameter", stops_after_unnamed_parameter,
         "main.fx(1,20): error: syntax error: unexpected end of file: '{' is not closed"},
        {"stops after a case", stops_after_case,
         "main.fx(1,12): error: syntax error: unexpected end of file: '{' is not closed"},
        {"a case outside a switch", case_outside_switch, "main.fx(1,13): error: syntax error: unexpected token 'case'"},
        {"stops in a comment", stops_in_comment,
         "main.fx(13,1): error: syntax error: unexpected end of file in a comment"},
        {"a bracket inside a parameter", bracket_in_parameter,
         "main.fx(1,22): error: syntax error: unexpected end of file: '[' is not closed"},
    };
    for (const Row &row : rows) {
        remove_main_fx();
        row.make();
        expect_load(row.name, row.error, "51 102 153");
    }
}

// The files fuzzing and hand-made trials found breaking the compiler or the
// viewer, each main.fx as found: a message at its line, or a picture.
TEST_F(HostileMainFx, EachFileFoundBreakingTheCompilerGivesItsLineOrDraws)
{
    struct Row {
        const char *file;   // in tests/reliability/hostile
        const char *error;  // the start of the message; NULL: the file loads and draws
    };
    static const Row rows[] = {
        {"01_put_unclosed_index", "main.fx(2,36): error: syntax error: unexpected end of file: '[' is not closed"},
        {"02_register_div_trap", "main.fx(1,21): error: 'c' : the register offset is outside the register file"},
        {"03_register_overflow", "main.fx(1,21): error: 'c9223372036854775807' : the register offset is outside"},
        // Small programs the GL driver unrolls in exponential time: refused for
        // their instruction slots, never compiled by a GL driver.
        {"04_gl_nested_loops", "main.fx(2,8): error: 'ps_main' : compiled shader code uses too many instruction slots"},
        {"04_gl_nested_loops_20",
         "main.fx(2,8): error: 'ps_main' : compiled shader code uses too many instruction slots"},
        {"05_half_overload_branches", "main.fx(66,1): error: '#if' : maximum nesting depth exceeded"},
        {"06_input_array_create", NULL},
        {"07_unclosed_array_init", "main.fx(3,20): error: syntax error: unexpected end of file: '{' is not closed"},
        {"08_struct_redefined_self", "main.fx(2,8): error: 'c' : redefinition struct"},
        {"09_unclosed_cast_index", "main.fx(2,32): error: syntax error: unexpected end of file: '[' is not closed"},
        // A brace list of a 65536 x 65536 array: refused before glslang
        // allocates gigabytes for it.
        {"10_struct_dims_overflow_memory", "main.fx(2,10): error: 's' : 1 initial values do not fit the type S"},
        {"11_cast_dims_abort", "main.fx(1,84): error: 'constructor' : array constructor argument not correct type"},
        {"12_cr_only_comment", NULL},
        {"13_include_self", "main.fx(1,1): error: #include nested deeper than 10 files"},
        {"14_bom", "main.fx(1,1): error: illegal character in shader file: a UTF-8 byte-order mark"},
        {"15_zero_dim_implicit_array",
         "main.fx(1,14): error: 'a' : an array has at least one element in each dimension"},
        {"16_continuation_aggregate", NULL},
        {"17_inherit_after_block_comment", NULL},
        {"20_glslang_uniform", "main.fx(1,16): error: syntax error: unexpected end of file after 'b'"},
        {"21_glslang_param", "main.fx(1,14): error: syntax error: unexpected end of file: '[' is not closed"},
        {"22_glslang_init", "main.fx(1,14): error: syntax error: unexpected end of file: '[' is not closed"},
        {"23_glslang_handleFunctionArgument", "main.fx(1,27): error: syntax error: unexpected end of file: '('"},
        {"24_glslang_addBinaryMath", "main.fx(1,19): error: syntax error: unexpected end of file: '(' is not closed"},
        {"25_glslang_handleReturnValue", "main.fx(1,23): error: syntax error: unexpected end of file: '{'"},
        {"26_glslang_remapEntryPointIO", "main.fx(1,20): error: syntax error: unexpected end of file: '{'"},
        {"27_glslang_wrapupSwitchSubsequence", "main.fx(1,12): error: syntax error: unexpected end of file: '{'"},
    };
    for (const Row &row : rows) {
        remove_main_fx();
        write_file("main.fx", read_file(std::string(HOSTILE_DIR "/") + row.file + ".fx"));
        expect_load(row.file, row.error, NULL);
    }
}

}  // namespace
