/* D3DXCompileShaderFromFileA as the viewer calls it: result codes, the two
   buffers and their reference counts, macros, an include handler, and the
   injected faults. */
#include "shader_files.h"

#include <d3dx9.h>
#include <layer_test.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const DWORD kViewerFlags = D3DXSHADER_OPTIMIZATION_LEVEL3 | D3DXSHADER_PREFER_FLOW_CONTROL;

const char *const kShader = R"(float4 time : register(c0);
sampler2D first_pass : register(s0);
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(first_pass, uv) * time.x; }
)";

class CompileApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_reset();
        live_at_start_ = layer_live_objects();
    }
    void TearDown() override
    {
        if (code_)
            code_->Release();
        if (messages_)
            messages_->Release();
        EXPECT_EQ(layer_live_objects(), live_at_start_) << "a buffer was not released";
    }
    HRESULT compile(const char *entry, const D3DXMACRO *defines = NULL, LPD3DXINCLUDE include = NULL,
                    DWORD flags = kViewerFlags)
    {
        return D3DXCompileShaderFromFileA("main.fx", defines, include, entry, "ps_3_0", flags, &code_, &messages_,
                                          NULL);
    }
    std::string message_text() const
    {
        return messages_ ? static_cast<const char *>(messages_->GetBufferPointer()) : std::string();
    }

    ShaderFiles files_;
    LPD3DXBUFFER code_ = NULL;
    LPD3DXBUFFER messages_ = NULL;
    int live_at_start_ = 0;
};

TEST_F(CompileApi, SuccessIsExactlyZeroWithACountedCodeBuffer)
{
    files_.write(kShader);
    ASSERT_EQ(compile("ps_main"), S_OK) << message_text();
    ASSERT_NE(code_, nullptr);
    const DWORD *tokens = static_cast<const DWORD *>(code_->GetBufferPointer());
    DWORD size = code_->GetBufferSize();
    ASSERT_GE(size, 12u);
    EXPECT_EQ(size % 4, 0u);
    EXPECT_EQ(tokens[0], 0xFFFF0300u);
    EXPECT_EQ(tokens[size / 4 - 1], 0x0000FFFFu);
    EXPECT_EQ(layer_live_objects(), live_at_start_ + (messages_ ? 2 : 1));

    IUnknown *unknown = NULL;
    ASSERT_EQ(code_->QueryInterface(IID_ID3DXBuffer, reinterpret_cast<void **>(&unknown)), S_OK);
    EXPECT_EQ(unknown->Release(), 1u);
}

TEST_F(CompileApi, FailureGivesNoCodeAndNulTerminatedMessages)
{
    files_.write("float4 ps_main() : COLOR { return nothing; }\n");
    EXPECT_EQ(compile("ps_main"), E_FAIL);
    EXPECT_EQ(code_, nullptr);
    ASSERT_NE(messages_, nullptr);
    const char *text = static_cast<const char *>(messages_->GetBufferPointer());
    EXPECT_EQ(messages_->GetBufferSize(), strlen(text) + 1);
    EXPECT_STREQ(text, "main.fx(1,35): error: 'nothing' : unknown variable\n");
}

TEST_F(CompileApi, MacrosAndTheRowMajorFlagAreHonoured)
{
    files_.write("float4x2 m;\n"
                 "float4 ps_main(float4 v : TEXCOORD0) : COLOR { return float4(mul(v, m), 0, SCALE); }\n");
    EXPECT_EQ(compile("ps_main"), E_FAIL) << "SCALE is undefined without the macro";
    EXPECT_NE(message_text().find("'SCALE'"), std::string::npos) << message_text();
    messages_->Release();
    messages_ = NULL;

    const D3DXMACRO defines[] = {{"SCALE", "2.0"}, {NULL, NULL}};
    ASSERT_EQ(compile("ps_main", defines, NULL, kViewerFlags | D3DXSHADER_PACKMATRIX_ROWMAJOR), S_OK) << message_text();
    std::string listing = code_listing(code_);
    EXPECT_NE(listing.find("// c0-c3 m"), std::string::npos) << listing;
    EXPECT_NE(listing.find("2.0"), std::string::npos) << listing;
}

/* A macro defined again with another body takes the new one, with a warning
   in the messages of a compile that succeeds; a body defined again the same,
   in the other branch of a conditional or in a branch left out, is no
   redefinition. */
TEST_F(CompileApi, AMacroDefinedAgainWarnsAndTakesTheNewBody)
{
    files_.write("#define K 1\n"
                 "#define K(x) (x)\n"
                 "#define SCALE 3\n"
                 "#define SAME 1\n"
                 "#define SAME 1\n"
                 "#if 0\n"
                 "#define SAME 2\n"
                 "#endif\n"
                 "#ifdef NOWHERE\n"
                 "#define ONE 1\n"
                 "#else\n"
                 "#define ONE 2\n"
                 "#endif\n"
                 "float4 ps_main() : COLOR { return K(0.125) * SCALE + SAME + ONE; }\n");
    const D3DXMACRO defines[] = {{"SCALE", "2"}, {NULL, NULL}};
    ASSERT_EQ(compile("ps_main", defines), S_OK) << message_text();
    EXPECT_EQ(message_text(), "main.fx(2,9): warning X1519: 'K' : macro redefinition\n"
                              "main.fx(3,9): warning X1519: 'SCALE' : macro redefinition\n");
    std::string listing = code_listing(code_);
    EXPECT_NE(listing.find("vec4(3.375)"), std::string::npos) << listing;
}

/* The whole message text: an error in an included file stands alone, a
   warning names its intrinsic. */
TEST_F(CompileApi, MessagesStandAtTheOffendingTokenOnly)
{
    files_.write("#include \"lib.fxh\"\n"
                 "float4 ps_main() : COLOR { return g(); }\n"
                 "//-- file lib.fxh\n"
                 "float g() { return missing; }\n");
    EXPECT_EQ(compile("ps_main"), E_FAIL);
    EXPECT_EQ(message_text(), "lib.fxh(1,20): error: 'missing' : unknown variable\n");
    messages_->Release();
    messages_ = NULL;

    files_.write("float2x2 m;\nfloat3 v;\nfloat4 ps_main() : COLOR { return mul(m, v).xyxy; }\n");
    ASSERT_EQ(compile("ps_main"), S_OK) << message_text();
    EXPECT_EQ(message_text(), "main.fx(3,35): warning: 'mul' : implicit truncation of vector type\n");
}

/* Serves includes from memory and counts what it opened and closed. */
struct MemoryInclude : public ID3DXInclude {
    int opened = 0;
    int closed = 0;
    std::string last_name;
    HRESULT STDMETHODCALLTYPE Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID *data, UINT *bytes) override
    {
        static const char kText[] = "float4 from_handler() { return 0.25; }\n";
        last_name = name;
        if (strcmp(name, "virtual.fxh") != 0)
            return E_FAIL;
        opened++;
        *data = kText;
        *bytes = sizeof kText - 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(LPCVOID) override
    {
        closed++;
        return S_OK;
    }
};

TEST_F(CompileApi, AnIncludeHandlerServesTheIncludes)
{
    files_.write("#include \"virtual.fxh\"\nfloat4 ps_main() : COLOR { return from_handler(); }\n");
    MemoryInclude include;
    ASSERT_EQ(compile("ps_main", NULL, &include), S_OK) << message_text();
    EXPECT_EQ(include.opened, 1);
    EXPECT_EQ(include.closed, 1);
    EXPECT_NE(code_listing(code_).find("vec4(0.25)"), std::string::npos);
}

TEST_F(CompileApi, InjectedFaults)
{
    files_.write(kShader);
    layer_fail_next(LayerCall::D3DXCompileShaderFromFileA);
    EXPECT_EQ(compile("ps_main"), E_FAIL);
    EXPECT_EQ(code_, nullptr);
    EXPECT_EQ(message_text(), "main.fx(1,1): error: injected compile failure\n");
    messages_->Release();
    messages_ = NULL;

    layer_fail_next(LayerCall::CompileWithoutMessages);
    EXPECT_EQ(compile("ps_main"), S_OK);
    EXPECT_NE(code_, nullptr);
    EXPECT_EQ(messages_, nullptr);
    EXPECT_EQ(layer_call_count(LayerCall::D3DXCompileShaderFromFileA), 2);
}

/* Whether the process has ended (a zombie until its parent reaps it). */
bool process_ended(int pid)
{
    char path[32];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE *stat = fopen(path, "r");
    if (!stat)
        return true;
    char state = 0;
    if (fscanf(stat, "%*d (%*[^)]) %c", &state) != 1)
        state = 0;
    fclose(stat);
    return state == 'Z' || state == 'X';
}

/* Kills the compile server, if one runs, and waits until it has ended. */
void stop_compile_server()
{
    const int server = layer_compile_server();
    if (server <= 0)
        return;
    ASSERT_EQ(kill(server, SIGKILL), 0);
    for (int wait = 0; wait < 500 && !process_ended(server); wait++)
        usleep(10000);
    ASSERT_TRUE(process_ended(server));
}

/* The server's children: its helper, which compiles ahead. */
std::vector<int> children_of(int process)
{
    std::vector<int> children;
    char path[96];
    snprintf(path, sizeof path, "/proc/%d/task/%d/children", process, process);
    if (FILE *list = fopen(path, "r")) {
        for (int child = 0; fscanf(list, "%d", &child) == 1;)
            children.push_back(child);
        fclose(list);
    }
    return children;
}

/* The children of `process` that show in ps as `name`. */
std::vector<int> children_named(int process, const char *name)
{
    std::vector<int> named;
    for (int child : children_of(process)) {
        char path[64], comm[32] = "";
        snprintf(path, sizeof path, "/proc/%d/comm", child);
        if (FILE *file = fopen(path, "r")) {
            if (fgets(comm, sizeof comm, file) && strcmp(comm, (std::string(name) + "\n").c_str()) == 0)
                named.push_back(child);
            fclose(file);
        }
    }
    return named;
}

/* What a process holds beyond the standard streams, by the targets of its descriptors. */
std::vector<std::string> descriptors_of(int process)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/fd", process);
    std::vector<std::string> held;
    DIR *folder = opendir(path);
    if (!folder)
        return held;
    while (struct dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.' || atoi(entry->d_name) <= 2)
            continue;
        char target[256] = "";
        std::string link = std::string(path) + "/" + entry->d_name;
        ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        held.push_back(std::string(target, length > 0 ? (size_t)length : 0));
    }
    closedir(folder);
    return held;
}

/* The compiler runs in a server process that outlives one compile: it must
   read each file from the caller's directory of the moment, and a server that
   died between compiles must be replaced without a word. */
TEST_F(CompileApi, TheCompileServerFollowsTheCallerAndIsReplacedWhenKilled)
{
    files_.write(kShader);
    ASSERT_EQ(compile("ps_main"), S_OK) << message_text();
    const int server = layer_compile_server();
    ASSERT_GT(server, 0);
    code_->Release();
    code_ = NULL;
    {
        ShaderFiles elsewhere;  // a second folder, entered for its lifetime
        elsewhere.write("float4 ps_main() : COLOR { return undefined_here; }\n");
        EXPECT_EQ(compile("ps_main"), E_FAIL);
        EXPECT_NE(message_text().find("undefined_here"), std::string::npos) << message_text();
        EXPECT_EQ(layer_compile_server(), server) << "one server serves every compile";
        messages_->Release();
        messages_ = NULL;
    }

    stop_compile_server();
    ASSERT_EQ(compile("ps_main"), S_OK) << message_text();
    EXPECT_EQ(message_text(), "");
    EXPECT_GT(layer_compile_server(), 0);
    EXPECT_NE(layer_compile_server(), server);
}

/* While the server compiles "ps_main", its helper compiles "ps_main_f" of the
   same file, as the last read asked for it next. A helper that crashes on
   that compile, or is killed, costs only its result: the request still gets
   the answer a compile now gives, and a new helper is forked. The helper
   ends with the server. */
TEST_F(CompileApi, AHelperThatDiesCompilingAheadCostsOnlyItsResult)
{
    const std::string good = std::string(kShader) + "float4 ps_main_f() : COLOR { return 1; }\n";
    const std::string crashing =
        std::string(kShader) + "#define UNNAMED float2 : TEXCOORD0\nfloat4 ps_main_f(UNNAMED) : COLOR { return 0; }\n";
    auto read_file = [this](const char *second) {
        HRESULT first = compile("ps_main");
        if (code_)
            code_->Release();
        code_ = NULL;
        EXPECT_EQ(first, S_OK) << message_text();
        if (messages_)
            messages_->Release();
        messages_ = NULL;
        return compile(second);
    };
    files_.write(good.c_str());
    stop_compile_server();
    ASSERT_EQ(read_file("ps_main_f"), S_OK) << message_text();
    code_->Release();
    code_ = NULL;
    const int server = layer_compile_server();

    // The helper crashes compiling ahead; the server crashes the same way.
    files_.write(crashing.c_str());
    EXPECT_EQ(read_file("ps_main_f"), E_FAIL);
    EXPECT_NE(message_text().find("main.fx(5,1): error: the compiler crashed"), std::string::npos) << message_text();
    messages_->Release();
    messages_ = NULL;

    // A fresh server, with a fresh record of reads; its helper killed
    // between two reads.
    files_.write(good.c_str());
    ASSERT_EQ(read_file("ps_main_f"), S_OK) << message_text();
    code_->Release();
    code_ = NULL;
    EXPECT_NE(layer_compile_server(), server);
    std::vector<int> helpers = children_named(layer_compile_server(), "viewer-compile");
    ASSERT_EQ(helpers.size(), 1u);
    ASSERT_EQ(kill(helpers[0], SIGKILL), 0);
    ASSERT_EQ(read_file("ps_main_f"), S_OK) << message_text();
    EXPECT_EQ(message_text(), "");

    // Forked after the answer, between requests.
    int helper = 0;
    for (int wait = 0; wait < 500 && !helper; wait++) {
        std::vector<int> now = children_named(layer_compile_server(), "viewer-compile");
        if (now.size() == 1 && now[0] != helpers[0])
            helper = now[0];
        else
            usleep(10000);
    }
    ASSERT_NE(helper, 0) << "no new helper";
    stop_compile_server();
    for (int wait = 0; wait < 500 && !process_ended(helper); wait++)
        usleep(10000);
    EXPECT_TRUE(process_ended(helper)) << "the helper outlived its server";
}

/* The server compiles a file of the last read again as soon as it is saved,
   before anyone asks. Whenever the compile comes (at once, while that compile
   runs, or after it), it gives what a compile of the files as they are now
   gives in this process: the code of the latest text, or its failure, an
   included file's edits and a save that follows the compile ahead included. */
TEST_F(CompileApi, ACompileAfterASaveGivesTheTextSavedLast)
{
    const std::string pass = "float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1); }\n";
    auto version = [&pass](const char *scale, const char *included) {
        return std::string("#include \"inc.fxh\"\n"
                           "float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(uv * ") +
               scale + ", OFFSET, 1); }\n" + pass + "//-- file inc.fxh\n" + included + "\n";
    };
    const std::vector<std::string> versions = {
        version("2.5", "#define OFFSET 0.25"),
        version("2.5", "#define OFFSET 0.75"),
        version("missing_name", "#define OFFSET 0.75"),
        version("3.5", "#define OFFSET 0.5"),
    };
    auto read_now = [] {
        std::string both;
        for (const char *entry : {"ps_main", "ps_main_f"}) {
            Compiled compiled = compile_main_fx(entry);
            both += std::to_string(compiled.hr) + "\n" + compiled.listing + compiled.messages;
        }
        return both;
    };
    files_.write(versions[0].c_str());
    read_now();
    for (int pause_us : {0, 8000, 300000}) {
        for (size_t v = 1; v <= versions.size(); v++) {
            const std::string &text = versions[v % versions.size()];
            files_.write(text.c_str());
            usleep(pause_us);
            if (v == versions.size())
                files_.write(versions[1].c_str());  // saved again after the compile ahead
            std::string served = read_now();
            layer_set_compile_isolation(false);
            std::string here = read_now();
            layer_set_compile_isolation(true);
            EXPECT_EQ(served, here) << "version " << v << " after " << pause_us << " us";
        }
    }
}

/* The GL checker killed between two compiles costs nothing: the next compile
   finds it gone and starts another. */
TEST_F(CompileApi, AGlCheckerKilledBetweenCompilesIsReplacedWithoutAWord)
{
    files_.write(kShader);
    ASSERT_EQ(compile("ps_main"), S_OK) << message_text();
    code_->Release();
    code_ = NULL;
    std::vector<int> checkers = children_named(layer_compile_server(), "viewer-gl-check");
    ASSERT_EQ(checkers.size(), 1u);
    ASSERT_EQ(kill(checkers[0], SIGKILL), 0);
    for (int wait = 0; wait < 500 && !process_ended(checkers[0]); wait++)
        usleep(10000);
    ASSERT_EQ(compile("ps_main"), S_OK) << message_text();
    EXPECT_EQ(message_text(), "");
    std::vector<int> now = children_named(layer_compile_server(), "viewer-gl-check");
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], checkers[0]);
}

/* The server is forked from a process that holds X connections and a GL
   driver: it, the helper it forks and their GL checkers must keep none of
   them (the viewer's window would outlive the viewer), and each shows in ps
   under its own name. */
TEST_F(CompileApi, TheCompileServerHoldsOnlyItsChannelAndHasItsOwnName)
{
    files_.write(kShader);
    int kept = open("/dev/null", O_RDONLY);  // a descriptor of the caller's
    ASSERT_GE(kept, 0);
    stop_compile_server();  // the next compile forks one while `kept` is open
    ASSERT_EQ(compile("ps_main"), S_OK) << message_text();
    close(kept);
    const int server = layer_compile_server();
    ASSERT_GT(server, 0);
    // The helper is forked before the server reads its first request, and
    // each of the two forks its GL checker.
    std::vector<int> helpers = children_named(server, "viewer-compile");
    ASSERT_EQ(helpers.size(), 1u) << "the server's helper";
    std::vector<int> checkers;
    for (int wait = 0; wait < 500; wait++) {
        checkers = children_named(server, "viewer-gl-check");
        for (int checker : children_named(helpers[0], "viewer-gl-check"))
            checkers.push_back(checker);
        if (checkers.size() == 2)
            break;
        usleep(10000);
    }
    ASSERT_EQ(checkers.size(), 2u) << "a GL checker each";

    struct Process {
        int id;
        const char *name;
        size_t sockets;
        bool watch;  // an inotify descriptor, on the files the caller read
    };
    // Beyond the standard streams, sockets only: the server's to its caller,
    // its helper and its checker; the helper's to the server and its checker;
    // a checker's to the process it checks for. The server also watches the
    // files read. A child just forked still holds its parent's until it has
    // closed them.
    std::vector<Process> processes = {{server, "viewer-compile", 3, true}, {helpers[0], "viewer-compile", 2, false}};
    for (int checker : checkers)
        processes.push_back({checker, "viewer-gl-check", 1, false});
    for (const Process &process : processes) {
        char path[64];
        snprintf(path, sizeof path, "/proc/%d/comm", process.id);
        char name[32] = "";
        FILE *comm = fopen(path, "r");
        ASSERT_NE(comm, nullptr);
        EXPECT_NE(fgets(name, sizeof name, comm), nullptr);
        fclose(comm);
        EXPECT_EQ(name, std::string(process.name) + "\n");

        std::vector<std::string> held = descriptors_of(process.id);
        const size_t expected = process.sockets + (process.watch ? 1 : 0);
        for (int wait = 0; wait < 500 && held.size() != expected; wait++) {
            usleep(10000);
            held = descriptors_of(process.id);
        }
        EXPECT_EQ(held.size(), expected) << process.id;
        for (const std::string &target : held)
            EXPECT_TRUE(target.rfind("socket:", 0) == 0 || (process.watch && target == "anon_inode:inotify"))
                << process.id << " holds " << target;
    }
}

/* Without a server the compile has no crash or time limit: it fails with a
   line that says so, instead of running in the caller's process. */
TEST_F(CompileApi, ACompileServerThatCannotBeStartedIsAnError)
{
    files_.write(kShader);
    stop_compile_server();
    layer_fail_next(LayerCall::fork);
    EXPECT_EQ(compile("ps_main"), E_FAIL);
    EXPECT_EQ(code_, nullptr);
    EXPECT_EQ(
        message_text(),
        "main.fx(1,1): error: the compile server could not be started (fork: Resource temporarily unavailable)\n");
    messages_->Release();
    messages_ = NULL;
    ASSERT_EQ(compile("ps_main"), S_OK) << "the next compile starts a server: " << message_text();
    EXPECT_GT(layer_compile_server(), 0);
}

TEST_F(CompileApi, BadArgumentsAreRefusedAndOutputsEmptied)
{
    files_.write(kShader);
    LPD3DXCONSTANTTABLE table = reinterpret_cast<LPD3DXCONSTANTTABLE>(&table);
    code_ = reinterpret_cast<LPD3DXBUFFER>(&table);
    EXPECT_EQ(D3DXCompileShaderFromFileA("main.fx", NULL, NULL, NULL, "ps_3_0", 0, &code_, &messages_, &table),
              E_INVALIDARG);
    EXPECT_EQ(code_, nullptr);
    EXPECT_EQ(messages_, nullptr);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(D3DXCompileShaderFromFileA(NULL, NULL, NULL, "ps_main", "ps_3_0", 0, &code_, NULL, NULL), E_INVALIDARG);
    EXPECT_EQ(D3DXCompileShaderFromFileA("main.fx", NULL, NULL, "ps_main", "ps_3_0", 0, NULL, NULL, NULL),
              E_INVALIDARG);

    // A constant table is not provided, but asking for one does not fail the compile.
    table = reinterpret_cast<LPD3DXCONSTANTTABLE>(&table);
    EXPECT_EQ(D3DXCompileShaderFromFileA("main.fx", NULL, NULL, "ps_main", "ps_3_0", 0, &code_, NULL, &table), S_OK);
    EXPECT_EQ(table, nullptr);
}

}  // namespace
