// EKRenderElementPArray: an array of render elements that owns them.
#pragma once

#include "ekarray.h"

namespace EKC {

class EKRenderElement;

// Producers add elements through the array's operations; the array deletes them. Copies are
// deep: each element is copied into a new one.
class EKRenderElementPArray : public EKArray<EKRenderElement*>
{
public:
    EKRenderElementPArray() = default;
    EKRenderElementPArray(const EKRenderElementPArray& other);
    EKRenderElementPArray& operator=(const EKRenderElementPArray& other);
    virtual ~EKRenderElementPArray();

    // Deletes every element and empties the array.
    void Release();
    // Null outside the array.
    EKRenderElement* GetRenderElement(int i) const;
};

} // namespace EKC
