/* A check of generated GLSL 330 core with glslang's GLSL front end, so that a
   shader that compiles here also compiles on the device. */
#ifndef LAYER_GLSL_CHECK_H
#define LAYER_GLSL_CHECK_H

#include <string>

/* True when `glsl` compiles as a fragment shader; else `log` says why. */
bool check_fragment_glsl(const std::string &glsl, std::string *log);

#endif
