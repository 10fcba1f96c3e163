/* Reference counts, what the device keeps alive, objects outliving their
   device or window, and the GL objects of a device's life. */
#include "device_fixture.h"

#include "draw_recipe.h"

#include <utility>
#include <vector>

// Pins down lifetimes by comparing reference counts, live-object counts and the layer's running
// totals of GL objects created and deleted. The tests read a count by calling AddRef, which
// returns the new value, and undo it with Release, so an expected number is one above the count
// held. Objects are released while still bound, kept past their device, or used after their window
// is destroyed. release_all shuts the viewer down early, so a test can compare the totals before
// TearDown runs.
TEST_F(DeviceTest, SurfacesAndBindingsHoldCountedReferences)
{
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *surface = NULL;
    ASSERT_EQ(
        device_->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT, &texture, NULL),
        D3D_OK);
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    // One for the texture, one for its surface, one for this AddRef.
    EXPECT_EQ(texture->AddRef(), 3u) << "GetSurfaceLevel adds one to the texture";
    EXPECT_EQ(texture->Release(), 2u);

    IDirect3DSurface9 *back_buffer = NULL;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer), D3D_OK);
    EXPECT_EQ(device_->AddRef(), 3u) << "GetBackBuffer adds one to the device";
    EXPECT_EQ(device_->Release(), 2u);
    EXPECT_EQ(back_buffer->Release(), 1u);

    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    // The two outside references, the binding to stage 0 and this AddRef.
    EXPECT_EQ(texture->AddRef(), 4u) << "SetTexture holds the texture";
    texture->Release();
    ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 5u) << "SetRenderTarget holds the texture of the surface";
    texture->Release();
    ASSERT_EQ(device_->SetTexture(0, NULL), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 4u);
    texture->Release();

    // Releasing the last outside reference leaves the bound render target alive.
    surface->Release();
    // Taken once the surface is released: the texture then has its creation reference and the
    // render target binding, so the next Release returns 1 and frees nothing.
    const int live = layer_live_objects();
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(layer_live_objects(), live);
    back_buffer = NULL;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer);
    ASSERT_EQ(device_->SetRenderTarget(0, back_buffer), D3D_OK);
    EXPECT_LT(layer_live_objects(), live) << "replacing the render target frees the released texture";
    back_buffer->Release();
}

TEST_F(DeviceTest, ReleasedButBoundObjectsKeepRendering)
{
    const float texels[] = {0.25f, 0.5f, 0.75f, 1.0f};
    IDirect3DTexture9 *source = float_texture(1, 1, texels);
    IDirect3DPixelShader9 *shader =
        hlsl_shader("sampler2D s : register(s0);\n"
                    "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv) * 2.0; }");
    ASSERT_NE(shader, nullptr);
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *target = NULL;
    make_float_target(640, 480, &texture, &target);
    ASSERT_EQ(device_->SetTexture(0, source), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(shader), D3D_OK);
    // The 1 left is the device's binding, which also keeps both pointers valid for the draw below.
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(shader->Release(), 1u);

    LayerImage image = draw_quad(target, shader);
    ASSERT_FALSE(image.rgba.empty());
    const float *p = pixel(image, 320, 240);
    // The shader doubles the texel: 0.25 becomes 0.5 and alpha 1 becomes 2, which a float target
    // keeps.
    EXPECT_EQ(p[0], 0.5f);
    EXPECT_EQ(p[3], 2.0f);
    target->Release();
    texture->Release();
    // TearDown releases the device with the texture and shader still bound:
    // they must go with it.
}

TEST_F(DeviceTest, ObjectsOutlivingTheDeviceStayHarmless)
{
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *surface = NULL;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, NULL),
              D3D_OK);
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    // Taken with the device still up, so the comparison shows that the shutdown deletes GL objects
    // and creates none, although a texture and a surface are still referenced.
    const LayerGlCounts before = layer_gl_counts();
    release_all();
    const LayerGlCounts after = layer_gl_counts();
    EXPECT_EQ(after.created, before.created);
    EXPECT_GT(after.deleted, before.deleted);

    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, NULL, 0), D3DERR_INVALIDCALL);
    LayerImage image;
    EXPECT_FALSE(layer_read_surface(surface, &image));
    // The count left is the texture's: releasing the surface returns 1, and the texture's own
    // Release then reaches 0.
    EXPECT_EQ(surface->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(DeviceTest, ADeviceDeletesEveryGlObjectItCreated)
{
    // Ends the fixture's device first, so that the totals cover one whole device life. The new
    // device goes into the same slots, where the second release_all finds it.
    release_all();
    const LayerGlCounts start = layer_gl_counts();
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params = g_present_params;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device_),
              D3D_OK);
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *surface = NULL;
    make_float_target(640, 480, &texture, &surface);
    IDirect3DPixelShader9 *shader = hlsl_shader("float4 main() : COLOR { return 1.0; }");
    ASSERT_NE(shader, nullptr);
    // Left bound on purpose: the releases below do not unbind it, so the device's shutdown has to
    // free it.
    device_->SetTexture(0, texture);
    draw_quad(surface, shader);
    surface->Release();
    texture->Release();
    shader->Release();
    release_all();
    const LayerGlCounts end = layer_gl_counts();
    EXPECT_GT(end.created, start.created);
    // Differences are compared because the totals already include the fixture's first device.
    EXPECT_EQ(end.created - start.created, end.deleted - start.deleted);
}

TEST_F(DeviceTest, CallsAfterTheWindowIsGoneFailQuietly)
{
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *surface = NULL;
    ASSERT_EQ(
        device_->CreateTexture(64, 64, 1, D3DUSAGE_DYNAMIC, D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT, &texture, NULL),
        D3D_OK);
    texture->GetSurfaceLevel(0, &surface);
    device_->SetTexture(1, texture);
    // Taken before the window goes. The totals must be the same at the end, so the calls in
    // between and the final shutdown may neither create nor delete a GL object.
    const LayerGlCounts before = layer_gl_counts();
    // The Win32 half's reset destroys every window, as if from outside.
    layer_reset();

    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, NULL, 0), D3D_OK);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->Clear(0, NULL, kClearAll, 0, 1.0f, 0), D3D_OK);
    device_->SetFVF(kScreenFvf);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kScreenQuad, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    // The other drawing calls still report success; Present is where the caller learns of the
    // loss.
    EXPECT_EQ(device_->Present(NULL, NULL, NULL, NULL), D3DERR_DEVICELOST);
    // Starts as a non-null pointer so that the null check proves the failing call cleared it. It
    // is a borrowed copy and holds no reference.
    IDirect3DTexture9 *more = texture;
    EXPECT_NE(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &more, NULL), D3D_OK);
    EXPECT_EQ(more, nullptr);
    surface->Release();
    texture->Release();
    release_all();
    const LayerGlCounts after = layer_gl_counts();
    EXPECT_EQ(after.created, before.created) << "no GL call once the window is gone";
    EXPECT_EQ(after.deleted, before.deleted) << "no GL call once the window is gone";
}

namespace {

std::vector<std::pair<size_t, DrawRecipe>> g_first_draws;

void record_first_draw(size_t key, const DrawRecipe &recipe) { g_first_draws.push_back({key, recipe}); }

}  // namespace

/* Each shader's first draw, and only that, is reported with the state it was
   drawn with, for the compiler half to draw its next version so elsewhere. */
TEST_F(DeviceTest, AShadersFirstDrawIsReportedWithItsState)
{
    g_first_draws.clear();
    FirstDrawHook before = layer_set_first_draw_hook(record_first_draw);
    const float texels[4 * 6 * 4] = {};  // RGBA
    Ref<IDirect3DTexture9> source(float_texture(4, 6, texels));
    Ref<IDirect3DTexture9> texture;
    Ref<IDirect3DSurface9> target;
    make_float_target(640, 480, texture.out(), target.out());
    ASSERT_EQ(device_->SetTexture(2, source.get()), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(2, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR), D3D_OK);
    const char *const source_text = "sampler2D s : register(s2);\n"
                                    "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }";
    Ref<IDirect3DPixelShader9> shader(hlsl_shader(source_text));
    Ref<IDirect3DPixelShader9> same(hlsl_shader(source_text));
    ASSERT_TRUE(shader && same);
    draw_quad(target.get(), shader.get());
    draw_quad(target.get(), shader.get());
    draw_quad(target.get(), same.get());
    draw_quad(target.get(), NULL);
    layer_set_first_draw_hook(before);

    ASSERT_EQ(g_first_draws.size(), 2u) << "once per shader object, and none for the fixed-function default";
    EXPECT_EQ(g_first_draws[0].first, g_first_draws[1].first) << "the same code, the same key";
    const DrawRecipe &recipe = g_first_draws[0].second;
    EXPECT_EQ(recipe.target_format, (DWORD)D3DFMT_A32B32G32R32F);
    EXPECT_EQ(recipe.target_width, 640u);
    EXPECT_EQ(recipe.target_height, 480u);
    EXPECT_EQ(recipe.fvf, kScreenFvf);
    EXPECT_EQ(recipe.stride, sizeof(ScreenVertex));
    EXPECT_EQ(recipe.gl_mode, 5u) << "GL_TRIANGLE_STRIP";
    ASSERT_EQ(recipe.textures.size(), 16u);
    const RecipeTexture &unit = recipe.textures[2];
    EXPECT_EQ(unit.format, (DWORD)D3DFMT_A32B32G32R32F);
    EXPECT_EQ(unit.width, 4u);
    EXPECT_EQ(unit.height, 6u);
    EXPECT_EQ(unit.levels, 1u);
    EXPECT_EQ(unit.states[D3DSAMP_ADDRESSU], (DWORD)D3DTADDRESS_BORDER);
    EXPECT_EQ(unit.states[D3DSAMP_MIPFILTER], (DWORD)D3DTEXF_LINEAR);
    EXPECT_EQ(recipe.textures[0].format, 0u) << "nothing bound";
    DrawRecipe decoded;
    ASSERT_TRUE(decode_draw_recipe(encode_draw_recipe(recipe), &decoded));
    EXPECT_EQ(encode_draw_recipe(decoded), encode_draw_recipe(recipe));
}
