// One colour everywhere, (51, 102, 153) in 8 bits, carried through the float target.
sampler2D first_pass : register(s0);

float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    return float4(0.2, 0.4, 0.6, 1.0);
}

float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(first_pass, uv);
}
