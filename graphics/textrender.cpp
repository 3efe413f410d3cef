#include "graphics/textrender.h"

namespace bw
{
namespace graphics
{
// No fonts are loaded yet: nothing can be laid out.
bool CTextRender::RenderText(CRenderer*, CRenderStateStack*, const CFont*, const wchar_t*,
                             const misc::Rect<int>*, unsigned, unsigned, const Color&, const Color&,
                             const Color&, const Color&, int, int)
{
    return false;
}
} // namespace graphics
} // namespace bw
