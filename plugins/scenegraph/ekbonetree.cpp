/*
 * Builds a tree of EKBone from a node graph, with one child bone per child node. ReadNodeToBone
 * gives a bone either the stacked elements of its updater, a fixed matrix or the meshes of a
 * geode, then recurses. Stacked elements are matched by name with channels of animations converted
 * beforehand, so those must exist before the walk starts. Geometries become render elements
 * through ReadGeometryToBoneElement, which also widens the box their bone receives.
 */
#include "ekbonetree.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osgAnimation/StackedMatrixElement>
#include <osgAnimation/StackedQuaternionElement>
#include <osgAnimation/StackedRotateAxisElement>
#include <osgAnimation/StackedScaleElement>
#include <osgAnimation/StackedTranslateElement>
#include <osgAnimation/UpdateMatrixTransform>

#include <memory>

#include "ekanimation.h"
#include "ekbbox.h"
#include "ekbone.h"
#include "ekchannel.h"
#include "ekgraphicsdevice.h"
#include "ekpagelodgeometry.h"
#include "ekpagelodmaterial.h"
#include "ekrenderelement.h"
#include "ekscenegraphmapping.h"
#include "ekstackedtransformelement.h"
#include "ekworkspace.h"

namespace EKC {

namespace {

// Both faces drawn, or counter-clockwise front faces with back faces culled.
constexpr int32_t kBothFaces = 1;
constexpr int32_t kCullBackFaces = 3;

EKVec3d ToVec(const osg::Vec3& v)
{
    return EKVec3d(v.x(), v.y(), v.z());
}

// The engine element of a scene-graph stacked element; null for kinds it has none of.
std::unique_ptr<EKStackedTransformElement> ConvertElement(osgAnimation::StackedTransformElement* source)
{
    std::unique_ptr<EKStackedTransformElement> out;
    if (auto* m = dynamic_cast<osgAnimation::StackedMatrixElement*>(source))
        out = std::make_unique<EKStackedMatrixElement>(ToEngineMatrix(m->getMatrix()));
    else if (auto* t = dynamic_cast<osgAnimation::StackedTranslateElement*>(source))
        out = std::make_unique<EKStackedTranslateElement>(ToVec(t->getTranslate()));
    else if (auto* s = dynamic_cast<osgAnimation::StackedScaleElement*>(source))
        out = std::make_unique<EKStackedScaleElement>(ToVec(s->getScale()));
    else if (auto* q = dynamic_cast<osgAnimation::StackedQuaternionElement*>(source))
    {
        // The engine quaternion takes w first, while osg keeps it last.
        const osg::Quat& r = q->getQuaternion();
        out = std::make_unique<EKStackedQuaternionElement>(EKQua4d(r.w(), r.x(), r.y(), r.z()));
    }
    else if (auto* a = dynamic_cast<osgAnimation::StackedRotateAxisElement*>(source))
        out = std::make_unique<EKStackedRotateAxisElement>(ToVec(a->getAxis()), a->getAngle());
    // LinkElement compares this name with the channels' names, so an element must be named before
    // it is linked.
    if (out)
        out->setName(EKString(source->getName().c_str()));
    return out;
}

// A channel fits when its target is the updater's name and its own name is the element's. The
// search does not stop at a match, so one element can be linked to a channel in each of several
// animations. Ownership of the channels stays with their animations.
void LinkElement(EKStackedTransformElement* element, const EKString& targetName,
                 const EKArray<EKAnimation*>& animations)
{
    for (EKint i = 0; i < animations.GetSize(); ++i)
    {
        if (animations[i] == nullptr)
            continue;
        for (const std::unique_ptr<EKChannel>& channel : animations[i]->getChannels())
            if (channel->getTargetName() == targetName && channel->getName() == element->getName())
                element->link(channel.get());
    }
}

void ReadBoneUpdater(osgAnimation::UpdateMatrixTransform* updater, EKBone* bone,
                     const EKArray<EKAnimation*>& animations)
{
    const EKString name(updater->getName().c_str());
    for (const osg::ref_ptr<osgAnimation::StackedTransformElement>& source : updater->getStackedTransforms())
    {
        if (!source.valid())
            continue;
        std::unique_ptr<EKStackedTransformElement> element = ConvertElement(source.get());
        // An element with no engine counterpart is dropped, and the rest keep their order, on
        // which the combined transform depends.
        if (!element)
            continue;
        // Linked while the pointer is still held here; release then hands the element to the bone.
        LinkElement(element.get(), name, animations);
        bone->addStackedTransform(element.release());
    }
}

void ReadGeode(osg::Geode* geode, EKBone* bone, const EKString& modelPath)
{
    EKBBox box;
    for (unsigned i = 0; i < geode->getNumChildren(); ++i)
    {
        osg::Geometry* geometry = geode->getChild(i)->asGeometry();
        if (geometry == nullptr)
            continue;
        auto* element = new EKRenderElement;
        bone->GetRenderElementList().AddTail(element);
        ReadGeometryToBoneElement(geometry, element, box, modelPath);
    }
    // Set once after the loop, so the box covers all geometries of the geode.
    bone->SetBBox(box);
}

// The geometry's own state set, or else that of the first parent holding one.
osg::StateSet* EffectiveStateSet(osg::Geometry* geometry)
{
    if (osg::StateSet* own = geometry->getStateSet())
        return own;
    for (unsigned i = 0; i < geometry->getNumParents(); ++i)
        if (osg::StateSet* inherited = geometry->getParent(i)->getStateSet())
            return inherited;
    return nullptr;
}

// Any missing link in the chain, workspace or device, gives null instead of a texture manager.
EKTextureManager* DeviceTextures()
{
    EKWorkSpace* workspace = EKWorkSpace::Instance();
    EKGraphicsDevice* device = workspace != nullptr ? workspace->GetGraphicsDevice() : nullptr;
    return device != nullptr ? device->GetTextureManager() : nullptr;
}

} // namespace

void ReadGeometryToBoneElement(osg::Geometry* geometry, EKRenderElement* element, EKBBox& box,
                               const EKString& modelPath)
{
    if (geometry == nullptr || element == nullptr)
        return;
    // Set before the early return, so an element without any state set still draws both faces.
    element->m_nFrontFace = kBothFaces;
    if (ReadGeometryArraysToRenderElement(geometry, element))
        WidenBox(element, box, nullptr);
    osg::StateSet* stateSet = EffectiveStateSet(geometry);
    if (stateSet == nullptr)
        return;
    ReadStateSetToRenderElement(element, stateSet, DeviceTextures(), modelPath);
    // The mode is a set of flags, so the ON bit is tested alone: ON with OVERRIDE is 1 | 2 = 3 and
    // culls, while INHERIT, returned for an unset mode, is 8 and does not.
    if (stateSet->getMode(GL_CULL_FACE) & osg::StateAttribute::ON)
        element->m_nFrontFace = kCullBackFaces;
}

void ReadNodeToBone(osg::Node* node, EKBone* bone, const EKArray<EKAnimation*>& animations, const EKString& modelPath)
{
    osg::Group* group = node != nullptr ? node->asGroup() : nullptr;
    if (group == nullptr || bone == nullptr)
        return;
    // The updater comes first and excludes the matrix: a transform node with an updater would
    // otherwise contribute its placement twice.
    if (auto* updater = dynamic_cast<osgAnimation::UpdateMatrixTransform*>(node->getUpdateCallback()))
        ReadBoneUpdater(updater, bone, animations);
    else if (auto* transform = dynamic_cast<osg::MatrixTransform*>(group))
        bone->addStackedTransform(new EKStackedMatrixElement(ToEngineMatrix(transform->getMatrix())));
    else if (osg::Geode* geode = group->asGeode())
        ReadGeode(geode, bone, modelPath);
    for (unsigned i = 0; i < group->getNumChildren(); ++i)
    {
        // The child bone is made before its node is examined, so bones stay parallel to the node's
        // children. A geode's drawables get bones too, but these stay bare since a drawable is no
        // group; their geometry is on the geode's bone.
        auto* child = new EKBone;
        bone->addChild(child);
        ReadNodeToBone(group->getChild(i), child, animations, modelPath);
    }
}

} // namespace EKC
