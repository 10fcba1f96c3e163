// A heavy first pass for the frame benchmark: 64 steps of a ray march through
// a field of wobbling spheres, with no early exit, so every pixel costs the same.
float4 time : register(c0);
sampler2D first_pass : register(s0);
sampler2D point_figure : register(s1);

float scene(float3 p)
{
    float3 cell = frac(p) - 0.5;
    return length(cell) - 0.25 + 0.05 * sin(4.0 * p.x + time.x) * cos(4.0 * p.y);
}

float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float3 origin = float3(0.0, 0.0, time.x);
    float3 ray = normalize(float3((uv - 0.5) * float2(4.0 / 3.0, 1.0), 1.0));
    float distance = 0.0;
    for (int i = 0; i < 64; i++)
        distance += 0.5 * scene(origin + ray * distance);
    float fog = exp(-0.15 * distance);
    float glow = tex2D(point_figure, uv).r;
    return float4(fog * float3(0.9, 0.7, 0.5) + glow, 1.0);
}

float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR
{
    float3 hdr = tex2D(first_pass, uv).rgb;
    return float4(pow(hdr / (1.0 + hdr), 1.0 / 2.2), 1.0);
}
