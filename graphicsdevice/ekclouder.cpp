/*
 * Draws no clouds: Init returns 0, and Draw and SetTimeAndLocation ignore their arguments, leaving
 * any effect to derived classes.
 */
#include "ekclouder.h"

namespace EKC {

EKClouder::EKClouder() = default;

EKClouder::~EKClouder() = default;

unsigned char EKClouder::Init()
{
    return 0;
}

void EKClouder::Draw(const EKMatrix4d&, const EKMatrix4d&, const EKVec3d&, double, double, unsigned char,
                     unsigned char)
{
}

void EKClouder::SetTimeAndLocation(double, double, double, const EKTime&)
{
}

} // namespace EKC
