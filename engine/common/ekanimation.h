// EKAnimation and EKAnimationManager: named skeleton animations and the process's registry of them.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "ekstring.h"

namespace EKC {

class EKChannel;

// A named set of channels played together; it owns its channels.
class EKAnimation
{
public:
    explicit EKAnimation(const EKString& name) : m_strName(name) {}
    ~EKAnimation();
    EKAnimation(const EKAnimation&) = delete;
    EKAnimation& operator=(const EKAnimation&) = delete;

    const EKString& getName() const { return m_strName; }
    // Adopts channel (null is ignored).
    void addChannel(EKChannel* channel);
    const std::vector<std::unique_ptr<EKChannel>>& getChannels() const { return m_Channels; }
    // The earliest start and the latest end of the channels; 0 without channels.
    double getStartTime() const;
    double getEndTime() const;

private:
    EKString m_strName;
    std::vector<std::unique_ptr<EKChannel>> m_Channels;
};

// One per process: creates the animations and owns them until the process ends (or until
// instance(true)), so renderers and bones may keep pointers to them.
class EKAnimationManager
{
public:
    // The process's manager, made on first use; erase true deletes it with its animations
    // and answers null.
    static EKAnimationManager* instance(bool erase);

    // A new empty animation, owned here; names need not be unique. Thread-safe.
    EKAnimation* createAnimation(const EKString& name);

private:
    EKAnimationManager() = default;

    std::mutex m_Mutex;
    std::vector<std::unique_ptr<EKAnimation>> m_Animations;
};

} // namespace EKC
