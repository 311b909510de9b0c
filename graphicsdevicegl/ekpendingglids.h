// EKPendingGLIds: GL names queued on any thread for deletion on the rendering thread.
#pragma once

#include <mutex>

#include "ekarray.h"
#include "ekmutex.h"

namespace EKC {

// A process-wide queue of one kind of GL name; every append and every flush holds its lock.
class EKPendingGLIds
{
public:
    void Add(unsigned int id)
    {
        std::lock_guard<EKMutex> lock(m_Mutex);
        m_Ids.Add(id);
    }

    // Hands the queued names to remove(count, names) and empties the queue.
    template <typename Remove>
    void Flush(Remove remove)
    {
        std::lock_guard<EKMutex> lock(m_Mutex);
        if (m_Ids.GetSize() == 0)
            return;
        remove(m_Ids.GetSize(), m_Ids.GetData());
        m_Ids.RemoveAll();
    }

private:
    EKMutex m_Mutex;
    EKArray<unsigned int> m_Ids;
};

} // namespace EKC
