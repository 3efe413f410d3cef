// How scripts let go of an XML element: an open element closes itself into
// its writer first. Every file that binds a call on CXmlElement includes this,
// so that the whole program destroys elements one way.
#pragma once

#include "core/xmlwriter.h"
#include "script/convert.h"

namespace raderero
{
template <> struct DestroyTraits<bw::misc::CXmlElement>
{
    static void Destroy(bw::misc::CXmlElement* element)
    {
        element->Flush();
        delete element;
    }
};
} // namespace raderero
