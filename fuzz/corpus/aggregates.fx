struct Light { float3 dir; float4 colour; float weights[3]; };
struct Lit : Light { float2x2 m; };
static const Light lights[2] = { { {0, 1, 0}, {1, 1, 1, 1}, {0.5, 0.25, 0.25} },
                                 { {1, 0, 0}, {1, 0.5, 0.2, 1}, {1, 0, 0} } };
static float table[] = { 1, 2, 3, 4 };
float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    Lit l = (Lit)0;
    l.m = float2x2(uv, uv.yx);
    float s = 0;
    for (int i = 0; i < 2; i++)
        s += dot(lights[i].dir, float3(uv, 1)) * lights[i].weights[i] + table[i];
    return float4(mul(uv, l.m), s, 1);
}
float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1); }
