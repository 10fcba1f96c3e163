// The example shader: everything the viewer gives a shader, in one file.
//
// Two entry points, both compiled for ps_3_0, each drawn over a 640x480 quad:
//   ps_main    runs first, into a 640x480 target of four 32-bit floats per pixel,
//              so it may write values below 0 and above 1;
//   ps_main_f  runs second, into the window, and reads the first pass's result
//              on sampler 0.
// Both receive:
//   TEXCOORD0  u from 0 to 1 left to right, v from 0 to 1 top to bottom;
//   c0.x       the elapsed time in seconds (every other constant is 0);
//   sampler 1  a 256x256 float texture with a moving figure of 1000 white
//              points, redrawn every frame, filtered linearly.
// Edit this file while the viewer runs and press F5 to see the change.

float4 time : register(c0);
sampler2D first_pass : register(s0);
sampler2D point_figure : register(s1);

float3 palette(float x)
{
    return 0.5 + 0.5 * cos(6.28318 * (x + float3(0.0, 0.33, 0.67)));
}

// Pass 1: slow rings of colour under the glowing point figure, in linear light.
float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float t = time.x;
    float2 p = (uv - 0.5) * float2(4.0 / 3.0, 1.0) * 2.0;
    float r = length(p);
    float rings = 0.5 + 0.5 * sin(10.0 * r - 1.5 * t);
    float3 colour = palette(0.2 * r + 0.05 * t) * (0.08 + 0.22 * rings);

    // A few taps around each texel turn the single-texel points into soft glows.
    float glow = 0.0;
    for (int y = -2; y <= 2; y++)
        for (int x = -2; x <= 2; x++)
            glow += tex2D(point_figure, uv + float2(x, y) / 256.0).r * exp(-0.6 * (x * x + y * y));
    colour += glow * float3(1.6, 1.1, 0.6);

    return float4(colour, 1.0);
}

// Pass 2: tone mapping of the float result, a vignette, and display gamma.
float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR
{
    float3 hdr = tex2D(first_pass, uv).rgb;
    float3 mapped = hdr / (1.0 + hdr);
    float2 d = uv - 0.5;
    mapped *= saturate(1.0 - 1.4 * dot(d, d));
    return float4(pow(mapped, 1.0 / 2.2), 1.0);
}
