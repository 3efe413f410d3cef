/*
 * Collects what a frame draws as it is reported and turns the counters and log lines into a text
 * report. A texture change selects the surface that later primitives are charged to, and a blend
 * change sets the mode stored with them, so the calls must arrive in drawing order. Report only
 * reads this state, and Write saves its text under a name made from the local time. Surfaces are
 * held as plain pointers and asked again for size and path in Report, so they must still exist
 * then.
 */
#include "graphics/rendersnapshot.h"

#include "core/log.h"
#include "core/loggedsave.h"
#include "graphics/surface.h"

#include <cmath>
#include <cstdarg>
#include <ctime>

namespace bw
{
namespace graphics
{
namespace
{
// Indexed by primitive type minus 1, so type 4 is TriangleList; OnPrimitive turns away types
// outside 1 to 6 before the lookup.
const char* const g_PrimitiveNames[] = {"PointList",    "LineList",      "LineStrip",
                                        "TriangleList", "TriangleStrip", "RenderTriangleFan"};
const char* const g_BlendNames[] = {"BlendNone", "BlendNormal", "BlendAdditive"};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = diag::FormatText(format, args);
    va_end(args);
    return text;
}

// Heron's formula.
double Area(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double a = std::hypot(bx - cx, by - cy), b = std::hypot(ax - cx, ay - cy),
                 c = std::hypot(ax - bx, ay - by);
    const double s = (a + b + c) / 2;
    const double product = s * (s - a) * (s - b) * (s - c);
    // For points on one line, rounding can bring the product slightly below zero; the test keeps
    // that, or a NaN, out of the square root.
    return product > 0 ? std::sqrt(product) : 0;
}

// Vertices that begin a primitive are marked.
bool StartsPrimitive(unsigned type, unsigned index)
{
    // Type 4 marks vertices 0, 3, 6 and type 2 marks 0, 2, 4; the other types mark vertex 0 alone.
    if (type == 4)
        return index % 3 == 0;
    if (type == 2)
        return index % 2 == 0;
    return index == 0;
}
} // namespace

// Finds the surface's record by pointer, with null as a key of its own, or appends one, then makes
// it current. The sequence A, B, A ends at three texture changes and one sub-optimal change,
// because A was selected a second time.
void CRenderSnapshot::OnTextureChange(CSurface* surface)
{
    int index = -1;
    for (size_t i = 0; i < m_Used.size(); ++i)
        if (m_Used[i].surface == surface)
            index = static_cast<int>(i);
    if (index < 0)
    {
        UsedSurface used;
        used.surface = surface;
        used.memory = surface ? surface->GetMemory() : 0;
        // Added only when the record is made, so a surface selected many times counts its memory
        // once.
        m_VideoMemory += used.memory;
        m_Used.push_back(used);
        index = static_cast<int>(m_Used.size()) - 1;
    }
    UsedSurface& used = m_Used[static_cast<size_t>(index)];
    if (++used.textureChanges > 1)
        ++m_SubOptimalChanges;
    ++m_TextureChanges;
    // An index rather than a pointer, since a later push_back may move the records.
    m_Current = index;
    if (surface)
        m_Log.push_back(Format("texture change: #%d(%dx%d): %s", index + 1, surface->GetWidth(),
                               surface->GetHeight(), surface->GetPath()));
    else
        m_Log.push_back(Format("texture change: #%d(%dx%d): %s", index + 1, 0, 0, "zero texture"));
}

void CRenderSnapshot::OnBlendChange(uint32_t mode)
{
    ++m_BlendChanges;
    m_Blend = mode;
    // Modes outside 1 to 3 have no name and are logged as a number, but they still reach m_Blend
    // and the stored primitives.
    if (mode >= 1 && mode <= 3)
        m_Log.push_back(Format("blend mode change: %s", g_BlendNames[mode - 1]));
    else
        m_Log.push_back(Format("blend mode change: %u", mode));
}

void CRenderSnapshot::OnPrimitive(unsigned type, const RenderVertex* vertices, unsigned count)
{
    if (type < 1 || type > 6)
        return;
    m_Log.push_back(Format("push a %s with %u vertices:", g_PrimitiveNames[type - 1], count));
    // m_Current is -1 until the first texture change; primitives before it enter the totals but
    // are charged to no surface.
    UsedSurface* used = m_Current >= 0 ? &m_Used[static_cast<size_t>(m_Current)] : nullptr;
    m_Primitives.push_back(Primitive{used ? used->surface : nullptr, m_Blend, type,
                                     std::vector<RenderVertex>(vertices, vertices + count)});
    if (used)
        used->verticesPushed += count;
    // Only triangle lists add to the triangle, pixel and texel figures; other types are logged,
    // stored and counted in verticesPushed.
    if (type == 4)
    {
        m_Triangles += count / 3;
        for (unsigned i = 0; i + 3 <= count; i += 3)
        {
            const RenderVertex* t = vertices + i;
            // Geometric area, so overlapping triangles count again: (0,0), (10,0), (0,10) gives
            // 50.
            const double pixels = Area(t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y);
            m_PixelsRasterized += pixels;
            if (!used)
                continue;
            used->pixelsRendered += pixels;
            if (!used->surface)
                continue;
            const double w = used->surface->GetWidth(), h = used->surface->GetHeight();
            // Scaling u and v by the surface size gives an area in texels: (0,0), (0.5,0), (0,0.5)
            // on a 64x64 surface covers 512.
            const double texels =
                Area(t[0].u * w, t[0].v * h, t[1].u * w, t[1].v * h, t[2].u * w, t[2].v * h);
            used->texelsFetched += texels;
            m_TexelsFetched += texels;
        }
    }
    for (unsigned i = 0; i < count; ++i)
    {
        const RenderVertex& v = vertices[i];
        m_Log.push_back(Format("%sx=%6.1f y=%6.1f u=%2.2f v=%2.2f a=%3d r=%3d g=%3d b=%3d",
                               StartsPrimitive(type, i) ? "    >" : "     ", v.x, v.y, v.u, v.v,
                               static_cast<int>(v.diffuse >> 24), static_cast<int>((v.diffuse >> 16) & 0xFF),
                               static_cast<int>((v.diffuse >> 8) & 0xFF),
                               static_cast<int>(v.diffuse & 0xFF)));
    }
}

std::string CRenderSnapshot::Report() const
{
    std::string text = "General statistics:\n";
    text += Format("Total video memory used to draw this frame: %d bytes\n", static_cast<int>(m_VideoMemory));
    text += Format("Total texture state changes occurs: %d\n", static_cast<int>(m_TextureChanges));
    text += Format("Total texture blend state changes occurs: %d\n", static_cast<int>(m_BlendChanges));
    text += Format("Total triangles drawn: %d\n", static_cast<int>(m_Triangles));
    text += Format("Total sub-optimal texture changes (non-batching): %d\n",
                   static_cast<int>(m_SubOptimalChanges));
    text += Format("Total pixels rasterized: %d\n", static_cast<int>(std::lround(m_PixelsRasterized)));
    text += Format("Total texels fetched: %d\n\n", static_cast<int>(std::lround(m_TexelsFetched)));
    text += "Used surfaces list:\n";
    text += "#       - order of first use in the frame\n"
            "sx, sy  - surface width and height in pixels\n"
            "vmem    - video memory of the surface in bytes\n"
            "tc      - texture changes to the surface\n"
            "vp      - vertices pushed with the surface\n"
            "pr      - pixels rendered with the surface\n"
            "tf      - texels fetched from the surface\n"
            "bf      - bytes fetched: texels fetched times the surface's bytes per texel\n";
    text += "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename\n";
    for (size_t i = 0; i < m_Used.size(); ++i)
    {
        const UsedSurface& used = m_Used[i];
        const unsigned w = used.surface ? used.surface->GetWidth() : 0,
                       h = used.surface ? used.surface->GetHeight() : 0;
        // A 64x64 surface of 16384 bytes has 4 bytes per texel, so 2048 texels fetched make 8192
        // bytes and a bf/vmem of 0.50. The zero texture has no size and would divide by zero
        // without the test.
        const double bytesPerTexel =
            w && h ? static_cast<double>(used.memory) / (static_cast<double>(w) * h) : 0;
        const double bytesFetched = used.texelsFetched * bytesPerTexel;
        text += Format("%3d, %4d, %4d, %7d, %2d, %6u, %6u, %6u, %7u, %7.2f, %s\n", static_cast<int>(i + 1),
                       static_cast<int>(w), static_cast<int>(h), static_cast<int>(used.memory),
                       static_cast<int>(used.textureChanges), used.verticesPushed,
                       static_cast<unsigned>(std::lround(used.pixelsRendered)),
                       static_cast<unsigned>(std::lround(used.texelsFetched)),
                       static_cast<unsigned>(std::lround(bytesFetched)),
                       used.memory ? bytesFetched / used.memory : 0.0,
                       used.surface ? used.surface->GetPath() : "zero texture");
    }
    text += "\nRender log:\n";
    for (const std::string& line : m_Log)
        text += line + "\n";
    text += "End of render log.\n";
    return text;
}

std::string SnapshotFileName(const char* ctimeText)
{
    std::string name = "render_snapshot_at_";
    // The 24 characters are the ctime text without its line break; a shorter text ends the loop at
    // its terminator.
    for (size_t i = 0; i < 24 && ctimeText[i]; ++i)
        name += ctimeText[i] == ':' || ctimeText[i] == ' ' ? '_' : ctimeText[i];
    return name;
}

bool CRenderSnapshot::Write(const std::string& folder) const
{
    const std::time_t now = std::time(nullptr);
    const std::string text = Report();
    return core::SaveFileLogged("renderer", "render snapshot",
                                folder + "/" + SnapshotFileName(std::ctime(&now)), text.data(), text.size());
}
} // namespace graphics
} // namespace bw
