// Geometries and layers answering any type code, features and icon pictures for the scene tree tests.
#pragma once

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "ekgeomodel.h"
#include "ekgeomodellod.h"
#include "ekgeomultigeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "eklayer.h"

#include <QIcon>
#include <QImage>
#include <QString>

#include <memory>

namespace TreeTest {

// A geometry of a type code the engine has no class for.
class TypedGeometry : public EKC::EKGeometry
{
public:
    explicit TypedGeometry(int nType) : m_nType(nType) {}
    int GetType() const override { return m_nType; }
    EKC::EKGeometry* Clone() const override { return new TypedGeometry(*this); }

private:
    int m_nType;
};

// A layer without data answering the given engine layer type.
class TypedLayer : public EKC::EKLayer
{
public:
    explicit TypedLayer(int nType) : EKC::EKLayer(nullptr, "typed.dat"), m_nType(nType) {}
    int GetType() const override { return m_nType; }

private:
    int m_nType;
};

// The engine's class for the geometry type where it has one, else a TypedGeometry.
inline EKC::EKGeometry* MakeGeometry(int nType)
{
    switch (nType) {
    case EKC::EKGeometry::GEO_MULTI:
        return new EKC::EKGeoMultiGeometry();
    case EKC::EKGeometry::GEO_POINT:
        return new EKC::EKGeoPoint3D();
    case EKC::EKGeometry::GEO_MARKER:
        return new EKC::EKGeoMarker();
    case EKC::EKGeometry::GEO_POLYLINE:
        return new EKC::EKGeoPolyline3D();
    case EKC::EKGeometry::GEO_POLYGON:
        return new EKC::EKGeoPolygon3D();
    case EKC::EKGeometry::GEO_MODEL:
        return new EKC::EKGeoModel();
    case EKC::EKGeometry::GEO_MODEL_LOD:
        return new EKC::EKGeoModelLOD();
    default:
        return new TypedGeometry(nType);
    }
}

// A floating feature owning geometry, named like it.
inline std::unique_ptr<EKC::EKFeature> MakeFeature(EKC::EKGeometry* geometry, const char* name, bool visible = true)
{
    auto feature = std::make_unique<EKC::EKFeature>();
    geometry->SetName(name);
    feature->SetName(name);
    feature->SetGeometryDirectly(geometry);
    feature->SetVisible(visible);
    return feature;
}

// A feature of the geometry type, named like it.
inline std::unique_ptr<EKC::EKFeature> MakeFeature(int nType, const char* name, bool visible = true)
{
    return MakeFeature(MakeGeometry(nType), name, visible);
}

// The picture an icon shows at 16 pixels; null for a null icon.
inline QImage IconImage(const QIcon& icon)
{
    if (icon.isNull())
        return QImage();
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

inline QImage ResourceImage(const char* path)
{
    return IconImage(QIcon(QString::fromLatin1(path)));
}

} // namespace TreeTest
