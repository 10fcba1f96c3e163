/* The compile server's two messages, beside the code buffer they carry: the
   request (one entry point of one file) and the result. Each is written and
   read by one pair of functions here, used by both ends.

   A message is a run of fields, each a 32-bit little-endian length and that
   many bytes:
     request  cpu_seconds file entry profile flags, then (name, value) per define
     result   ok unreadable goes_on messages, then the code buffer's tokens when ok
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
    /* Set by the compile server: after this answer it compiles the entry point
       the caller asked for next last time, before it reads another request. */
    bool goes_on = false;
};

std::string encode_compile_request(const HlslCompileRequest &request, int cpu_seconds);
/* False for anything that is not a whole request. */
bool decode_compile_request(const std::string &body, HlslCompileRequest *request, int *cpu_seconds);

std::string encode_compile_result(const HlslCompileResult &result);
/* False for anything that is not a whole result, its code buffer included. */
bool decode_compile_result(const std::string &body, HlslCompileResult *result);

#endif
