/* The draw recipe's encoding and the first-draw hook (see the header). */
#include "draw_recipe.h"

#include <stdint.h>
#include <string.h>

#include <functional>

namespace {

const DWORD kMaxSize = 1 << 16;
const DWORD kMaxTextures = 16;
const size_t kFixedNumbers = 8;
// Five numbers for unit, format, width, height and levels, then the 14 sampler states: 19 per
// texture. A recipe with two textures is 8 + 2 * 19 = 46 numbers, or 184 bytes.
const size_t kTextureNumbers = 5 + kRecipeSamplerStates;

// Null until a hook is set; layer_first_draw then does nothing.
FirstDrawHook g_first_draw;

}  // namespace

std::string encode_draw_recipe(const DrawRecipe &recipe)
{
    // The order here must match the indexes decode_draw_recipe reads, with the texture count last
    // of the fixed numbers.
    std::vector<uint32_t> numbers = {
        recipe.target_format, recipe.target_width, recipe.target_height, recipe.depth_format,
        recipe.fvf,           recipe.stride,       recipe.gl_mode,       (uint32_t)recipe.textures.size()};
    for (const RecipeTexture &texture : recipe.textures) {
        numbers.insert(numbers.end(), {texture.unit, texture.format, texture.width, texture.height, texture.levels});
        numbers.insert(numbers.end(), texture.states, texture.states + kRecipeSamplerStates);
    }
    // The numbers keep the machine's own byte order, so the reader must share it.
    return std::string(reinterpret_cast<const char *>(numbers.data()), numbers.size() * sizeof(uint32_t));
}

bool decode_draw_recipe(const std::string &bytes, DrawRecipe *recipe)
{
    if (bytes.size() % sizeof(uint32_t) != 0 || bytes.size() < kFixedNumbers * sizeof(uint32_t))
        return false;
    std::vector<uint32_t> numbers(bytes.size() / sizeof(uint32_t));
    // Copied rather than cast, since a string's bytes need not be aligned for uint32_t.
    memcpy(numbers.data(), bytes.data(), bytes.size());
    // Filled apart from *recipe, which stays untouched when decoding fails.
    DrawRecipe read;
    read.target_format = numbers[0];
    read.target_width = numbers[1];
    read.target_height = numbers[2];
    read.depth_format = numbers[3];
    read.fvf = numbers[4];
    read.stride = numbers[5];
    read.gl_mode = numbers[6];
    DWORD textures = numbers[7];
    auto size_ok = [](DWORD size) { return size >= 1 && size <= kMaxSize; };
    // The exact length keeps every index in the loop below within numbers, and refuses trailing
    // data.
    if (textures > kMaxTextures || numbers.size() != kFixedNumbers + textures * kTextureNumbers ||
        !size_ok(read.target_width) || !size_ok(read.target_height))
        return false;
    for (DWORD i = 0; i < textures; i++) {
        const uint32_t *at = &numbers[kFixedNumbers + i * kTextureNumbers];
        RecipeTexture texture;
        texture.unit = at[0];
        texture.format = at[1];
        texture.width = at[2];
        texture.height = at[3];
        texture.levels = at[4];
        memcpy(texture.states, at + 5, sizeof texture.states);
        // Formats and sampler states pass unchecked, and so do two textures naming the same unit.
        if (texture.unit >= kMaxTextures || !size_ok(texture.width) || !size_ok(texture.height) || texture.levels < 1 ||
            texture.levels > 13)
            return false;
        read.textures.push_back(texture);
    }
    *recipe = read;
    return true;
}

FirstDrawHook layer_set_first_draw_hook(FirstDrawHook hook)
{
    FirstDrawHook previous = g_first_draw;
    g_first_draw = hook;
    return previous;
}

// Equal GLSL gives equal keys within a run, but different texts can share one.
size_t draw_recipe_key(const std::string &glsl) { return std::hash<std::string>()(glsl); }

void layer_first_draw(size_t key, const DrawRecipe &recipe)
{
    if (g_first_draw)
        g_first_draw(key, recipe);
}
