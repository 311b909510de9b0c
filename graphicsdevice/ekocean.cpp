/*
 * Gives the water interface its do-nothing form: operations with a result answer 0 and the others
 * have no effect, so an effect class overrides only what it supports.
 */
#include "ekocean.h"

namespace EKC {

EKOcean::EKOcean() = default;

EKOcean::~EKOcean() = default;

unsigned char EKOcean::Init()
{
    return 0;
}

unsigned char EKOcean::CreateRotorWash(const EKString&, const EKVec3d&, double, int)
{
    return 0;
}

unsigned char EKOcean::CreateShipWake(const EKString&, const EKVec3d&, unsigned char, double, double, double, double)
{
    return 0;
}

unsigned char EKOcean::RemoveRotorWash(const EKString&)
{
    return 0;
}

unsigned char EKOcean::RemoveShipWake(const EKString&)
{
    return 0;
}

void EKOcean::DrawFrame(double*, double*, const EKVec3d&)
{
}

void EKOcean::RemoveAllRotorWash()
{
}

void EKOcean::RemoveAllShipWake()
{
}

void EKOcean::SetSeaLevel(double)
{
}

void EKOcean::SimulateSeaState(double, double)
{
}

void EKOcean::UpdateRotorWash(const EKString&, const EKVec3d&, double)
{
}

void EKOcean::UpdateShipWake(const EKString&, const EKVec3d&)
{
}

double EKOcean::GetSeaLevel()
{
    // SetSeaLevel stores nothing, so this stays 0 whatever level was set before.
    return 0.0;
}

} // namespace EKC
