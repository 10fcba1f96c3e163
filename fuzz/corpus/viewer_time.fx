// Pass 1 writes c0 as it is; pass 2 writes it again, to see both passes' view of it.
float4 time : register(c0);

float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    return time;
}

float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR
{
    return float4(time.x / 1000.0, 0.0, 0.0, 1.0);
}
