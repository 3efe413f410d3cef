// Engine objects that scripts may hold by pointer while the engine frees
// them: every live one is registered under its address with a serial number
// of its own, so a holder tells the object it was given from one that is
// gone, and from a new one that was made at the same address since.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bw
{
namespace misc
{
class CLiveObject
{
public:
    uint64_t GetLiveSerial() const { return m_Serial; }
    // Whether object is still the live object of that serial.
    static bool IsLive(const CLiveObject* object, uint64_t serial);
    // The serial of the live object at that address, read from the registry
    // (never from the object); 0 when none lives there.
    static uint64_t SerialOf(const CLiveObject* object);
    // Live objects now (for tests).
    static unsigned LiveCount();

protected:
    CLiveObject();
    // A copy is another object, with a serial of its own.
    CLiveObject(const CLiveObject&);
    CLiveObject& operator=(const CLiveObject&) { return *this; }
    ~CLiveObject();

private:
    uint64_t m_Serial;
};

// A checked handle on a live object that someone else owns: the object while
// it is still the one the handle was made from, null once that one is gone,
// also when a new object took its address. Liveness is read from the
// registry, so a handle never reads the object it names.
template <class T> class CLiveRef
{
public:
    CLiveRef() = default;
    CLiveRef(std::nullptr_t) {}
    CLiveRef(T* object)
        : m_Object(object), m_Live(object), m_Serial(object ? CLiveObject::SerialOf(object) : 0)
    {
    }

    // Needs no complete T: holders may use it where T is only declared.
    T* Get() const { return m_Object && CLiveObject::IsLive(m_Live, m_Serial) ? m_Object : nullptr; }
    // The serial the handle was made with (0 for none): the identity of its object.
    uint64_t GetSerial() const { return m_Serial; }
    // Whether the handle was given an object at all, gone or not.
    bool IsSet() const { return m_Object != nullptr; }

    // Handles of one object compare equal, whether it lives or not.
    bool operator==(const CLiveRef& other) const { return m_Serial == other.m_Serial; }
    bool operator!=(const CLiveRef& other) const { return m_Serial != other.m_Serial; }

private:
    T* m_Object = nullptr;
    const CLiveObject* m_Live = nullptr;
    uint64_t m_Serial = 0;
};
} // namespace misc
} // namespace bw
