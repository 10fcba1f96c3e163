// A long shader for the compile benchmark: the 64-step ray march of heavy.fx
// with its helpers repeated, each copy a little different, about 500 lines.
float4 time : register(c0);
sampler2D first_pass : register(s0);
sampler2D point_figure : register(s1);

float scene0(float3 p)
{
    float3 cell = frac(p * 1.0) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 1) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal0(float3 p)
{
    const float e = 0.001;
    float d = scene0(p);
    return normalize(float3(scene0(p + float3(e, 0, 0)) - d,
                            scene0(p + float3(0, e, 0)) - d,
                            scene0(p + float3(0, 0, e)) - d));
}

float3 shade0(float3 p, float3 ray)
{
    float3 n = normal0(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene1(float3 p)
{
    float3 cell = frac(p * 1.125) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 2) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal1(float3 p)
{
    const float e = 0.001;
    float d = scene1(p);
    return normalize(float3(scene1(p + float3(e, 0, 0)) - d,
                            scene1(p + float3(0, e, 0)) - d,
                            scene1(p + float3(0, 0, e)) - d));
}

float3 shade1(float3 p, float3 ray)
{
    float3 n = normal1(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene2(float3 p)
{
    float3 cell = frac(p * 1.25) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 3) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal2(float3 p)
{
    const float e = 0.001;
    float d = scene2(p);
    return normalize(float3(scene2(p + float3(e, 0, 0)) - d,
                            scene2(p + float3(0, e, 0)) - d,
                            scene2(p + float3(0, 0, e)) - d));
}

float3 shade2(float3 p, float3 ray)
{
    float3 n = normal2(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene3(float3 p)
{
    float3 cell = frac(p * 1.375) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 4) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal3(float3 p)
{
    const float e = 0.001;
    float d = scene3(p);
    return normalize(float3(scene3(p + float3(e, 0, 0)) - d,
                            scene3(p + float3(0, e, 0)) - d,
                            scene3(p + float3(0, 0, e)) - d));
}

float3 shade3(float3 p, float3 ray)
{
    float3 n = normal3(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene4(float3 p)
{
    float3 cell = frac(p * 1.5) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 5) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal4(float3 p)
{
    const float e = 0.001;
    float d = scene4(p);
    return normalize(float3(scene4(p + float3(e, 0, 0)) - d,
                            scene4(p + float3(0, e, 0)) - d,
                            scene4(p + float3(0, 0, e)) - d));
}

float3 shade4(float3 p, float3 ray)
{
    float3 n = normal4(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene5(float3 p)
{
    float3 cell = frac(p * 1.625) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 6) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal5(float3 p)
{
    const float e = 0.001;
    float d = scene5(p);
    return normalize(float3(scene5(p + float3(e, 0, 0)) - d,
                            scene5(p + float3(0, e, 0)) - d,
                            scene5(p + float3(0, 0, e)) - d));
}

float3 shade5(float3 p, float3 ray)
{
    float3 n = normal5(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene6(float3 p)
{
    float3 cell = frac(p * 1.75) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 7) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal6(float3 p)
{
    const float e = 0.001;
    float d = scene6(p);
    return normalize(float3(scene6(p + float3(e, 0, 0)) - d,
                            scene6(p + float3(0, e, 0)) - d,
                            scene6(p + float3(0, 0, e)) - d));
}

float3 shade6(float3 p, float3 ray)
{
    float3 n = normal6(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene7(float3 p)
{
    float3 cell = frac(p * 1.875) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 8) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal7(float3 p)
{
    const float e = 0.001;
    float d = scene7(p);
    return normalize(float3(scene7(p + float3(e, 0, 0)) - d,
                            scene7(p + float3(0, e, 0)) - d,
                            scene7(p + float3(0, 0, e)) - d));
}

float3 shade7(float3 p, float3 ray)
{
    float3 n = normal7(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene8(float3 p)
{
    float3 cell = frac(p * 2.0) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 9) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal8(float3 p)
{
    const float e = 0.001;
    float d = scene8(p);
    return normalize(float3(scene8(p + float3(e, 0, 0)) - d,
                            scene8(p + float3(0, e, 0)) - d,
                            scene8(p + float3(0, 0, e)) - d));
}

float3 shade8(float3 p, float3 ray)
{
    float3 n = normal8(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene9(float3 p)
{
    float3 cell = frac(p * 2.125) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 10) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal9(float3 p)
{
    const float e = 0.001;
    float d = scene9(p);
    return normalize(float3(scene9(p + float3(e, 0, 0)) - d,
                            scene9(p + float3(0, e, 0)) - d,
                            scene9(p + float3(0, 0, e)) - d));
}

float3 shade9(float3 p, float3 ray)
{
    float3 n = normal9(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene10(float3 p)
{
    float3 cell = frac(p * 2.25) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 11) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal10(float3 p)
{
    const float e = 0.001;
    float d = scene10(p);
    return normalize(float3(scene10(p + float3(e, 0, 0)) - d,
                            scene10(p + float3(0, e, 0)) - d,
                            scene10(p + float3(0, 0, e)) - d));
}

float3 shade10(float3 p, float3 ray)
{
    float3 n = normal10(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene11(float3 p)
{
    float3 cell = frac(p * 2.375) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 12) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal11(float3 p)
{
    const float e = 0.001;
    float d = scene11(p);
    return normalize(float3(scene11(p + float3(e, 0, 0)) - d,
                            scene11(p + float3(0, e, 0)) - d,
                            scene11(p + float3(0, 0, e)) - d));
}

float3 shade11(float3 p, float3 ray)
{
    float3 n = normal11(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene12(float3 p)
{
    float3 cell = frac(p * 2.5) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 13) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal12(float3 p)
{
    const float e = 0.001;
    float d = scene12(p);
    return normalize(float3(scene12(p + float3(e, 0, 0)) - d,
                            scene12(p + float3(0, e, 0)) - d,
                            scene12(p + float3(0, 0, e)) - d));
}

float3 shade12(float3 p, float3 ray)
{
    float3 n = normal12(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene13(float3 p)
{
    float3 cell = frac(p * 2.625) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 14) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal13(float3 p)
{
    const float e = 0.001;
    float d = scene13(p);
    return normalize(float3(scene13(p + float3(e, 0, 0)) - d,
                            scene13(p + float3(0, e, 0)) - d,
                            scene13(p + float3(0, 0, e)) - d));
}

float3 shade13(float3 p, float3 ray)
{
    float3 n = normal13(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene14(float3 p)
{
    float3 cell = frac(p * 2.75) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 15) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal14(float3 p)
{
    const float e = 0.001;
    float d = scene14(p);
    return normalize(float3(scene14(p + float3(e, 0, 0)) - d,
                            scene14(p + float3(0, e, 0)) - d,
                            scene14(p + float3(0, 0, e)) - d));
}

float3 shade14(float3 p, float3 ray)
{
    float3 n = normal14(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float scene15(float3 p)
{
    float3 cell = frac(p * 2.875) - 0.5;
    float wobble = 0.05 * sin(4.0 * p.x + time.x * 16) * cos(4.0 * p.y);
    return length(cell) - 0.25 + wobble;
}

float3 normal15(float3 p)
{
    const float e = 0.001;
    float d = scene15(p);
    return normalize(float3(scene15(p + float3(e, 0, 0)) - d,
                            scene15(p + float3(0, e, 0)) - d,
                            scene15(p + float3(0, 0, e)) - d));
}

float3 shade15(float3 p, float3 ray)
{
    float3 n = normal15(p);
    float3 light = normalize(float3(0.3, 0.8, -0.5));
    float diffuse = saturate(dot(n, light));
    float rim = pow(1.0 - saturate(dot(n, -ray)), 3.0);
    return diffuse * float3(0.9, 0.7, 0.5) + rim * 0.2;
}

float march(float3 origin, float3 ray, int which)
{
    float distance = 0.0;
    for (int i = 0; i < 64; i++)
    {
        float3 p = origin + ray * distance;
        float d = 0.0;
        if (which == 0)
            d = scene0(p);
        if (which == 1)
            d = scene1(p);
        if (which == 2)
            d = scene2(p);
        if (which == 3)
            d = scene3(p);
        if (which == 4)
            d = scene4(p);
        if (which == 5)
            d = scene5(p);
        if (which == 6)
            d = scene6(p);
        if (which == 7)
            d = scene7(p);
        if (which == 8)
            d = scene8(p);
        if (which == 9)
            d = scene9(p);
        if (which == 10)
            d = scene10(p);
        if (which == 11)
            d = scene11(p);
        if (which == 12)
            d = scene12(p);
        if (which == 13)
            d = scene13(p);
        if (which == 14)
            d = scene14(p);
        if (which == 15)
            d = scene15(p);
        distance += 0.5 * d;
    }
    return distance;
}

float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float3 origin = float3(0.0, 0.0, time.x);
    float3 ray = normalize(float3((uv - 0.5) * float2(4.0 / 3.0, 1.0), 1.0));
    int which = (int)(frac(time.x * 0.1) * 16.0);
    float distance = march(origin, ray, which);
    float3 p = origin + ray * distance;
    float3 colour = 0;
    if (which == 0)
        colour = shade0(p, ray);
    if (which == 1)
        colour = shade1(p, ray);
    if (which == 2)
        colour = shade2(p, ray);
    if (which == 3)
        colour = shade3(p, ray);
    if (which == 4)
        colour = shade4(p, ray);
    if (which == 5)
        colour = shade5(p, ray);
    if (which == 6)
        colour = shade6(p, ray);
    if (which == 7)
        colour = shade7(p, ray);
    if (which == 8)
        colour = shade8(p, ray);
    if (which == 9)
        colour = shade9(p, ray);
    if (which == 10)
        colour = shade10(p, ray);
    if (which == 11)
        colour = shade11(p, ray);
    if (which == 12)
        colour = shade12(p, ray);
    if (which == 13)
        colour = shade13(p, ray);
    if (which == 14)
        colour = shade14(p, ray);
    if (which == 15)
        colour = shade15(p, ray);
    float fog = exp(-0.15 * distance);
    float glow = tex2D(point_figure, uv).r;
    return float4(fog * colour + glow, 1.0);
}

float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR
{
    float3 hdr = tex2D(first_pass, uv).rgb;
    return float4(pow(hdr / (1.0 + hdr), 1.0 / 2.2), 1.0);
}
