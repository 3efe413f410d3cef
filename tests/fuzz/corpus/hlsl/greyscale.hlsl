sampler2D image : register(s0);
float amount;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 c = tex2D(image, uv);
    float grey = dot(c.rgb, float3(0.299, 0.587, 0.114));
    return float4(lerp(c.rgb, grey, amount), c.a);
}
