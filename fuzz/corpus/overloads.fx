#define SCALE 2.0
half shade(half x) { return x * 0.5; }
float shade(float x) { return x * SCALE; }
float2 shade(float2 x) { return x.yx; }
#if SCALE > 1
float pick(float a, float b) { return max(a, b); }
#else
float pick(float a, float b) { return min(a, b); }
#endif
float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    half h = (half)uv.x;
    switch ((int)(uv.y * 4)) {
    case 0: h = shade(h); break;
    case 1: return float4(shade(uv), 0, 1);
    default: break;
    }
    return float4(shade(uv.x), h, pick(uv.x, uv.y), 1);
}
float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { return sin(uv.x) * cos(uv.y) + atan2(uv.y, uv.x); }
