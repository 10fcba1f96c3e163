/* A scratch folder of shader files for the compiler's tests: the test runs
   inside it, so sources are named as the viewer names them ("main.fx"). */
#ifndef SHADER_FILES_H
#define SHADER_FILES_H

#include "scratch_folder.h"

#include <windows.h>

#include <string>

class ShaderFiles {
public:
    /* Writes the files of `text`: main.fx, then one more file after each
       line "//-- file NAME". NULL writes nothing. Removes the files before. */
    void write(const char *text);

private:
    ScratchFolder folder_;
};

struct ID3DXBuffer;

/* The maps and GLSL of a code buffer; empty when it does not decode. */
std::string code_listing(ID3DXBuffer *code);

/* Compiles main.fx as the viewer does; the listing or the messages. */
struct Compiled {
    HRESULT hr = E_FAIL;
    std::string listing;   // maps and GLSL, empty on failure
    std::string messages;  // empty when no message buffer came back
    bool code_returned = false;
};
Compiled compile_main_fx(const char *entry, const char *profile = "ps_3_0");

#endif
