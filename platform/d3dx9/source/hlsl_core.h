/* The two types every stage of the compiler shares: the source texts by file
   name, and a diagnostic a stage adds when it refuses the shader. */
#ifndef LAYER_HLSL_CORE_H
#define LAYER_HLSL_CORE_H

#include <map>
#include <string>

/* Source texts by file name, as glslang names them in its messages. */
typedef std::map<std::string, std::string> SourceFiles;

/* An error a stage finds in the text or on glslang's tree. */
struct HlslDiagnostic {
    std::string file;
    int line = 0;  // 0: glslang kept no location; `name` says what to look for
    int column = 0;
    std::string name;
    std::string text;
};

#endif
