/*
 * Works out the time span of an animation from its channels and keeps the animations in one shared
 * manager. The manager is created at the first request and destroyed on an erase request, both
 * under one lock. Its list of animations has a lock of its own.
 */
#include "ekanimation.h"

#include <algorithm>

#include "ekchannel.h"

namespace EKC {

EKAnimation::~EKAnimation() = default;

void EKAnimation::addChannel(EKChannel* channel)
{
    if (channel)
        m_Channels.emplace_back(channel);
}

double EKAnimation::getStartTime() const
{
    if (m_Channels.empty())
        return 0.0;
    // Starts from the first channel and not from 0. Channels starting at 2 and 3 therefore give 2.
    double start = m_Channels.front()->getStartTime();
    for (const auto& channel : m_Channels)
        start = std::min(start, channel->getStartTime());
    return start;
}

double EKAnimation::getEndTime() const
{
    if (m_Channels.empty())
        return 0.0;
    double end = m_Channels.front()->getEndTime();
    for (const auto& channel : m_Channels)
        end = std::max(end, channel->getEndTime());
    return end;
}

namespace {

std::mutex g_managerMutex;
std::unique_ptr<EKAnimationManager> g_manager;

} // namespace

EKAnimationManager* EKAnimationManager::instance(bool erase)
{
    std::lock_guard<std::mutex> lock(g_managerMutex);
    if (erase)
    {
        // Destroys the animations with their manager, so pointers obtained earlier must not be
        // used afterwards. A later call without erase makes a new, empty manager.
        g_manager.reset();
        return nullptr;
    }
    if (!g_manager)
        g_manager.reset(new EKAnimationManager());
    return g_manager.get();
}

EKAnimation* EKAnimationManager::createAnimation(const EKString& name)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Animations.push_back(std::make_unique<EKAnimation>(name));
    // Still owned by the manager. The pointer stays valid as the list grows, because only the
    // owning pointers move.
    return m_Animations.back().get();
}

} // namespace EKC
