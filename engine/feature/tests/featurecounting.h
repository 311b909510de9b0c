// Features and points that count their destructions, for the ownership tests.
#pragma once

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekgeopoint3d.h"

namespace FeatureTesting {

// A feature whose destruction (and that of its clones) adds one to a counter.
class CountedFeature : public EKC::EKFeature
{
public:
    explicit CountedFeature(int* deaths, const char* name = "") : m_pDeaths(deaths) { SetName(name); }
    CountedFeature(const CountedFeature&) = default;
    ~CountedFeature() override { ++*m_pDeaths; }
    EKC::EKFeature* Clone() const override { return new CountedFeature(*this); }

private:
    int* m_pDeaths;
};

// The same for folders.
class CountedFolder : public EKC::EKFeatureFolder
{
public:
    explicit CountedFolder(int* deaths, const char* name = "") : m_pDeaths(deaths) { SetName(name); }
    CountedFolder(const CountedFolder&) = default;
    ~CountedFolder() override { ++*m_pDeaths; }
    EKC::EKFeature* Clone() const override { return new CountedFolder(*this); }

private:
    int* m_pDeaths;
};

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
