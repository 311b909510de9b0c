/*
 * Looks a state set up by its address and returns its position, appending it when it is new.
 */
#include "ekstatesetlist.h"

#include <algorithm>

namespace EKC {

int StateSetIndex(EKStateSetList& list, osg::StateSet* stateSet)
{
    const auto found = std::find(list.begin(), list.end(), stateSet);
    if (found != list.end())
        return int(found - list.begin());
    list.emplace_back(stateSet);
    return int(list.size() - 1);
}

} // namespace EKC
