// How the engine's objects stay safe once a call hands them to a script by
// reference or pointer (the rules of raderero::Lifetime). Counted classes
// and live objects need no line here.
#pragma once

#include "gui/scriptlifetimes.h"
#include "script/convert.h"

namespace bw
{
namespace core
{
class CApplication;
class CAudioManager;
class CFontManager;
class CResourceDeclarations;
class CTextureManager;
class CTimeManager;
} // namespace core
namespace graphics
{
struct Color;
struct Resolution;
} // namespace graphics
namespace gui
{
class CCursor;
class CWidgetManager;
} // namespace gui
namespace misc
{
class CStringTable;
struct FloatMatrix;
struct Location;
template <class T> struct Insets;
template <class T> struct Rect;
template <class T> struct Vector;
template <int N> struct Poly;
} // namespace misc
namespace replay
{
class CPlayback;
class CRecord;
} // namespace replay
} // namespace bw

namespace qe
{
class CEffectsList;
class CLuaThreadManager;
class CQuestData;
} // namespace qe

namespace raderero
{
// The application, its managers and the singletons live as long as the
// engine's script states.
template <> struct Lifetime<bw::core::CApplication> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::core::CAudioManager> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::core::CFontManager> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::core::CResourceDeclarations> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::core::CTextureManager> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::core::CTimeManager> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::gui::CCursor> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::gui::CWidgetManager> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::misc::CStringTable> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::replay::CPlayback> : LivesWithTheEngine
{
};
template <> struct Lifetime<bw::replay::CRecord> : LivesWithTheEngine
{
};
template <> struct Lifetime<qe::CEffectsList> : LivesWithTheEngine
{
};
template <> struct Lifetime<qe::CLuaThreadManager> : LivesWithTheEngine
{
};
template <> struct Lifetime<qe::CQuestData> : LivesWithTheEngine
{
};

// Small values: a copy where they are no member of the call's object.
template <> struct Lifetime<bw::graphics::Color> : CopiedOut
{
};
template <> struct Lifetime<bw::graphics::Resolution> : CopiedOut
{
};
template <> struct Lifetime<bw::misc::FloatMatrix> : CopiedOut
{
};
template <> struct Lifetime<bw::misc::Location> : CopiedOut
{
};
template <> struct Lifetime<bw::misc::Poly<4>> : CopiedOut
{
};
template <class T> struct Lifetime<bw::misc::Insets<T>> : CopiedOut
{
};
template <class T> struct Lifetime<bw::misc::Rect<T>> : CopiedOut
{
};
template <class T> struct Lifetime<bw::misc::Vector<T>> : CopiedOut
{
};
} // namespace raderero
