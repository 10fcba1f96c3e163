// A typo in ps_main: the compile fails on line 5.
float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float4 colour = float4(uv, 0.0, 1.0);
    return colur;
}

float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR
{
    return float4(uv, 0.0, 1.0);
}
