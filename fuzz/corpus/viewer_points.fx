// The point figure at its texel centres in the top-left 256x256 pixels, black elsewhere.
sampler2D point_figure : register(s1);

float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    return float4(0.0, 0.0, 0.0, 1.0);
}

float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR
{
    float2 pixel = uv * float2(640.0, 480.0);
    if (pixel.x > 256.0 || pixel.y > 256.0)
        return float4(0.0, 0.0, 0.0, 1.0);
    return float4(tex2D(point_figure, pixel / 256.0).rgb, 1.0);
}
