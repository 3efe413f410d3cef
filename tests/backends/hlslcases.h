// HLSL snippets that the translator accepts, shared by the translator's own
// tests and the tests that hand the result to the real device; and the
// effects those tests draw, which the compiler's benchmark compiles too.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bwtest
{
struct Accepted
{
    const char* name;
    std::string source;
    const char* glsl; // a piece the output must hold
};

inline void PrintTo(const Accepted& c, std::ostream* os)
{
    *os << c.name;
}

// A shader around one body (which starts on line 6, column 1), with a
// sampler and a float (c0), float2 (c1) and float4 (c2) uniform to work on.
std::string WithBody(const std::string& body);

const std::vector<Accepted>& AcceptedHlsl();

// "amount" blends each texel towards its luma.
extern const char kGreyscale[];
// A three-tap horizontal blur (weights 1/4, 1/2, 1/4, "texel" apart) written
// out by hand, and written with a macro, a weight array, a loop and structures.
extern const char kBlurByHand[];
extern const char kBlurWithLoop[];
// 1 - texel.bgr * colour.rgb, from parameters, and through structures.
extern const char kInvert[];
extern const char kInvertWithStructures[];
// An alpha test: body runs between reading the texel c and returning it;
// Drop(alpha) discards below one half.
std::string AlphaTestEffect(const std::string& body);
} // namespace bwtest
