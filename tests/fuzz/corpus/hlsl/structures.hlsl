sampler2D image;
struct PS_INPUT
{
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};
struct PS_OUTPUT { float4 colour : SV_Target; };
struct Pair { float a, b; int n; };
static Pair shared;
Pair Make(float a) { Pair p = (Pair)0; p.a = a; p.n--; return p; }
PS_OUTPUT ps_main(PS_INPUT input)
{
    PS_OUTPUT o = (PS_OUTPUT)0;
    o.colour = tex2D(image, input.uv) * input.colour;
    o.colour.r += Make(shared.b).a;
    return o;
}
