sampler2D image;
float cutoff;
void Drop(float a) { if (a < cutoff) discard; }
float4 ps_main(float2 uv : TEXCOORD, float4 colour : COLOR) : COLOR
{
    float4 c = tex2D(image, uv) * colour;
    clip(c.a - 0.5);
    clip(c.rgb);
    Drop(c.a);
    for (float f = 1; f > 0; f -= 0.25) ++c.r;
    return c;
}
