// EKBone: one bone of a skeleton, with its transform steps, meshes and child bones.
#pragma once

#include <memory>
#include <vector>

#include "ekbbox.h"
#include "ekmatrix4d.h"
#include "ekrenderelementlist.h"
#include "ekstring.h"

namespace EKC {

class EKStackedTransformElement;

// The bone owns its transform elements, its render elements (given in the bone's own
// coordinates) and its children. Its matrix in skeleton space is set by the renderer each
// frame: v × E_n × … × E_1 × parent's matrix (the last element acts first).
class EKBone
{
public:
    EKBone();
    ~EKBone();
    EKBone(const EKBone&) = delete;
    EKBone& operator=(const EKBone&) = delete;

    const EKString& getName() const { return m_strName; }
    void setName(const EKString& name) { m_strName = name; }

    // Adopts child (null is ignored).
    void addChild(EKBone* child);
    const std::vector<std::unique_ptr<EKBone>>& getChildren() const { return m_Children; }

    // Appends a step to the transform stack, adopting it (null is ignored).
    void addStackedTransform(EKStackedTransformElement* element);
    const std::vector<std::unique_ptr<EKStackedTransformElement>>& getStackedTransforms() const
    {
        return m_Stack;
    }
    // E_n × … × E_1 of the stack as it stands (identity when empty).
    EKMatrix4d computeLocalMatrix() const;

    EKRenderElementList& GetRenderElementList() { return m_Elements; }
    const EKRenderElementList& GetRenderElementList() const { return m_Elements; }
    const EKBBox& GetBBox() const { return m_BBox; }
    void SetBBox(const EKBBox& box) { m_BBox = box; }

    const EKMatrix4d& getMatrixInSkeletonSpace() const { return m_Matrix; }
    void setMatrixInSkeletonSpace(const EKMatrix4d& matrix) { m_Matrix = matrix; }

private:
    EKString m_strName;
    std::vector<std::unique_ptr<EKBone>> m_Children;
    std::vector<std::unique_ptr<EKStackedTransformElement>> m_Stack;
    EKRenderElementList m_Elements;
    EKBBox m_BBox;
    EKMatrix4d m_Matrix;
};

} // namespace EKC
