/* The sampler states a device keeps, as GL sampler parameters: for the
   device's own samplers and for a draw of its programs elsewhere. */
#ifndef LAYER_D3D9_SAMPLER_STATES_H
#define LAYER_D3D9_SAMPLER_STATES_H

#include <d3d9.h>
#include <epoxy/gl.h>

/* GL has MIRROR_CLAMP_TO_EDGE, the platform's mirror-once address mode. */
bool gl_has_mirror_once();

/* `states` indexed by D3DSAMPLERSTATETYPE, up to D3DSAMP_DMAPOFFSET. */
void sampler_apply_states(GLuint sampler, const DWORD *states, bool mirror_once);

#endif
