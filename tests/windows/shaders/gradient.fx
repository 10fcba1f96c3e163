// The uv gradient from both passes: Wine's compiler handles only plain arithmetic, no tex2D.
float4 ps_main(float2 uv : TEXCOORD0) : COLOR0
{
    return float4(uv.x, uv.y, 0.0, 1.0);
}

float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR0
{
    return float4(uv.x, uv.y, 0.0, 1.0);
}
