/* The compile server's messages, beside the code buffer they carry: the
   request (one entry point of one file), the result, and what the server's
   child that compiles ahead sends it (a result and the files it read). Each
   is written and read by one pair of functions here, used by both ends.

   A message is a run of fields, each a 32-bit little-endian length and that
   many bytes:
     request  cpu_seconds file entry profile flags, then (name, value) per define
     result   ok unreadable messages, then the code buffer's tokens when ok
     ahead    the result, then (name, found, text) per file read
   Numbers travel as decimal text. The caller's working directory travels
   beside the request as a descriptor, not in it. */
#ifndef LAYER_COMPILE_MESSAGES_H
#define LAYER_COMPILE_MESSAGES_H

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

std::string encode_compile_request(const HlslCompileRequest &request, int cpu_seconds);
/* False for anything that is not a whole request. */
bool decode_compile_request(const std::string &body, HlslCompileRequest *request, int *cpu_seconds);

std::string encode_compile_result(const HlslCompileResult &result);
/* False for anything that is not a whole result, its code buffer included. */
bool decode_compile_result(const std::string &body, HlslCompileResult *result);

std::string encode_compiled_ahead(const HlslCompileResult &result, const std::vector<SourceRead> &read);
bool decode_compiled_ahead(const std::string &body, HlslCompileResult *result, std::vector<SourceRead> *read);

#endif
