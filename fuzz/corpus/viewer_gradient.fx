// Pass 1 writes the texture coordinate; pass 2 shows pass 1's result unchanged.
sampler2D first_pass : register(s0);

float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    return float4(uv, 0.0, 1.0);
}

float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(first_pass, uv);
}
