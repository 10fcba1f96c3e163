Texture2D tex;
sampler s;
sampler s2;
static Texture2D st = tex;
static Texture2D given;
float4 ps_main() : COLOR { Texture2D local = tex; given = tex;
    return st.Sample(s, float2(0.5, 0.5)) + 10 * local.Sample(s2, float2(0.5, 0.5)) + 100 * given.Sample(s, float2(0.5, 0.5)); }
