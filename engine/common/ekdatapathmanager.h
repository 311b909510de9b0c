// EKDataPathManager: the linked-data entries a cache description keeps beside its own elements.
#pragma once

namespace EKC {

class EKMarkup;

// Linked data of cached features is referenced by relative paths in the tiles themselves, so
// a description needs no entries of its own: both calls leave the document as it is.
class EKDataPathManager
{
public:
    // Writes the entries as children of the document's main element; true.
    bool SaveToChildElem(EKMarkup& markup) const;
    // Reads the entries from the children of the document's main element; true.
    bool LoadFromChildElem(EKMarkup& markup);
};

} // namespace EKC
