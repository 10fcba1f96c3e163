static const float bayer[2][2] = {0, 2, 3, 1};
float4 ps_main(float2 p : VPOS) : COLOR
{
    float4 c[2][3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    int i = (int)p.x % 2;
    return c[1][i] + bayer[i][(int)c[0][0].x] + c[1 - i][bayer[1][0] - 1].y;
}
