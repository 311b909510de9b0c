/*
 * Deep-copies, deletes and looks up the elements held by an array of owned pointers.
 */
#include "ekrenderelementparray.h"

#include "ekrenderelement.h"

namespace EKC {

// The base starts empty, so the Release inside the assignment finds nothing to delete.
EKRenderElementPArray::EKRenderElementPArray(const EKRenderElementPArray& other) : EKArray<EKRenderElement*>()
{
    *this = other;
}

EKRenderElementPArray& EKRenderElementPArray::operator=(const EKRenderElementPArray& other)
{
    if (this == &other)
        return *this;
    Release();
    for (int i = 0; i < other.GetSize(); ++i)
    {
        const EKRenderElement* source = other[i];
        // A null is stored as null, which keeps every element at its source index.
        Add(source ? new EKRenderElement(*source) : nullptr);
    }
    return *this;
}

EKRenderElementPArray::~EKRenderElementPArray()
{
    Release();
}

void EKRenderElementPArray::Release()
{
    for (int i = 0; i < GetSize(); ++i)
        delete (*this)[i];
    RemoveAll();
}

EKRenderElement* EKRenderElementPArray::GetRenderElement(int i) const
{
    if (i < 0 || i >= GetSize())
        return nullptr;
    return (*this)[i];
}

} // namespace EKC
