// HLSL snippets that the translator accepts, shared by the translator's own
// tests and the tests that hand the result to the real device.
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
} // namespace bwtest
