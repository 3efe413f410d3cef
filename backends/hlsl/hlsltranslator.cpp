/*
 * Turns HLSL source into GLSL by running tokenizer, parser, checker and writer in turn, and
 * separately wraps GLSL text into a byte block. Compile errors thrown by a stage end up as text in
 * the result.
 */
#include "backends/hlsl/hlsltranslator.h"

#include "backends/hlsl/glslwriter.h"
#include "backends/hlsl/hlslerror.h"
#include "backends/hlsl/hlsllexer.h"
#include "backends/hlsl/hlslparser.h"
#include "platform/win32/littleendian.h"

#include <cstring>

namespace bw
{
namespace platform
{
namespace hlsl
{
namespace
{
const char kProfile[] = "ps_2_0";
} // namespace

Translation TranslateHlsl(const char* source, size_t length, const char* entry, const char* profile)
{
    Translation result;
    if (!entry || !*entry)
    {
        result.error = "no entry point given";
        return result;
    }
    if (!profile || std::strcmp(profile, kProfile) != 0)
    {
        result.error = "profile " + Quote(profile ? profile : "") + " is not supported (only ps_2_0)";
        return result;
    }
    try
    {
        // A null source is read as empty text with length 0, so the caller's length is never
        // applied to the literal.
        CheckedProgram program = Check(Parse(Tokenize(source ? source : "", source ? length : 0)), entry);
        result.glsl = WriteGlsl(program);
        result.uniforms = program.uniforms;
        // Set last, so a CompileError from any stage leaves it false.
        result.ok = true;
    }
    catch (const CompileError& error)
    {
        result.error =
            std::to_string(error.pos.line) + ":" + std::to_string(error.pos.column) + ": " + error.message;
    }
    return result;
}

std::vector<unsigned char> PackCode(const std::string& glsl)
{
    std::vector<unsigned char> bytes(BWPS_MAGIC, BWPS_MAGIC + sizeof BWPS_MAGIC);
    // The four bytes must exist before the version is written through the pointer; a 10-character
    // GLSL then adds 11 bytes, its NUL included.
    bytes.resize(bytes.size() + 4);
    WriteU32LE(&bytes[sizeof BWPS_MAGIC], BWPS_VERSION);
    bytes.insert(bytes.end(), glsl.begin(), glsl.end());
    bytes.push_back(0);
    return bytes;
}
} // namespace hlsl
} // namespace platform
} // namespace bw
