// Builds the syntax tree of a token list. Types are not checked here; the
// tree only records what was written.
#pragma once

#include "backends/hlsl/hlslast.h"
#include "backends/hlsl/hlsllexer.h"

#include <vector>

namespace bw
{
namespace platform
{
namespace hlsl
{
// Nesting bound of expressions and statements, so that the recursive passes
// after the parser cannot exhaust the stack on hostile input.
const int kMaxNesting = 200;

// Elements of an array at most.
const int kMaxArraySize = 256;

// Throws CompileError at the first syntax error.
Program Parse(const std::vector<Token>& tokens);
} // namespace hlsl
} // namespace platform
} // namespace bw
