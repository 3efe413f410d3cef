// The identifier pool: one shared, never-freed copy of every distinct
// String<char, 88> identifier, so that pooled identifiers compare by pointer.
#pragma once

#include "core/bwstring.h"

namespace bw
{
typedef String<char, 88> Identifier;

// Creates the pool's ordered set (InternString does it on first use).
void CreateStringPool();

// The pooled copy of id; equal texts always give the same pointer. The copy
// is a view: a record whose capacity field is its own size (length + 1, at
// least 2), so only its text may be read; copying it by value is safe.
// Thread-safe.
const Identifier* InternString(const Identifier& id);
} // namespace bw
