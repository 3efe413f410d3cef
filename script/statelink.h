// A Lua state that an engine object calls into without owning it. The link
// forgets the state when the state goes away, so the object finds no state
// rather than a freed one.
#pragma once

namespace raderero
{
class CHost;
}

namespace bw
{
namespace lua
{
class CLua;

class CStateLink
{
public:
    CStateLink() = default;
    ~CStateLink() { Reset(nullptr); }
    CStateLink(const CStateLink&) = delete;
    CStateLink& operator=(const CStateLink&) = delete;

    void Reset(CLua* lua);
    // Null once the state has gone.
    CLua* Get() const { return m_Lua; }

private:
    static void Forget(raderero::CHost* host, void* context);

    CLua* m_Lua = nullptr;
};
} // namespace lua
} // namespace bw
