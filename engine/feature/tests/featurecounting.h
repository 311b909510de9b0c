// Features and points that count their destructions, for the ownership tests.
#pragma once

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekgeopoint3d.h"

namespace FeatureTesting {

// A feature or folder whose destruction (and that of its clones) adds one to a counter.
template <class Base>
class Counted : public Base
{
public:
    explicit Counted(int* deaths, const char* name = "") : m_pDeaths(deaths) { this->SetName(name); }
    Counted(const Counted&) = default;
    ~Counted() override { ++*m_pDeaths; }
    EKC::EKFeature* Clone() const override { return new Counted(*this); }

private:
    int* m_pDeaths;
};

using CountedFeature = Counted<EKC::EKFeature>;
using CountedFolder = Counted<EKC::EKFeatureFolder>;

// A point geometry that counts its destructions.
class CountedPoint : public EKC::EKGeoPoint3D
{
public:
    CountedPoint(int* deaths, double x, double y) : EKGeoPoint3D(x, y, 0.0), m_pDeaths(deaths) {}
    CountedPoint(const CountedPoint&) = default;
    ~CountedPoint() override { ++*m_pDeaths; }
    EKC::EKGeometry* Clone() const override { return new CountedPoint(*this); }

private:
    int* m_pDeaths;
};

} // namespace FeatureTesting
