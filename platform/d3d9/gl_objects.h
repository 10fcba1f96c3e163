/* Every OpenGL object of the Direct3D 9 half is created and deleted through
   these functions, so the test header can tell how many a frame creates. */
#ifndef LAYER_D3D9_GL_OBJECTS_H
#define LAYER_D3D9_GL_OBJECTS_H

#include <epoxy/gl.h>

enum GlKind {
    kGlTexture,
    kGlFramebuffer,
    kGlRenderbuffer,
    kGlBuffer,
    kGlVertexArray,
    kGlSampler,
    kGlVertexShader,
    kGlFragmentShader,
    kGlProgram,
};

GLuint gl_create(GlKind kind);
void gl_delete(GlKind kind, GLuint name);

#endif
