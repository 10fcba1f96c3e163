// Only the first pass: loading stops after "ps_main".
float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    return float4(uv, 0.0, 1.0);
}
