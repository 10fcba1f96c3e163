/* Counted creation and deletion of OpenGL objects. */
#include "gl_objects.h"

#include <layer_test.h>

namespace {
LayerGlCounts g_counts;
}

GLuint gl_create(GlKind kind)
{
    GLuint name = 0;
    switch (kind) {
    case kGlTexture: glGenTextures(1, &name); break;
    case kGlFramebuffer: glGenFramebuffers(1, &name); break;
    case kGlRenderbuffer: glGenRenderbuffers(1, &name); break;
    case kGlBuffer: glGenBuffers(1, &name); break;
    case kGlVertexArray: glGenVertexArrays(1, &name); break;
    case kGlSampler: glGenSamplers(1, &name); break;
    case kGlVertexShader: name = glCreateShader(GL_VERTEX_SHADER); break;
    case kGlFragmentShader: name = glCreateShader(GL_FRAGMENT_SHADER); break;
    case kGlProgram: name = glCreateProgram(); break;
    }
    if (name)
        g_counts.created++;
    return name;
}

void gl_delete(GlKind kind, GLuint name)
{
    if (!name)
        return;
    switch (kind) {
    case kGlTexture: glDeleteTextures(1, &name); break;
    case kGlFramebuffer: glDeleteFramebuffers(1, &name); break;
    case kGlRenderbuffer: glDeleteRenderbuffers(1, &name); break;
    case kGlBuffer: glDeleteBuffers(1, &name); break;
    case kGlVertexArray: glDeleteVertexArrays(1, &name); break;
    case kGlSampler: glDeleteSamplers(1, &name); break;
    case kGlVertexShader:
    case kGlFragmentShader: glDeleteShader(name); break;
    case kGlProgram: glDeleteProgram(name); break;
    }
    g_counts.deleted++;
}

LayerGlCounts layer_gl_counts() { return g_counts; }
