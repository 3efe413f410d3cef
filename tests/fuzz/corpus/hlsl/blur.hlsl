// A five-tap blur: macros, a weight array, a loop.
#define TAPS 5
#define CENTRE (TAPS / 2)
sampler2D image : register(s0);
float texel : register(c0);
static const float Weights[TAPS] = {0.0625, 0.25, 0.375, 0.25, 0.0625};
static const float2 Offsets[] = {{-2, 0}, {-1, 0}, 0, 0, float2(1, 0), 2, 0};
float4 ps_main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 sum = 0;
    for (int i = 0; i < TAPS; i++)
        sum += Weights[i] * tex2D(image, uv + Offsets[i] * texel);
    int j;
    for (j = CENTRE; j >= 0; j -= 2)
    {
        const float k = j * 0.5;
        sum.a = max(sum.a, k);
    }
    return sum;
}
