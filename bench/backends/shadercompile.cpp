// The pixel-shader compiler behind D3DXCompileShader (BM_X) against Debian's
// glslang (HLSL in its DirectX 9 mode, to SPIR-V) and SPIRV-Cross (SPIR-V to
// GLSL 3.30), adapted to the device as the seam hands code to it
// (BM_X_baseline): the inputs read bw_uv and bw_color, the sampler is
// bw_tex0, the colour bw_out, and each constant sits in its own register of
// bw_c in declaration order (explicit register(cN) first, found in the
// source by a regular expression, as glslang does not report them). Both
// make the same "BWPS" block and constant list from the same effects of the
// pixel tests: the glslang road is a peer, measured warm (BM_CompileEffects,
// glslang's process started once) and from a cold process state
// (BM_FirstCompile: glslang's start, which builds its tables of built-in
// functions, one compile and its end). BM_WarmCompile is the greyscale
// effect of BM_FirstCompile compiled warm on each side, so that the first
// compile's glslang figure less the warm one is the start alone.
//
// BM_GlslangRoad/steps:N times the warm glslang road's first N steps over the
// same effects: 1 the HLSL parse, 2 and the link, 3 and SPIR-V, 4 and
// SPIRV-Cross's GLSL, 5 and the register scan and packing (the whole road).
//
// BM_MacroBomb/depth:N: "#define A0 c += 1.0;", "#define Ak A(k-1) A(k-1)"
// up to N, and A<N> in the shader's body: 2^N statements from N + 1 lines.
// Ours stops expanding after 2^20 steps (from depth 18 on) and refuses the
// shader; the baseline is glslang's parse of the same source, which expands
// it all.
#include "bench/benchpairs.h"

#include <benchmark/benchmark.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "backends/d3d9/d3d9.h"
#include "backends/hlsl/d3dx9shader.h"
#include "backends/hlsl/hlsltranslator.h"
#include "tests/backends/hlslcases.h"

namespace
{
BW_BENCH_PAIR(BM_CompileEffects, Peer, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_FirstCompile, Peer, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_WarmCompile, Peer, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_MacroBomb, Peer, bwbench::CpuTime, bwbench::NoTarget);

// The effects the pixel tests draw: greyscale, a blur written out and as a
// loop over a weight array, an alpha test, colour and texel through structures.
const std::vector<std::string>& Effects()
{
    static const std::vector<std::string> kEffects = {
        bwtest::kGreyscale, bwtest::kBlurByHand, bwtest::kBlurWithLoop,
        bwtest::AlphaTestEffect("clip(c.a - 0.5);\n    Drop(c.a);"), bwtest::kInvertWithStructures};
    return kEffects;
}

// ---- the glslang and SPIRV-Cross road ----

struct PeerResult
{
    std::vector<unsigned char> code; // empty on failure
    std::string error;
    std::map<std::string, int> registers;
};

struct InputSlot
{
    const char* semantic;
    const char* name;
    unsigned width;
};

const InputSlot kInputs[] = {
    {"TEXCOORD", "bw_uv", 2}, {"TEXCOORD0", "bw_uv", 2}, {"COLOR", "bw_color", 4}, {"COLOR0", "bw_color", 4}};

const EShMessages kMessages =
    static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules | EShMsgHlslDX9Compatible);

// The steps of the road, in order; Road runs them up to one.
enum class Step
{
    Parse = 1,
    Link,
    Spirv,
    CrossCompile,
    Whole
};

bool Parse(glslang::TShader& shader, const char* source, std::string* error)
{
    shader.setStrings(&source, 1);
    shader.setEntryPoint("ps_main");
    shader.setEnvInput(glslang::EShSourceHlsl, EShLangFragment, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1(); // keeps the semantics as decorations
    if (shader.parse(GetDefaultResources(), 100, false, kMessages))
        return true;
    *error = shader.getInfoLog();
    return false;
}

bool ParseToSpirv(const char* source, std::vector<unsigned int>* spirv, std::string* error,
                  Step last = Step::Whole)
{
    glslang::TShader shader(EShLangFragment);
    if (!Parse(shader, source, error) || last == Step::Parse)
        return false;
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(kMessages))
    {
        *error = program.getInfoLog();
        return false;
    }
    if (last == Step::Link)
        return false;
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(EShLangFragment), *spirv, &options);
    return last != Step::Spirv;
}

const InputSlot* SlotOf(const std::string& semantic)
{
    for (const InputSlot& slot : kInputs)
        if (semantic == slot.semantic)
            return &slot;
    return nullptr;
}

// Each input becomes a name the device's interface stands in for.
bool MapInputs(spirv_cross::CompilerGLSL& compiler, const spirv_cross::ShaderResources& resources,
               std::string* defines)
{
    for (const spirv_cross::Resource& input : resources.stage_inputs)
    {
        const InputSlot* slot = SlotOf(compiler.get_decoration_string(input.id, spv::DecorationUserSemantic));
        const unsigned width = compiler.get_type(input.type_id).vecsize;
        if (!slot || width > slot->width)
            return false;
        const std::string name = "bw_in" + std::to_string(input.id);
        compiler.set_name(input.id, name);
        compiler.set_remapped_variable_state(input.id, true);
        *defines += "#define " + name + " " + slot->name +
                    (width == slot->width ? "" : "." + std::string("xyzw").substr(0, width)) + "\n";
    }
    return true;
}

void Hide(spirv_cross::CompilerGLSL& compiler, spirv_cross::ID id, const char* name)
{
    compiler.set_name(id, name);
    compiler.set_remapped_variable_state(id, true);
}

std::map<std::string, int> ExplicitRegisters(const std::string& source)
{
    static const std::regex kRegister(R"((\w+)\s*:\s*register\s*\(\s*c(\d+)\s*\))");
    std::map<std::string, int> found;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), kRegister);
         it != std::sregex_iterator(); ++it)
        found[(*it)[1].str()] = std::atoi((*it)[2].str().c_str());
    return found;
}

// The constants move to one register each, as D3DX places them, and the
// block becomes the device's bw_c array.
void PlaceConstants(spirv_cross::CompilerGLSL& compiler, const spirv_cross::ShaderResources& resources,
                    const char* source, std::map<std::string, int>* registers)
{
    const std::map<std::string, int> fixed = ExplicitRegisters(source);
    for (const spirv_cross::Resource& block : resources.uniform_buffers)
    {
        const spirv_cross::SPIRType& type = compiler.get_type(block.base_type_id);
        std::set<int> used;
        for (const auto& entry : fixed)
            used.insert(entry.second);
        int next = 0;
        for (uint32_t i = 0; i < type.member_types.size(); ++i)
        {
            const std::string& name = compiler.get_member_name(block.base_type_id, i);
            auto explicitRegister = fixed.find(name);
            int index = explicitRegister != fixed.end() ? explicitRegister->second : next;
            while (explicitRegister == fixed.end() && used.count(index))
                index = ++next;
            used.insert(index);
            (*registers)[name] = index;
            compiler.set_member_decoration(block.base_type_id, i, spv::DecorationOffset,
                                           static_cast<uint32_t>(index * 16));
        }
        compiler.flatten_buffer_block(block.id);
        Hide(compiler, block.id, "bw_c");
        compiler.set_name(block.base_type_id, "bw_c");
    }
}

// The road up to its step last; the result has code only when it went
// the whole way.
PeerResult CompileWithGlslang(const char* source, Step last = Step::Whole)
{
    PeerResult result;
    std::vector<unsigned int> spirv;
    if (!ParseToSpirv(source, &spirv, &result.error, last))
        return result;
    spirv_cross::CompilerGLSL compiler(std::move(spirv));
    spirv_cross::CompilerGLSL::Options options;
    options.version = 330;
    options.es = false;
    options.enable_420pack_extension = false;
    compiler.set_common_options(options);
    const spirv_cross::ShaderResources resources = compiler.get_shader_resources();
    std::string defines;
    if (!MapInputs(compiler, resources, &defines) || resources.stage_outputs.size() != 1 ||
        resources.sampled_images.size() > 1)
    {
        result.error = "the shader does not fit the device's interface";
        return result;
    }
    Hide(compiler, resources.stage_outputs[0].id, "bw_out");
    for (const spirv_cross::Resource& image : resources.sampled_images)
        Hide(compiler, image.id, "bw_tex0");
    if (last == Step::CrossCompile)
    {
        benchmark::DoNotOptimize(compiler.compile());
        return result;
    }
    PlaceConstants(compiler, resources, source, &result.registers);
    const std::string glsl = compiler.compile();
    const std::string version = "#version 330\n";
    result.code = bw::platform::hlsl::PackCode(BWPS_GLSL_INTERFACE + defines +
                                               glsl.substr(glsl.rfind(version, 0) == 0 ? version.size() : 0));
    return result;
}

// ---- the benchmarks ----

void CheckCompiled(bool ok, benchmark::State& state)
{
    if (!ok)
        bwbench::Fail(state, "an effect did not compile");
}

bool CompileWithOurs(const char* effect)
{
    ID3DXBuffer* code = nullptr;
    ID3DXConstantTable* constants = nullptr;
    const HRESULT result = D3DXCompileShader(effect, static_cast<UINT>(std::strlen(effect)), nullptr, nullptr,
                                             "ps_main", "ps_2_0", 0, &code, nullptr, &constants);
    if (FAILED(result))
        return false;
    benchmark::DoNotOptimize(code->GetBufferPointer());
    code->Release();
    constants->Release();
    return true;
}

void BM_CompileEffects(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& effect : Effects())
            CheckCompiled(CompileWithOurs(effect.c_str()), state);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Effects().size()));
}
BENCHMARK(BM_CompileEffects)->Unit(benchmark::kMicrosecond);

void BM_CompileEffects_baseline(benchmark::State& state)
{
    glslang::InitializeProcess();
    for (auto _ : state)
        for (const std::string& effect : Effects())
        {
            PeerResult result = CompileWithGlslang(effect.c_str());
            CheckCompiled(!result.code.empty(), state);
            benchmark::DoNotOptimize(result.code.data());
        }
    glslang::FinalizeProcess();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Effects().size()));
}
BENCHMARK(BM_CompileEffects_baseline)->Unit(benchmark::kMicrosecond);

// Ours keeps no state between compiles: its first is as any other.
void BM_FirstCompile(benchmark::State& state)
{
    for (auto _ : state)
        CheckCompiled(CompileWithOurs(bwtest::kGreyscale), state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstCompile)->Unit(benchmark::kMicrosecond);

// glslang's start builds its tables of built-in functions; its end frees
// them, so that every run starts cold.
void BM_FirstCompile_baseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        glslang::InitializeProcess();
        PeerResult result = CompileWithGlslang(bwtest::kGreyscale);
        CheckCompiled(!result.code.empty(), state);
        glslang::FinalizeProcess();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstCompile_baseline)->Unit(benchmark::kMicrosecond);

void BM_WarmCompile(benchmark::State& state)
{
    for (auto _ : state)
        CheckCompiled(CompileWithOurs(bwtest::kGreyscale), state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WarmCompile)->Unit(benchmark::kMicrosecond);

void BM_WarmCompile_baseline(benchmark::State& state)
{
    glslang::InitializeProcess();
    for (auto _ : state)
    {
        PeerResult result = CompileWithGlslang(bwtest::kGreyscale);
        CheckCompiled(!result.code.empty(), state);
        benchmark::DoNotOptimize(result.code.data());
    }
    glslang::FinalizeProcess();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WarmCompile_baseline)->Unit(benchmark::kMicrosecond);

void BM_GlslangRoad(benchmark::State& state)
{
    const Step last = static_cast<Step>(state.range(0));
    glslang::InitializeProcess();
    for (auto _ : state)
        for (const std::string& effect : Effects())
        {
            PeerResult result = CompileWithGlslang(effect.c_str(), last);
            if (last == Step::Whole)
                CheckCompiled(!result.code.empty(), state);
            else if (!result.error.empty())
                bwbench::Fail(state, "an effect did not compile");
        }
    glslang::FinalizeProcess();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Effects().size()));
}
BENCHMARK(BM_GlslangRoad)->DenseRange(1, 5)->ArgName("steps")->Unit(benchmark::kMicrosecond);

std::string MacroBomb(int depth)
{
    std::string source = "#define A0 c += 1.0;\n";
    for (int k = 1; k <= depth; ++k)
        source += "#define A" + std::to_string(k) + " A" + std::to_string(k - 1) + " A" +
                  std::to_string(k - 1) + "\n";
    return source + "float4 ps_main() : COLOR\n{\n    float c = 0.0;\n    A" + std::to_string(depth) +
           "\n    return float4(c, c, c, 1.0);\n}\n";
}

void BM_MacroBomb(benchmark::State& state)
{
    const std::string bomb = MacroBomb(static_cast<int>(state.range(0)));
    bool compiled = false;
    for (auto _ : state)
        compiled = CompileWithOurs(bomb.c_str());
    state.SetLabel(compiled ? "compiled" : "refused");
    state.counters["source_bytes"] = static_cast<double>(bomb.size());
}
BENCHMARK(BM_MacroBomb)->Arg(12)->Arg(16)->Arg(20)->ArgName("depth")->Unit(benchmark::kMillisecond);

void BM_MacroBomb_baseline(benchmark::State& state)
{
    const std::string bomb = MacroBomb(static_cast<int>(state.range(0)));
    glslang::InitializeProcess();
    bool parsed = false;
    for (auto _ : state)
    {
        glslang::TShader shader(EShLangFragment);
        std::string error;
        parsed = Parse(shader, bomb.c_str(), &error);
    }
    glslang::FinalizeProcess();
    state.SetLabel(parsed ? "parsed" : "refused");
    state.counters["source_bytes"] = static_cast<double>(bomb.size());
}
BENCHMARK(BM_MacroBomb_baseline)->Arg(12)->Arg(16)->Arg(20)->ArgName("depth")->Unit(benchmark::kMillisecond);
} // namespace
