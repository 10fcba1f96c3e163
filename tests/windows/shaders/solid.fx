// One colour everywhere, (51, 102, 153) in 8 bits, written by both passes.
float4 ps_main(float2 uv : TEXCOORD0) : COLOR0
{
    return float4(0.2, 0.4, 0.6, 1.0);
}

float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR0
{
    return float4(0.2, 0.4, 0.6, 1.0);
}
