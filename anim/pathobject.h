// The clip object of record type 1: a spline along which other objects of
// the clip move. The clip loads its paths but neither plays nor draws them;
// a visible path draws its curve for debugging.
#pragma once

#include "anim/clipobject.h"
#include "anim/spline.h"

namespace bw
{
namespace misc
{
namespace anim
{
class CPathObject : public CClipObject
{
public:
    CPathObject() = default;
    CPathObject(const CPathObject& other) = default;

    void Draw(graphics::CRenderer* renderer) const override;
    Vector<float> GetPos() const override { return m_Spline.GetLocation().Pos; }
    void DoSetPos(const Vector<float>& pos) override;
    Poly4 GetPoly() const override { return m_Spline.GetLocation().Contour; }
    void SetPoly(const Poly4& poly) override;
    float GetAngle() const override { return m_Spline.GetLocation().Angle; }
    void SetAngle(float angle) override;
    Location GetLocation() const override { return m_Spline.GetLocation(); }
    graphics::Color GetColor() const override { return graphics::Color(); }
    void SetColor(const graphics::Color&) override {}
    void SetAdditiveBlend(bool) override {}
    bool IsAdditiveBlend() const override { return false; }
    int GetFlipFlags() const override { return 0; }
    void SetFlipFlags(int) override {}
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    void ResetPoly() override {}
    // Within 3 units of the sampled curve.
    bool IsContains(const Vector<float>& point) const override;
    void Load(const ClipObjectBase& record, const LoadPathHelper& paths) override;
    const char* GetType() const override { return "path"; }
    CClipObject* Clone() const override { return new CPathObject(*this); }

    const CSpline& GetSpline() const { return m_Spline; }
    CSpline& GetSpline() { return m_Spline; }

private:
    CSpline m_Spline;
};
} // namespace anim
} // namespace misc
} // namespace bw
