/*
 * Registers the route type under both spellings a signal signature may use.
 */
#include "tool/kvrflyroutefile.h"

namespace KVR {

void RegisterFlyRouteMetaType()
{
    qRegisterMetaType<FlyRouteFile>("FlyRouteFile");
    qRegisterMetaType<FlyRouteFile>("KVR::FlyRouteFile");
}

} // namespace KVR
