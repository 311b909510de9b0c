/*
 * Plays looping animations on a tree of bones and draws the render elements attached to them. Draw
 * calls Update, which resets the targets, lets the channels write them and composes the bone
 * matrices from the root down; DrawBone then walks the same tree with those matrices. The order
 * matters, since each step reads what the one before it left in the targets or bones.
 */
#include "ekskeletonanimationrenderer.h"

#include <cmath>

#include "ekanimation.h"
#include "ekbone.h"
#include "ekchannel.h"
#include "ekdeviceclock.h"
#include "ekdrawcontext.h"
#include "ekgraphicsdevice.h"
#include "ekmatrix4d.h"
#include "ekrenderelement.h"
#include "ektarget.h"

namespace EKC {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The time inside [start, end] that elapsed seconds reach when the animation repeats.
double LoopedTime(const EKAnimation& animation, double elapsed)
{
    // An animation from 2 to 5 s at 7 elapsed seconds gives 2 + fmod(7, 3) = 3 s.
    const double start = animation.getStartTime();
    const double length = animation.getEndTime() - start;
    // Written as a negation so that a NaN length also returns the start; fmod by zero would give
    // NaN.
    if (!(length > 0.0))
        return start;
    return start + std::fmod(elapsed, length);
}

} // namespace

// Constructor and destructor are defined here because the header only declares EKBone, and
// unique_ptr needs the full type to delete it.
EKSkeletonAnimationRenderer::EKSkeletonAnimationRenderer() = default;
EKSkeletonAnimationRenderer::~EKSkeletonAnimationRenderer() = default;

void EKSkeletonAnimationRenderer::setAnimations(const EKArray<EKAnimation*>& animations)
{
    // Only pointers are held, so the animations must live as long as they are played.
    m_Animations = animations;
    m_nStartMs = EKDeviceClock::GetMillisecond();
}

void EKSkeletonAnimationRenderer::Update()
{
    // Targets are reset first for all animations, so channels of several animations that
    // share a target blend within the frame.
    for (int i = 0; i < m_Animations.GetSize(); ++i)
        if (const EKAnimation* animation = m_Animations[i])
            for (const auto& channel : animation->getChannels())
                if (EKTarget* target = channel->getTarget())
                    target->reset();
    // A clock that steps back counts as zero, which keeps the looped time from falling before the
    // start.
    const double elapsed = std::max<int64_t>(0, EKDeviceClock::GetMillisecond() - m_nStartMs) / 1000.0;
    for (int i = 0; i < m_Animations.GetSize(); ++i)
    {
        const EKAnimation* animation = m_Animations[i];
        if (!animation)
            continue;
        // Each animation loops over its own length, so animations of different lengths drift
        // against each other.
        const double t = LoopedTime(*animation, elapsed);
        for (const auto& channel : animation->getChannels())
            channel->update(t, 1.0f, 0);
    }
    // Composed only after all channels have run, so no bone mixes old and new values.
    if (m_pRootBone)
        ComposeBone(*m_pRootBone, EKMatrix4d::IDENTITY);
}

void EKSkeletonAnimationRenderer::ComposeBone(EKBone& bone, const EKMatrix4d& parent)
{
    // Vectors are rows, so the local matrix comes first. The result is stored before the children
    // are visited because they take it as their parent.
    bone.setMatrixInSkeletonSpace(bone.computeLocalMatrix() * parent);
    for (const auto& child : bone.getChildren())
        ComposeBone(*child, bone.getMatrixInSkeletonSpace());
}

void EKSkeletonAnimationRenderer::Draw(const EKDrawContext& context)
{
    // Runs before the checks, so the bones keep moving even when there is no device to draw on.
    Update();
    if (!m_pRootBone || !context.GetDevice())
        return;
    // The factors apply from left to right. Height is absent here; it enters through the origin in
    // DrawBone.
    const EKMatrix4d placement =
        EKMatrix4d::scale(m_Scale.x, m_Scale.y, m_Scale.z) *
        EKMatrix4d::RotationXYZ(m_Rotation.x * kDeg, m_Rotation.y * kDeg, m_Rotation.z * kDeg) *
        EKMatrix4d::RotationXYZ(-m_Position.y * kDeg, m_Position.x * kDeg, 0.0);
    DrawBone(context, *m_pRootBone, placement);
}

void EKSkeletonAnimationRenderer::DrawBone(const EKDrawContext& context, const EKBone& bone,
                                           const EKMatrix4d& placement)
{
    const std::list<EKRenderElement*>& elements = bone.GetRenderElementList().GetElements();
    if (!elements.empty())
    {
        const EKVec3d origin = context.ToWorld(m_Position.x, m_Position.y, m_Position.z, m_nAltitudeMode);
        // Lasts to the end of this block, so it is closed before the children open scopes of their
        // own.
        const EKDrawContext::OriginScope scope(context, origin);
        EKGraphicsDevice* device = context.GetDevice();
        // The scope's view gets the bone and placement in front, so vertices stay the bone's own.
        device->SetViewMatrix(bone.getMatrixInSkeletonSpace() * placement * context.ViewFor(origin));
        for (EKRenderElement* element : elements)
            if (element)
                device->Render(*element);
    }
    for (const auto& child : bone.getChildren())
        DrawBone(context, *child, placement);
}

} // namespace EKC
