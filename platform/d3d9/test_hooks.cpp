/* The test header's hooks into the Direct3D 9 half: surface read-back, the
   pacing switch, and its reset. */
#include "reset.h"
#include "texture.h"

#include <layer_test.h>

namespace {
bool g_pacing = true;
}

bool present_pacing_enabled() { return g_pacing; }
void layer_set_present_pacing(bool on) { g_pacing = on; }
void d3d9_test_reset() { g_pacing = true; }

bool layer_read_surface(IDirect3DSurface9 *interface, LayerImage *image)
{
    Surface *surface = dynamic_cast<Surface *>(interface);
    if (!surface || !image || !surface->device() || !surface->device()->make_current())
        return false;
    image->width = surface->width();
    image->height = surface->height();
    image->rgba.assign((size_t)image->width * image->height * 4, 0.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (surface->framebuffer) {
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->framebuffer);
        glReadPixels(0, 0, (GLsizei)image->width, (GLsizei)image->height, GL_RGBA, GL_FLOAT, image->rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)previous);
    } else {
        glActiveTexture(Device::kScratchUnit);
        glBindTexture(GL_TEXTURE_2D, surface->gl_texture);
        glGetTexImage(GL_TEXTURE_2D, (GLint)surface->level(), GL_RGBA, GL_FLOAT, image->rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Stored alpha of an X8 format is whatever the last draw wrote.
    if (surface->format()->opaque)
        for (size_t i = 3; i < image->rgba.size(); i += 4)
            image->rgba[i] = 1.0f;
    return glGetError() == GL_NO_ERROR;
}
