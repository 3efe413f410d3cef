// Base of the shared engine objects: an 8-bit, non-atomic reference count,
// held through boost::intrusive_ptr. The last release deletes the object
// through its virtual destructor.
//
// A 256th holder saturates the count instead of wrapping it: the object is
// then never deleted (a leak in place of a use after free), which is logged
// once per object on channel "core" at level 3.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace bw
{
namespace misc
{
class CRefCountedObj
{
public:
    static const unsigned MaxRefs = 255;

    CRefCountedObj() : m_RefCount(0) {}
    // A copy is a new object: it starts without holders.
    CRefCountedObj(const CRefCountedObj&) : m_RefCount(0) {}
    CRefCountedObj& operator=(const CRefCountedObj&) { return *this; }
    virtual ~CRefCountedObj() {}

    void AddRef() const
    {
        if (m_RefCount < MaxRefs)
            ++m_RefCount;
        else if (!m_Saturated)
            OnSaturated();
    }
    void Release() const
    {
        if (m_Saturated)
            return; // the true holder count is unknown
        if (--m_RefCount == 0)
            delete this;
    }
    unsigned GetRefCount() const { return m_RefCount; }
    bool IsSaturated() const { return m_Saturated; }

private:
    void OnSaturated() const;

    mutable uint8_t m_RefCount;
    mutable bool m_Saturated = false;
};

inline void intrusive_ptr_add_ref(const CRefCountedObj* object)
{
    object->AddRef();
}

inline void intrusive_ptr_release(const CRefCountedObj* object)
{
    object->Release();
}
} // namespace misc
} // namespace bw
