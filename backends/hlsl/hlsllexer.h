// Splits HLSL source into tokens: identifiers (keywords included), numbers,
// punctuation. Comments and white space are dropped; a NUL byte ends the text.
// Object-like macros (#define NAME tokens) are expanded here, their tokens
// placed where the name is used.
#pragma once

#include "backends/hlsl/hlslast.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bw
{
namespace platform
{
namespace hlsl
{
enum class TokenKind
{
    Identifier,
    Number,
    Punct,
    End
};

struct Token
{
    TokenKind kind = TokenKind::End;
    std::string text;
    SourcePos pos;
    double value = 0.0; // Number
    bool isInt = false; // Number without '.', exponent or suffix
};

// Throws CompileError at the first character that starts no token. The last
// token is always End, placed just after the text.
std::vector<Token> Tokenize(const char* source, size_t length);
} // namespace hlsl
} // namespace platform
} // namespace bw
