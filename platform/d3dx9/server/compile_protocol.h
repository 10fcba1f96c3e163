/* The compile server's protocol: the request, the result and what the helper
   that compiles ahead sends the server, each written and read by the pair of
   functions below its format, and used by both ends. */
#ifndef LAYER_COMPILE_PROTOCOL_H
#define LAYER_COMPILE_PROTOCOL_H

#include "shader_code.h"

#include <d3dx9.h>

#include <string>
#include <utility>
#include <vector>

struct HlslCompileRequest {
    std::string file;
    std::vector<std::pair<std::string, std::string>> defines;
    ID3DXInclude *include = nullptr;  // NULL: files are read relative to the including file; never sent
    std::string entry;
    std::string profile;
    DWORD flags = 0;
    /* Bytes of the file compiled, from its start; -1: all of it. A crash is
       located by compiling prefixes of whole declarations. */
    long long prefix = -1;
    /* An encoded DrawRecipe, or empty. With a compile: the GL checker draws a
       program that links once so, and the answer does not wait for that draw.
       With `note`: how the code this request gave last was first drawn. */
    std::string draw_recipe;
    /* Not a compile and not answered: the draw recipe for the request's entry point. */
    bool note = false;
};

struct HlslCompileResult {
    bool ok = false;
    bool unreadable = false;  // the source file itself could not be read
    ShaderCode code;
    std::string messages;  // diagnostic lines, warnings too on success
};

/* A file a compile read, by the name it opened it under: its text, or that it
   could not be read. With the request, the files read decide the result. */
struct SourceRead {
    std::string name;
    bool found = false;
    std::string text;
};

/* Every message is a run of fields, each a 32-bit little-endian length and
   that many bytes; numbers travel as decimal text. */

/* The request, one entry point of one file:
     cpu_seconds file entry profile flags prefix note draw_recipe, then (name, value) per define
   The caller's working directory travels beside it as a descriptor
   (compile_channel.h), not in it. */
std::string encode_compile_request(const HlslCompileRequest &request, int cpu_seconds);
/* False for anything that is not a whole request. */
bool decode_compile_request(const std::string &body, HlslCompileRequest *request, int *cpu_seconds);

/* The result:
     ok unreadable messages, then the code buffer's tokens when ok */
std::string encode_compile_result(const HlslCompileResult &result);
/* False for anything that is not a whole result, its code buffer included. */
bool decode_compile_result(const std::string &body, HlslCompileResult *result);

/* What the helper compiled ahead:
     the result as one field, then (name, found, text) per file read */
std::string encode_compiled_ahead(const HlslCompileResult &result, const std::vector<SourceRead> &read);
bool decode_compiled_ahead(const std::string &body, HlslCompileResult *result, std::vector<SourceRead> *read);

/* A program for the GL checker, and its verdict:
     cpu_seconds draw_recipe, then the code buffer's tokens
     verdict log          (verdict: a GlVerdict)
   With a draw recipe and a program that links, a second verdict follows the
   first once the checker has drawn it (kGlLinks, or kGlRefuses when GL
   refused the draw).
   The checker's first message, before any request, is a verdict too:
   kGlLinks once it has a context, kGlUnchecked with why it has none. */
enum GlVerdict { kGlLinks = 0, kGlRefuses = 1, kGlUnchecked = 2 };
std::string encode_gl_check(const ShaderCode &code, int cpu_seconds, const std::string &draw_recipe);
bool decode_gl_check(const std::string &body, ShaderCode *code, int *cpu_seconds, std::string *draw_recipe);
std::string encode_gl_verdict(GlVerdict verdict, const std::string &log);
bool decode_gl_verdict(const std::string &body, GlVerdict *verdict, std::string *log);

#endif
