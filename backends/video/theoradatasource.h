// Where a clip's bytes come from. The kit reads through it on its worker
// thread once the clip exists (and on the creating thread while the clip is
// being made), never from two threads at once.
#pragma once

#include <cstdint>
#include <string>

class TheoraDataSource
{
public:
    virtual ~TheoraDataSource() = default;

    // Copies up to count bytes to output and advances; the number copied, 0
    // at the end.
    virtual int read(void* output, int count) = 0;
    // A name for messages.
    virtual std::string repr() = 0;
    virtual void seek(uint64_t position) = 0;
    virtual uint64_t size() = 0;
    virtual uint64_t tell() = 0;
};
