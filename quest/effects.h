// Short-lived effects on scene objects, stepped once per tick through one
// global list; the alpha effect fades an object in or out by driving its
// transparency.
#pragma once

#include "core/timerwrapper.h"
#include "quest/sceneobject.h"

#include <list>

namespace qe
{
class CBaseEffect : public bw::misc::CRefCountedObj
{
public:
    // One tick; false when the effect is done.
    virtual bool Update() { return false; }
};

typedef boost::intrusive_ptr<CBaseEffect> EffectPtrT;

class CAlphaEffect : public CBaseEffect
{
public:
    // duration in ms of a new timer in the group (the root group for null),
    // tied to the effect.
    CAlphaEffect(const SceneObjectPtrT& object, bool rising, bool hold, float duration,
                 bw::core::CGroupTimer* timer);
    ~CAlphaEffect() override = default;
    CAlphaEffect(const CAlphaEffect&) = delete;
    CAlphaEffect& operator=(const CAlphaEffect&) = delete;

    bool Update() override;

    const SceneObjectPtrT& GetObject() const { return m_Object; }
    bool IsRising() const { return m_Rising; }
    bool IsHold() const { return m_Hold; }
    float GetDuration() const { return m_Duration; }

private:
    SceneObjectPtrT m_Object;
    float m_Duration;
    // Null once removed, also with its group.
    bw::core::CTimerWrapper m_Timer;
    bool m_Rising;
    bool m_Hold;
};

class CEffectsList
{
public:
    typedef std::list<EffectPtrT> EffectList;

    static CEffectsList* Instance();

    // An empty holder is not added.
    void AddEffect(EffectPtrT effect);
    // Steps every effect in order; one that is done leaves the list.
    void Update();
    void Clear() { m_Effects.clear(); }
    const EffectList& GetEffects() const { return m_Effects; }

private:
    EffectList m_Effects;
};
} // namespace qe
