// Objects a device makes and tracks: when the device goes first, it orphans
// them (their GL objects are deleted, later calls fail, Release still frees).
#pragma once

class CGLResource
{
public:
    virtual void Orphan() = 0;
    // A D3DPOOL_DEFAULT object: a Reset fails while one is alive.
    virtual bool IsDefaultPool() const { return false; }

protected:
    virtual ~CGLResource() = default;
};
