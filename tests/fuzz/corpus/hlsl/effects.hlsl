sampler s;
float t : register(c1);
float2 centre;
static const float3 W = float3(0.3, 0.6, 0.1);
float3 Invert(float3 c) { return 1 - c; }
float4 ps_main(float2 uv : TEXCOORD, float4 colour : COLOR) : SV_Target
{
    float4 c = tex2D(s, uv) * colour;
    float d = length(uv - centre);
    if (d > t && !(uv.x < 0))
        c.rgb = Invert(c.rgb);
    else
        c.rgb *= smoothstep(0.2, 0.8, d) + step(0.5, frac(floor(uv.y * 8) / 2));
    c.a = c.a > 0.5 ? saturate(pow(abs(sin(t)), 2.2) * cos(t)) : clamp(sqrt(c.a), 0, max(min(d, 1), 0.5));
    return (float4)(int)c.r + c;
}
