/* The SPIR-V fix-ups, on the module's words. */
#include "glsl/spirv_fixups.h"

#include <map>
#include <stddef.h>

namespace {

const uint32_t kOpFRem = 140;
const uint32_t kOpFMod = 141;
const uint32_t kOpTypePointer = 32;
const uint32_t kOpConstantNull = 46;
const uint32_t kOpVariable = 59;
const uint32_t kStorageClassPrivate = 6;

}  // namespace

/* Rule: HLSL's fmod and float % truncate; glslang emits OpFMod, GLSL's
   floored mod(). OpFRem has the truncating meaning and the same operands. */
void truncate_float_remainders(std::vector<uint32_t> *words)
{
    for (size_t at = 5; at < words->size();) {
        uint32_t count = (*words)[at] >> 16;
        if (((*words)[at] & 0xFFFF) == kOpFMod)
            (*words)[at] = (count << 16) | kOpFRem;
        if (count == 0)
            break;
        at += count;
    }
}

/* Rule: a static without an initializer starts at zero, a static local too
   (it keeps its value from one call to the next, so it is a module-level
   Private variable): the platform's registers start each pixel cleared,
   where a GLSL global without an initializer is undefined. Each Private
   OpVariable without one gets an OpConstantNull of its type. */
void zero_initialize_statics(std::vector<uint32_t> *words)
{
    std::vector<uint32_t> &in = *words;
    if (in.size() < 5)
        return;
    std::map<uint32_t, uint32_t> pointee;  // Private pointer type -> its type
    std::map<uint32_t, uint32_t> null;     // type -> its OpConstantNull
    std::vector<uint32_t> out(in.begin(), in.begin() + 5);
    out.reserve(in.size() + 16);
    for (size_t at = 5; at < in.size();) {
        uint32_t count = in[at] >> 16, op = in[at] & 0xFFFF;
        if (count == 0 || at + count > in.size())
            return;
        if (op == kOpTypePointer && count == 4 && in[at + 2] == kStorageClassPrivate)
            pointee[in[at + 1]] = in[at + 3];
        if (op == kOpVariable && count == 4 && in[at + 3] == kStorageClassPrivate && pointee.count(in[at + 1])) {
            uint32_t type = pointee[in[at + 1]];
            if (!null.count(type)) {
                null[type] = out[3]++;
                out.insert(out.end(), {(3u << 16) | kOpConstantNull, type, null[type]});
            }
            out.insert(out.end(), {(5u << 16) | kOpVariable, in[at + 1], in[at + 2], in[at + 3], null[type]});
        } else {
            out.insert(out.end(), in.begin() + at, in.begin() + at + count);
        }
        at += count;
    }
    words->swap(out);
}
