float time : register(c0);
float4 tint : register(c[2]);
float4x4 view : register(c4);
int count;
bool flip;
sampler2D image : register(s1);
sampler plain;
float4 ps_main(float2 uv : TEXCOORD0, float2 pos : VPOS) : COLOR
{
    float4 c = tex2D(image, uv) * tint + tex2D(plain, uv.yx);
    if (flip)
        c = c.abgr;
    for (int i = 0; i < count; i++)
        c = mul(c, view);
    return c + fmod(time, 2.0) + pos.x % 3;
}
float4 ps_main_f(float face : VFACE) : COLOR { return face > 0 ? 1 : 0; }
