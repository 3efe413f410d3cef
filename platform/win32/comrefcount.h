// The reference count of an object behind a COM-shaped interface: it starts
// at one (the creator's reference) and the last Release deletes the object
// through the interface's virtual destructor.
#pragma once

#include "platform/win32/wintypes.h"

template <class Interface> class CComRefCounted : public Interface
{
public:
    ULONG AddRef() override { return ++m_Count; }
    ULONG Release() override
    {
        const ULONG left = --m_Count;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ULONG m_Count = 1;
};
