/*
 * Shows that EKArray's range guard throws: -1 converts to a huge size_t, which vector::at rejects.
 */
#include "containerprobe.h"

#include <stdexcept>

#include "ekarray.h"

namespace ContainerProbe {

bool IndexMinusOneThrows()
{
    EKC::EKArray<int> array;
    array.Add(1);
    try
    {
        (void)array[-1];
        return false;
    }
    catch (const std::out_of_range&)
    {
        return true;
    }
}

} // namespace ContainerProbe
