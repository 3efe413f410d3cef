/*
 * Copies a file through zlib block by block, one function per direction. Each opens its source
 * first, so a source that cannot be opened leaves the destination untouched, and each counts a
 * failed close of the destination as a failed copy.
 */
#include "bindings/gzipcopy.h"

#include "core/fsutils.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace bw
{
namespace bindings
{
namespace
{
const size_t GzipBlockSize = 32768;
} // namespace

bool Compress(const std::wstring& source, const std::wstring& destination)
{
    core::FilePtr in(core::OpenFileW(source, "rb"));
    if (!in)
        return false;
    gzFile out = gzopen(core::ToSystemPath(destination).c_str(), "wb6");
    if (!out)
        return false;
    std::vector<char> block(GzipBlockSize);
    bool ok = true;
    for (;;)
    {
        const size_t read = std::fread(block.data(), 1, block.size(), in.get());
        // fread gives 0 at the end of the file and on an error alike; ferror tells them apart.
        if (read == 0)
        {
            ok = !std::ferror(in.get());
            break;
        }
        if (gzwrite(out, block.data(), static_cast<unsigned>(read)) != static_cast<int>(read))
        {
            ok = false;
            break;
        }
    }
    // The last block reaches the disk only when the stream closes.
    if (gzclose(out) != Z_OK)
        ok = false;
    return ok;
}

bool Uncompress(const std::wstring& source, const std::wstring& destination)
{
    gzFile in = gzopen(core::ToSystemPath(source).c_str(), "rb");
    if (!in)
        return false;
    core::FilePtr out(core::OpenFileW(destination, "wb"));
    if (!out)
    {
        // A gzFile has no owner that closes it, unlike FilePtr, so this early return must.
        gzclose(in);
        return false;
    }
    std::vector<char> block(GzipBlockSize);
    bool ok = true;
    for (;;)
    {
        const int read = gzread(in, block.data(), static_cast<unsigned>(block.size()));
        if (read <= 0)
        {
            // A stream cut short ends quietly with Z_BUF_ERROR.
            int error = Z_OK;
            gzerror(in, &error);
            ok = read == 0 && error != Z_BUF_ERROR;
            break;
        }
        if (std::fwrite(block.data(), 1, static_cast<size_t>(read), out.get()) != static_cast<size_t>(read))
        {
            ok = false;
            break;
        }
    }
    gzclose(in);
    // Released first so that the file is closed once, and by hand: fclose writes the buffered
    // rest, and a full disk may show only here.
    if (std::fclose(out.release()) != 0)
        ok = false;
    return ok;
}
} // namespace bindings
} // namespace bw
