// The first error of a translation. The lexer, parser and checker throw it;
// the translator catches it at its boundary and reports "line:column: message".
#pragma once

#include "backends/hlsl/hlslast.h"

#include <string>

namespace bw
{
namespace platform
{
namespace hlsl
{
struct CompileError
{
    SourcePos pos;
    std::string message;
};

[[noreturn]] inline void Fail(const SourcePos& pos, const std::string& message)
{
    throw CompileError{pos, message};
}

// Quoted for messages: 'text'.
inline std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}
} // namespace hlsl
} // namespace platform
} // namespace bw
