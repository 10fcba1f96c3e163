Texture2D tex;
sampler s;
struct A { int2 a; Texture2D t; float c; };
struct B { float a[2]; Texture2D t; int c; };
struct C { int a[2]; Texture2D t; float c; float4 d; Texture2D e; };
float4 k : register(c4);
float4 ps_main(float2 p : VPOS) : COLOR { A a = {k.x, 2, tex, 3.5}; B b = (struct B) a; C c = {1, 2, tex, 4, 5, 6, 7, 8, tex}; A d; d = (A) c;
    B e; e = c; return float4(b.a[0], b.c, d.c, e.c); }
