// Engine objects that scripts may hold by pointer while the engine frees
// them: every live one is registered under its address with a serial number
// of its own, so a holder tells the object it was given from one that is
// gone, and from a new one that was made at the same address since.
#pragma once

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
} // namespace misc
} // namespace bw
