// EKOcean: the water-effect interface the engine fills in; the device's form draws nothing.
#pragma once

#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

// Sea surface, rotor washes and ship wakes. Every operation here is empty or answers 0; the
// engine's effects override them in this order.
class EKOcean
{
public:
    EKOcean();
    virtual ~EKOcean();

    virtual unsigned char Init();
    virtual unsigned char CreateRotorWash(const EKString& name, const EKVec3d& position, double radius, int kind);
    virtual unsigned char CreateShipWake(const EKString& name, const EKVec3d& position, unsigned char flag,
                                         double length, double beam, double speed, double heading);
    virtual unsigned char RemoveRotorWash(const EKString& name);
    virtual unsigned char RemoveShipWake(const EKString& name);
    virtual void DrawFrame(double* view, double* projection, const EKVec3d& eye);
    virtual void RemoveAllRotorWash();
    virtual void RemoveAllShipWake();
    virtual void SetSeaLevel(double level);
    virtual void SimulateSeaState(double windSpeed, double windDirection);
    virtual void UpdateRotorWash(const EKString& name, const EKVec3d& position, double radius);
    virtual void UpdateShipWake(const EKString& name, const EKVec3d& position);
    virtual double GetSeaLevel();
};

} // namespace EKC
