/*
 * Opens vector data through GDAL/OGR and turns its layers into engine features with geometry,
 * attributes and style. Read settles the spatial reference from the first layer before any
 * coordinate is converted, then passes the layers to ReadLayer. There each OGR feature goes
 * through geometry, fields and style in that order, because the later steps write onto the
 * geometry. Coordinates pass through ConvertPoint or ConvertLine, which also grow the extents. The
 * transforms, extents, field attributes, ID counter and conversion buffers are members shared by
 * these calls, so one instance can serve only one read at a time.
 */
#include "ekgdalvectorplugin.h"

#include <iconv.h>

#include <cmath>
#include <vector>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <ogr_feature.h>
#include <ogr_featurestyle.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekgeomultigeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "eksimplepointstyle3d.h"
#include "ektextstyle.h"
#include "ektime.h"

namespace EKC {

EKGdalVectorPlugin::EKGdalVectorPlugin()
{
    EKGdalEnv::Init();
}

EKGdalVectorPlugin::~EKGdalVectorPlugin()
{
    EKGdalVectorPlugin::Release();
}

void EKGdalVectorPlugin::Release()
{
    DropTransforms();
    m_eGeoReferenceType = EKGRT_LATLON;
}

void EKGdalVectorPlugin::DropTransforms()
{
    // DestroyCT and delete both accept null, and the pointers are cleared afterwards, so this may
    // run twice, as when Release is called before the destructor.
    OGRCoordinateTransformation::DestroyCT(m_toLonLat);
    OGRCoordinateTransformation::DestroyCT(m_fromLonLat);
    delete m_geogSpatialRef;
    m_toLonLat = nullptr;
    m_fromLonLat = nullptr;
    m_geogSpatialRef = nullptr;
}

// Gives UTF-8 text: input that already is UTF-8 passes through, other bytes are read as GB18030.
// Null and bytes that do not convert give an empty string; with no converter available the raw
// bytes are returned.
EKString EKGdalVectorPlugin::DecodeOgrText(const char* pszText)
{
    if (!pszText)
        return EKString();
    if (CPLIsUTF8(pszText, -1))
        return EKString(pszText);
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == (iconv_t)-1)
        return EKString(pszText);
    std::string in(pszText);
    // A character takes one to four bytes in GB18030 and at most four in UTF-8, so four times the
    // input is room enough.
    std::string out(in.size() * 4 + 4, '\0');
    char* pIn = &in[0];
    size_t nIn = in.size();
    char* pOut = &out[0];
    size_t nOut = out.size();
    size_t rc = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    if (rc == (size_t)-1)
        return EKString();
    // nOut is the room left over: 4 input bytes give a buffer of 20, and with 14 left the text is
    // 6 bytes long.
    out.resize(out.size() - nOut);
    return EKString(out.c_str());
}

// Returns a new list that the caller owns, or null when the source does not open, has no layer or
// breaks off.
EKFeatureList* EKGdalVectorPlugin::Read(const EKString& strPath, const EKString& strProjection)
{
    // DXF text must arrive as the file's own bytes; set for this thread only.
    CPLConfigOptionSetter dxfEncoding("DXF_ENCODING", "ASCII", false);
    GDALDataset* pDS = GDALDataset::FromHandle(EKGdalEnv::Open(strPath, GDAL_OF_VECTOR));
    if (!pDS)
        return nullptr;
    const int nLayers = pDS->GetLayerCount();
    OGRLayer* pFirst = nullptr;
    for (int i = 0; i < nLayers && !pFirst; ++i)
        pFirst = pDS->GetLayer(i);
    if (!pFirst)
    {
        GDALClose(pDS);
        return nullptr;
    }
    ReadSpatialReference(pFirst, strPath, strProjection);
    // Must follow ReadSpatialReference, which fills m_GeoBBox from the first layer alone. With no
    // extent there, or with more layers, the boxes are built up point by point.
    const bool bComputeExtent = m_GeoBBox.IsEmpty() || nLayers > 1;
    const bool bIsDxf = EKFile::GetExt(strPath).CompareNoCase(".dxf") == 0;
    EKFeatureList* pList = new EKFeatureList;
    for (int i = 0; i < nLayers; ++i)
    {
        // A file cut short is refused rather than shown as a part or an empty layer.
        if (!ReadLayer(pList, pDS->GetLayer(i), bComputeExtent, bIsDxf))
        {
            EKFile::WriteLogInfo("EKGdalVectorPlugin: reading %s failed part-way", strPath.Cstr());
            delete pList;
            GDALClose(pDS);
            return nullptr;
        }
    }
    if (bComputeExtent && m_eGeoReferenceType < EKGRT_PROJECTED)
        m_LatLonBBox = m_GeoBBox;
    GDALClose(pDS);
    return pList;
}

// Sources are tried in order: the caller's projection, a .zprj file, a .prj file beside the data,
// and last the layer's own reference. The first that loads wins; one that fails gives way to the
// next.
void EKGdalVectorPlugin::ReadSpatialReference(OGRLayer* pLayer, const EKString& strPath,
                                              const EKString& strProjection)
{
    OGREnvelope env;
    // FALSE asks for the extent only if it is cheap to get. When the driver declines, the box is
    // left as it was and Read may compute it from the points.
    if (pLayer->GetExtent(&env, FALSE) == OGRERR_NONE)
        m_GeoBBox.SetGeoBounds(EKRect2d(env.MinX, env.MaxY, env.MaxX, env.MinY));
    if (!strProjection.IsEmpty() && ImportProjectionRefFromProj4(strProjection.Cstr()))
        return;
    const EKString zprj = EKFile::ChangeExt(strPath, ".zprj");
    if (EKFile::IsExist(zprj) && LoadProjectionFromZPrjFile(zprj, 0))
        return;
    const EKString prj = EKFile::ChangeExt(strPath, ".prj");
    if (EKFile::IsExist(prj) && LoadProjectionFromESRIFile(prj))
        return;
    const OGRSpatialReference* pRef = pLayer->GetSpatialRef();
    // Copied by value, because the layer's reference goes away with the data set.
    if (pRef)
        m_spatialRef = *pRef;
    ResetProjectionRef(pRef != nullptr);
}

// What GetStyleString answers, without its look-up of the style field by name for every
// feature: the style the feature carries itself, else the layer's style field.
struct OgrFeatureStyle : OGRFeature
{
    // Reaches a protected member of OGRFeature: a derived class may form the member pointer, whose
    // type belongs to the base, so it works on a plain OGRFeature. No object of this struct is
    // made.
    static char* OGRFeature::*Member() { return &OgrFeatureStyle::m_pszStyleString; }
};

static const char* StyleOf(OGRFeature* pOgrFeature, int nStyleField)
{
    if (const char* pszOwn = pOgrFeature->*OgrFeatureStyle::Member())
        return pszOwn;
    return nStyleField >= 0 ? pOgrFeature->GetFieldAsString(nStyleField) : nullptr;
}

// The type here must match the value that ReadFeatureFields or ReadOtherField stores: 64-bit
// integers as double, number lists as raw bytes. For -1 the attribute keeps its default type.
static int EngineFieldType(OGRFieldType eType)
{
    switch (eType)
    {
    case OFTInteger: return EKFieldAttr::FT_INT32;
    case OFTIntegerList:
    case OFTRealList:
    case OFTBinary: return EKFieldAttr::FT_BINARY;
    case OFTReal:
    case OFTInteger64: return EKFieldAttr::FT_DOUBLE;
    case OFTString:
    case OFTStringList: return EKFieldAttr::FT_STRING;
    case OFTDate: return EKFieldAttr::FT_DATE;
    case OFTTime: return EKFieldAttr::FT_TIME;
    case OFTDateTime: return EKFieldAttr::FT_TIMESTAMP;
    default: return -1;
    }
}

// Reads one layer into pList; false means that reading stopped on an error, and a null layer
// counts as read. The field set-up is done once per layer and shared by its features.
bool EKGdalVectorPlugin::ReadLayer(EKFeatureList* pList, OGRLayer* pLayer, bool bComputeExtent, bool bIsDxf)
{
    if (!pLayer)
        return true;
    EKFeatureFolder* pTexts = nullptr;
    if (bIsDxf)
    {
        pTexts = new EKFeatureFolder;
        pTexts->SetName("Texts");
        pTexts->SetID(++m_nMaxID);
        pList->Add(pTexts, true);
    }
    OGRFeatureDefn* pDefn = pLayer->GetLayerDefn();
    m_aFieldAttrs.RemoveAll();
    m_aFieldAttrs.FreeExtra();
    m_aFieldAttrs.SetSize(pDefn->GetFieldCount());
    LayerFields fields;
    fields.types.resize((size_t)pDefn->GetFieldCount());
    for (int i = 0; i < pDefn->GetFieldCount(); ++i)
    {
        OGRFieldDefn* pField = pDefn->GetFieldDefn(i);
        fields.types[(size_t)i] = pField->GetType();
        EKFieldAttr& attr = m_aFieldAttrs[i];
        const int nType = EngineFieldType(pField->GetType());
        if (nType >= 0)
            attr.SetType(nType);
        attr.SetWidth(pField->GetWidth());
        attr.SetPrecision(pField->GetPrecision());
        attr.SetName(DecodeOgrText(pField->GetNameRef()));
    }
    fields.defs = MakeSharedFieldDefs(m_aFieldAttrs);
    {
        // A blank feature supplies the value that an unset or null field takes, one per field.
        EKFeature blank;
        blank.SetSharedFieldDefs(fields.defs);
        for (int i = 0; i < blank.GetFieldCount(); ++i)
            fields.defaults.push_back(blank.GetValue(i));
    }
    fields.nStyleField = pDefn->GetFieldIndex("OGR_STYLE");
    pLayer->ResetReading();
    OGRFeature* pOgrFeature = nullptr;
    // Only the error of the read that ended the loop tells a cut file from its end.
    CPLErrorReset();
    while ((pOgrFeature = pLayer->GetNextFeature()) != nullptr)
    {
        EKGeometry* pGeometry = ReadGeometry(pOgrFeature->GetGeometryRef(), bComputeExtent, bIsDxf);
        if (pGeometry)
        {
            EKFeature* pFeature = new EKFeature;
            // Fields come before the style and the hand-over: for a DXF marker they set the text,
            // and the test for bText below depends on it.
            ReadFeatureFields(pFeature, pGeometry, pOgrFeature, fields, bIsDxf);
            ApplyOgrStyle(StyleOf(pOgrFeature, fields.nStyleField), pGeometry);
            pFeature->SetGeometryDirectly(pGeometry);
            // A feature without geometry is skipped and takes no ID; the count runs on from layer
            // to layer.
            pFeature->SetID(++m_nMaxID);
            pFeature->InitModifyFlag();
            const bool bText = pGeometry->GetType() == EKGeometry::GEO_MARKER &&
                               !static_cast<EKGeoMarker*>(pGeometry)->GetText().IsEmpty();
            if (pTexts && bText)
                pTexts->GetFeatureList()->Add(pFeature, true);
            else
                pList->AddTail(pFeature, true);
        }
        OGRFeature::DestroyFeature(pOgrFeature);
        // Clears what converting this feature may have raised, a failed coordinate transform for
        // example, so it cannot pass for a read error at the end.
        CPLErrorReset();
    }
    if (pTexts && pTexts->GetFeatureList()->IsEmpty())
        pList->RemoveFeature(pTexts, true);
    return CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
}

// Gives the position in out, or false when the point must be left out; out is then unchanged. For
// projected data m_GeoBBox collects the source coordinates and m_LatLonBBox the converted ones.
// The height passes through unconverted.
bool EKGdalVectorPlugin::ConvertPoint(double x, double y, double z, bool bComputeExtent, EKPoint3d& out)
{
    if (m_eGeoReferenceType < EKGRT_PROJECTED)
    {
        out = EKPoint3d(x, y, z);
        if (bComputeExtent)
            m_GeoBBox.Merge(out);
        return true;
    }
    // Projected data without a way to longitude/latitude gives no positions at all.
    if (!m_toLonLat)
        return false;
    double tx = x, ty = y;
    int bOk = FALSE;
    // A transform can report success and still give infinite values, so the call, the point's flag
    // and the numbers are all tested.
    if (!m_toLonLat->Transform(1, &tx, &ty, nullptr, &bOk) || !bOk || !std::isfinite(tx) || !std::isfinite(ty))
        return false;
    out = EKPoint3d(tx, ty, z);
    if (bComputeExtent)
    {
        m_GeoBBox.Merge(EKPoint3d(x, y, z));
        m_LatLonBBox.Merge(out);
    }
    return true;
}

// Converts the vertices and leaves out those that fail, so the result may be shorter than the
// line; callers check the size.
std::vector<EKPoint3d> EKGdalVectorPlugin::ConvertLine(OGRLineString* pOgrLine, bool bComputeExtent)
{
    const int n = pOgrLine->getNumPoints();
    std::vector<EKPoint3d> points;
    // One more for the closing point a ring may get.
    points.reserve(size_t(n) + 1);
    EKPoint3d p;
    // Handles data that needs no transform, and projected data without one, for which ConvertPoint
    // refuses each point and the result is empty.
    if (m_eGeoReferenceType < EKGRT_PROJECTED || !m_toLonLat || n == 0)
    {
        for (int i = 0; i < n; ++i)
            if (ConvertPoint(pOgrLine->getX(i), pOgrLine->getY(i), pOgrLine->getZ(i), bComputeExtent, p))
                points.push_back(p);
        return points;
    }
    // One call for the whole line; each vertex still carries its own success flag.
    m_readX.resize((size_t)n);
    m_readY.resize((size_t)n);
    // The buffers are reused between lines. Heights are zeroed because a 2D line does not write
    // them, and the flags because a vertex counts as failed until Transform says otherwise.
    m_readZ.assign((size_t)n, 0.0);
    m_readOk.assign((size_t)n, FALSE);
    double* xs = m_readX.data();
    double* ys = m_readY.data();
    const double* zs = m_readZ.data();
    const int* ok = m_readOk.data();
    if (pOgrLine->Is3D())
        pOgrLine->getPoints(xs, sizeof(double), ys, sizeof(double), m_readZ.data(), sizeof(double));
    else
        pOgrLine->getPoints(xs, sizeof(double), ys, sizeof(double));
    m_toLonLat->Transform(n, xs, ys, nullptr, m_readOk.data());
    points.resize((size_t)n);
    // Packs the good vertices to the front. Of four with the second failed, vertices 0, 2 and 3
    // land at 0, 1 and 2, and the tail is cut off below.
    size_t nKept = 0;
    for (int i = 0; i < n; ++i)
    {
        if (!ok[i] || !std::isfinite(xs[i]) || !std::isfinite(ys[i]))
            continue;
        EKPoint3d& kept = points[nKept++];
        kept.SetValue(xs[i], ys[i], zs[i]);
        if (bComputeExtent)
        {
            // Transform has overwritten xs and ys, so the source coordinates are read from the
            // line again.
            m_GeoBBox.Merge(EKPoint3d(pOgrLine->getX(i), pOgrLine->getY(i), zs[i]));
            m_LatLonBBox.Merge(kept);
        }
    }
    points.resize(nKept);
    return points;
}

void EKGdalVectorPlugin::ReadSubPolyline(EKGeoPolyline3D* pLine, OGRLineString* pOgrLine, bool bComputeExtent)
{
    std::vector<EKPoint3d> points = ConvertLine(pOgrLine, bComputeExtent);
    if (points.size() >= 2)
        pLine->AddSub(std::move(points));
}

// Adds the exterior as the first part and the holes after it. A closed ring needs four points, a
// triangle and its repeated first point; a smaller hole is dropped alone, a smaller exterior drops
// the polygon.
void EKGdalVectorPlugin::ReadSubPolygon(EKGeoPolygon3D* pPolygon, OGRPolygon* pOgrPolygon, bool bComputeExtent)
{
    OGRLinearRing* pExterior = pOgrPolygon->getExteriorRing();
    if (!pExterior)
        return;
    std::vector<EKPoint3d> exterior = ConvertLine(pExterior, bComputeExtent);
    // The first part is the exterior: without it no hole may take its place.
    if (exterior.size() < 4)
        return;
    pPolygon->AddSub(std::move(exterior));
    for (int i = 0; i < pOgrPolygon->getNumInteriorRings(); ++i)
    {
        std::vector<EKPoint3d> ring = ConvertLine(pOgrPolygon->getInteriorRing(i), bComputeExtent);
        if (ring.size() >= 4)
            pPolygon->AddSub(std::move(ring));
    }
}

// Parts geometries and collections that ended with nothing in them are not kept.
static EKGeometry* KeepNonEmpty(EKGeoPartsGeometry* pGeometry)
{
    // Takes over pGeometry: it is either handed back or deleted, so callers must use only the
    // answer.
    if (pGeometry->GetSubCount() > 0)
        return pGeometry;
    delete pGeometry;
    return nullptr;
}

static EKGeometry* KeepNonEmpty(EKGeoMultiGeometry* pGeometry)
{
    if (pGeometry->GetCount() > 0)
        return pGeometry;
    delete pGeometry;
    return nullptr;
}

// Makes an engine geometry the caller owns, or null for empty, failed or unsupported kinds.
// Flattening the type lets the Z and M variants share a case.
EKGeometry* EKGdalVectorPlugin::ReadGeometry(OGRGeometry* pGeometry, bool bComputeExtent, bool bIsDxf)
{
    if (!pGeometry)
        return nullptr;
    switch (wkbFlatten(pGeometry->getGeometryType()))
    {
    case wkbPoint:
    {
        if (bIsDxf && !EKFile::IsLoadCADPoint())
            return nullptr;
        OGRPoint* pPoint = pGeometry->toPoint();
        EKPoint3d p;
        if (pPoint->IsEmpty() || !ConvertPoint(pPoint->getX(), pPoint->getY(), pPoint->getZ(), bComputeExtent, p))
            return nullptr;
        // A DXF point becomes a marker because ReadFeatureFields may give it text.
        EKGeoPoint3D* pOut = bIsDxf ? new EKGeoMarker : new EKGeoPoint3D;
        pOut->SetPosition(p);
        return pOut;
    }
    case wkbLineString:
    case wkbLinearRing:
    {
        EKGeoPolyline3D* pLine = new EKGeoPolyline3D;
        ReadSubPolyline(pLine, pGeometry->toLineString(), bComputeExtent);
        return KeepNonEmpty(pLine);
    }
    case wkbPolygon:
    {
        EKGeoPolygon3D* pPolygon = new EKGeoPolygon3D;
        ReadSubPolygon(pPolygon, pGeometry->toPolygon(), bComputeExtent);
        return KeepNonEmpty(pPolygon);
    }
    case wkbMultiLineString:
    {
        EKGeoPolyline3D* pLine = new EKGeoPolyline3D;
        for (OGRLineString* pMember : *pGeometry->toMultiLineString())
            ReadSubPolyline(pLine, pMember, bComputeExtent);
        return KeepNonEmpty(pLine);
    }
    case wkbMultiPolygon:
    {
        // Each member needs a polygon object of its own, since a second part in one polygon would
        // be a hole.
        EKGeoMultiGeometry* pMulti = new EKGeoMultiGeometry;
        for (OGRPolygon* pMember : *pGeometry->toMultiPolygon())
        {
            EKGeoPolygon3D* pPolygon = new EKGeoPolygon3D;
            ReadSubPolygon(pPolygon, pMember, bComputeExtent);
            if (EKGeometry* pKept = KeepNonEmpty(pPolygon))
                pMulti->Add(pKept);
        }
        return KeepNonEmpty(pMulti);
    }
    case wkbMultiPoint:
    case wkbGeometryCollection:
    {
        // Members are read by recursion, so nested collections work; a member that gives null is
        // skipped.
        EKGeoMultiGeometry* pMulti = new EKGeoMultiGeometry;
        for (OGRGeometry* pMember : *pGeometry->toGeometryCollection())
            if (EKGeometry* pRead = ReadGeometry(pMember, bComputeExtent, bIsDxf))
                pMulti->Add(pRead);
        return KeepNonEmpty(pMulti);
    }
    default:
        return nullptr;
    }
}

// Builds one value per field in field order, then stores them all at once. Each path through the
// loop must push exactly one value, or the later ones would fall under the wrong field.
void EKGdalVectorPlugin::ReadFeatureFields(EKFeature* pFeature, EKGeometry* pGeometry, OGRFeature* pOgrFeature,
                                           const LayerFields& fields, bool bIsDxf)
{
    // The common kinds are made here in their fields' types; the rest go through the setters.
    const int nFields = (int)fields.types.size();
    std::vector<EKVariant> values;
    values.reserve((size_t)nFields);
    bool bOthers = false;
    for (int i = 0; i < nFields; ++i)
    {
        const EKVariant& unset = fields.defaults[(size_t)i];
        if (!pOgrFeature->IsFieldSetAndNotNull(i))
        {
            values.push_back(unset);
            continue;
        }
        // The raw value of the field's own type is what GetFieldAs... would answer.
        const OGRField* pRaw = pOgrFeature->GetRawFieldRef(i);
        switch (fields.types[(size_t)i])
        {
        case OFTInteger: values.emplace_back(pRaw->Integer); break;
        case OFTReal: values.emplace_back(pRaw->Real); break;
        // Matches FT_DOUBLE; integers beyond 2^53 may be rounded, as 9007199254740993 becomes
        // 9007199254740992.
        case OFTInteger64: values.emplace_back((double)pRaw->Integer64); break;
        case OFTString:
        {
            // The Text field of a DXF marker becomes its text and name, and the attribute keeps
            // its default.
            if (bIsDxf && pGeometry->GetType() == EKGeometry::GEO_MARKER && i < m_aFieldAttrs.GetSize() &&
                m_aFieldAttrs[i].GetName() == EKString("Text"))
            {
                const EKString text = DecodeOgrText(pRaw->String);
                static_cast<EKGeoMarker*>(pGeometry)->SetText(text);
                pGeometry->SetName(text);
                values.push_back(unset);
            }
            else if (CPLIsUTF8(pRaw->String, -1))
                values.emplace_back(pRaw->String);
            else
                values.emplace_back(DecodeOgrText(pRaw->String));
            break;
        }
        default:
            values.push_back(unset);
            bOthers = true;
            break;
        }
    }
    // Must come before ReadOtherField, whose values replace the defaults stored here.
    pFeature->SetSharedFieldDefs(fields.defs, std::move(values));
    if (!bOthers)
        return;
    for (int i = 0; i < nFields; ++i)
    {
        const OGRFieldType eType = fields.types[(size_t)i];
        if (eType != OFTInteger && eType != OFTReal && eType != OFTInteger64 && eType != OFTString &&
            pOgrFeature->IsFieldSetAndNotNull(i))
            ReadOtherField(pFeature, pOgrFeature, i, eType);
    }
}

void EKGdalVectorPlugin::ReadOtherField(EKFeature* pFeature, OGRFeature* pOgrFeature, int i, OGRFieldType eType)
{
    switch (eType)
    {
    case OFTIntegerList:
    {
        int nCount = 0;
        const int* pValues = pOgrFeature->GetFieldAsIntegerList(i, &nCount);
        pFeature->SetBinary(i, pValues, nCount * 4);
        break;
    }
    case OFTRealList:
    {
        int nCount = 0;
        const double* pValues = pOgrFeature->GetFieldAsDoubleList(i, &nCount);
        pFeature->SetBinary(i, pValues, nCount * 8);
        break;
    }
    case OFTStringList:
    {
        char** papszList = pOgrFeature->GetFieldAsStringList(i);
        // Only the first string of the list is kept.
        if (papszList && papszList[0])
            pFeature->SetString(i, DecodeOgrText(papszList[0]));
        break;
    }
    case OFTBinary:
    {
        int nBytes = 0;
        const GByte* pBytes = pOgrFeature->GetFieldAsBinary(i, &nBytes);
        pFeature->SetBinary(i, pBytes, nBytes);
        break;
    }
    case OFTDate:
    case OFTTime:
    case OFTDateTime:
    {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, tz = 0;
        float s = 0.0f;
        if (!pOgrFeature->GetFieldAsDateTime(i, &y, &mo, &d, &h, &mi, &s, &tz))
            break;
        // OGR gives a time of day year 0; it keeps the engine's default date.
        if (eType == OFTTime)
            y = 1970, mo = 1, d = 1;
        // Tested after times were given 1970, since their year 0 would fail here. A date without a
        // valid year keeps the default.
        if (y < 1)
            break;
        // Fractions of a second are cut off, 59.9 to 59, and the time zone is not passed on.
        const EKTime time(y, mo, d, h, mi, (int)s);
        if (eType == OFTDate)
            pFeature->SetDate(i, time);
        else if (eType == OFTTime)
            pFeature->SetTime(i, time);
        else
            pFeature->SetTimeStamp(i, time);
        break;
    }
    default: break;
    }
}

// The style of the wanted kind on the geometry, a new one set on it when it has none or another.
template <class T>
static T* EnsureStyle(EKGeometry* pGeometry, int nType)
{
    // A style of the wanted kind is reused, so a pen and a brush in one style string end up in the
    // same polygon style. The geometry takes a new style over; the pointer returned is for filling
    // it.
    EKStyle* pStyle = pGeometry->GetStyle();
    if (pStyle && pStyle->GetType() == nType)
        return static_cast<T*>(pStyle);
    T* pNew = new T;
    pGeometry->SetStyleDirectly(pNew);
    return pNew;
}

static EKSimpleLineStyle3D* EnsureOutline(EKSimplePolygonStyle3D* pPolygon)
{
    EKStyle* pStyle = pPolygon->GetOutlineStyle();
    if (pStyle && pStyle->GetType() == EKStyle::STYLE_SIMPLE_LINE)
        return static_cast<EKSimpleLineStyle3D*>(pStyle);
    EKSimpleLineStyle3D* pNew = new EKSimpleLineStyle3D;
    pPolygon->SetOutlineStyleDirectly(pNew);
    return pNew;
}

// Engine line type of an OGR pen id; -1 leaves the line type as it is.
static int LineTypeOfPen(int nPenId)
{
    switch (nPenId)
    {
    case 0: return 0;
    case 2: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return -1;
    }
}

static bool ReadColor(OGRStyleTool* pTool, const char* pszColor, EKColor3& color)
{
    // a starts opaque for colours without an alpha part: #FF8000 gives 255, 128, 0, 255. On
    // failure color is left as it was.
    int r = 0, g = 0, b = 0, a = 255;
    if (!pszColor || !pTool->GetRGBFromString(pszColor, r, g, b, a))
        return false;
    color.SetValue4i(r, g, b, a);
    return true;
}

static void ApplyPen(OGRStylePen* pPen, EKGeometry* pGeometry)
{
    // Each getter sets bDefault to true when the style leaves that value out. The next call
    // overwrites it, so it is evaluated right after each one.
    GBool bDefault = TRUE;
    EKColor3 color;
    const char* pszColor = pPen->Color(bDefault);
    const bool bColor = !bDefault && ReadColor(pPen, pszColor, color);
    const char* pszId = pPen->Id(bDefault);
    const bool bId = !bDefault && pszId;
    const int nId = bId ? pPen->GetSpecificId(pszId, "ogr-pen") : -1;
    switch (pGeometry->GetType())
    {
    case EKGeometry::GEO_POINT:
        if (bColor)
            EnsureStyle<EKSimplePointStyle3D>(pGeometry, EKStyle::STYLE_SIMPLE_POINT)->SetPointColor(color);
        break;
    case EKGeometry::GEO_POLYLINE:
        if (bColor || bId)
        {
            EKSimpleLineStyle3D* pLine = EnsureStyle<EKSimpleLineStyle3D>(pGeometry, EKStyle::STYLE_SIMPLE_LINE);
            if (bColor)
                pLine->SetLineColor(color);
            if (bId && LineTypeOfPen(nId) >= 0)
                pLine->SetLineType(LineTypeOfPen(nId));
        }
        break;
    case EKGeometry::GEO_POLYGON:
        if (bColor || bId)
        {
            EKSimplePolygonStyle3D* pPolygon =
                EnsureStyle<EKSimplePolygonStyle3D>(pGeometry, EKStyle::STYLE_SIMPLE_POLYGON);
            EKSimpleLineStyle3D* pOutline = EnsureOutline(pPolygon);
            if (bColor)
                pOutline->SetLineColor(color);
            pPolygon->SetOutlineVisible(true);
            // Id 1 is OGR's invisible pen: it hides the outline that was just switched on.
            if (bId && nId == 1)
                pPolygon->SetOutlineVisible(false);
            else if (bId && LineTypeOfPen(nId) >= 0)
                pOutline->SetLineType(LineTypeOfPen(nId));
        }
        break;
    default: break;
    }
}

static void ApplyLabel(OGRStyleLabel* pLabel, EKGeometry* pGeometry)
{
    EKStyle* pStyle = pGeometry->GetStyle();
    // Works on markers only; one that already has a marker style is left alone, so the first of
    // several labels wins.
    if (pGeometry->GetType() != EKGeometry::GEO_MARKER || (pStyle && pStyle->GetType() == EKStyle::STYLE_MARKER))
        return;
    EKMarkerStyle3D* pMarker = new EKMarkerStyle3D;
    pMarker->SetIconVisible(false);
    EKTextStyle* pText = new EKTextStyle;
    pMarker->SetTextStyleDirectly(pText);
    pGeometry->SetStyleDirectly(pMarker);

    GBool bDefault = TRUE;
    const char* pszFont = pLabel->FontName(bDefault);
    if (!bDefault && pszFont)
        pText->SetFaceName(EKGdalVectorPlugin::DecodeOgrText(pszFont));
    const double dAngle = pLabel->Angle(bDefault);
    pText->SetAngle(bDefault ? -1.0 : dAngle);
    const double dStretch = pLabel->Stretch(bDefault);
    // The weight carries the stretch with its sign turned: a stretch of 80 gives -80, none gives
    // 0.
    pText->SetWeight(bDefault ? 0 : (int)(-dStretch));
    EKColor3 color;
    // The order matters: ForeColor sets bDefault, and the right side of && reads it only
    // afterwards.
    if (ReadColor(pLabel, pLabel->ForeColor(bDefault), color) && !bDefault)
        pText->SetForeColor(color);
    EKColor3 none;
    none.SetValue4i(0, 0, 0, 0);
    const char* pszBack = pLabel->BackColor(bDefault);
    // A missing or unreadable colour becomes fully transparent.
    pText->SetBackColor(!bDefault && ReadColor(pLabel, pszBack, color) ? color : none);
    const char* pszOutline = pLabel->OutlineColor(bDefault);
    pText->SetOutLineColor(!bDefault && ReadColor(pLabel, pszOutline, color) ? color : none);
    const int nAnchor = pLabel->Anchor(bDefault);
    // OGR anchors start at 1 and are stored from 0; 255 stands for no anchor given.
    pText->SetAlign(bDefault ? 255 : nAnchor - 1);
    // The flags are set only when the label names them, so the text style's own defaults hold
    // otherwise.
    bool bFlag = pLabel->Bold(bDefault) != 0;
    if (!bDefault)
        pText->SetBold(bFlag);
    bFlag = pLabel->Italic(bDefault) != 0;
    if (!bDefault)
        pText->SetItalic(bFlag);
    bFlag = pLabel->Underline(bDefault) != 0;
    if (!bDefault)
        pText->SetUnderline(bFlag);
    bFlag = pLabel->Strikeout(bDefault) != 0;
    if (!bDefault)
        pText->SetStrikeOut(bFlag);
}

void EKGdalVectorPlugin::ReadOgrStyle(OGRFeature* pOgrFeature, EKGeometry* pGeometry)
{
    ApplyOgrStyle(pOgrFeature->GetStyleString(), pGeometry);
}

void EKGdalVectorPlugin::ApplyOgrStyle(const char* pszStyle, EKGeometry* pGeometry)
{
    // Most features carry no style: no style manager is made for them.
    if (!pszStyle || !*pszStyle)
        return;
    OGRStyleMgr manager;
    if (!manager.InitStyleString(pszStyle))
        return;
    // PEN(c:#FF0000);BRUSH(fc:#00FF00) has two parts: on a polygon the first colours the outline
    // red, the second the fill green.
    for (int i = 0; i < manager.GetPartCount(); ++i)
    {
        OGRStyleTool* pTool = manager.GetPart(i);
        if (!pTool)
            continue;
        switch (pTool->GetType())
        {
        case OGRSTCPen: ApplyPen(static_cast<OGRStylePen*>(pTool), pGeometry); break;
        case OGRSTCBrush:
            if (pGeometry->GetType() == EKGeometry::GEO_POLYGON)
            {
                GBool bDefault = TRUE;
                EKColor3 color;
                const char* pszColor = static_cast<OGRStyleBrush*>(pTool)->ForeColor(bDefault);
                if (!bDefault && ReadColor(pTool, pszColor, color))
                    EnsureStyle<EKSimplePolygonStyle3D>(pGeometry, EKStyle::STYLE_SIMPLE_POLYGON)->SetFillColor(color);
            }
            break;
        case OGRSTCLabel: ApplyLabel(static_cast<OGRStyleLabel*>(pTool), pGeometry); break;
        default: break;
        }
        // GetPart makes a new tool each time, which the caller must delete.
        delete pTool;
    }
}

} // namespace EKC

// C linkage keeps the name unmangled, so a host can find it in the library by name. The caller
// owns the new plugin.
extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new EKC::EKGdalVectorPlugin;
}
