#include "quest/effects.h"

#include "core/timemanager.h"
#include "quest/childlist.h"

#include <utility>

namespace qe
{
using bw::core::CTimeManager;

CAlphaEffect::CAlphaEffect(const SceneObjectPtrT& object, bool rising, bool hold, float duration,
                           bw::core::CGroupTimer* timer)
    : m_Object(object), m_Duration(duration),
      m_Timer(CTimeManager::GetInstance()->AttachTimer(
          timer && CTimeManager::GetInstance()->HasGroupTimer(timer) ? timer : nullptr)),
      m_Rising(rising), m_Hold(hold)
{
}

void CEffectsList::AddEffect(EffectPtrT effect)
{
    if (!RefusedAsEmpty(effect.get(), "CEffectsList::AddEffect"))
        m_Effects.push_back(std::move(effect));
}

bool CAlphaEffect::Update()
{
    const bw::core::CTimer* timer = m_Timer.Get();
    // A timer gone with its group ends the effect as if its time had run out.
    const float t = timer ? static_cast<float>(timer->GetTime()) : m_Duration + 1;
    const float d = m_Duration;
    if (m_Object && static_cast<double>(d) > 0.1)
        m_Object->SetTransparency(m_Hold ? 1.0f : m_Rising ? t / d : 1.0f - t / d);
    if (t > d)
    {
        if (m_Object)
            m_Object->SetTransparency(-1);
        return false;
    }
    return true;
}

CEffectsList* CEffectsList::Instance()
{
    static CEffectsList* list = new CEffectsList();
    return list;
}

void CEffectsList::Update()
{
    for (auto it = m_Effects.begin(); it != m_Effects.end();)
    {
        // Held while it runs: leaving the list may release the last reference.
        EffectPtrT effect = *it;
        if (effect->Update())
            ++it;
        else
            it = m_Effects.erase(it);
    }
}
} // namespace qe
