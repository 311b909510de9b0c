// A vector writer for FAKE_EXT that records what it was handed into the target file.
#include <fstream>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgeometry.h"
#include "ekgeopolyline3d.h"
#include "eksimplelinestyle3d.h"
#include "ekvectorsource.h"

using namespace EKC;

namespace {

// Writes "form=", "path=", "projection=", "type=", "fields=" and "count=" lines, then one
// "feature=<geometry type> z=<first height> width=<line width>" line per top-level feature.
class FakeRecorder : public EKVectorSource
{
public:
    FakeRecorder()
    {
        // The slot has to exist before FAKE_EXT is stored in it, so the array is sized first.
        m_aExtNames.SetSize(1);
        m_aExtNames[0] = FAKE_EXT;
    }

    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                        const EKString& strProjection, int nProjectionType, EKVectorProgressFunc pfnProgress,
                        void* pUserData) override
    {
        // Both overloads end in Record; the form word is what tells a reader of the file which of
        // them was called.
        return Record("projected", pList, pFields, strPath, strProjection, nProjectionType, pfnProgress, pUserData);
    }

    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                        EKVectorProgressFunc pfnProgress, void* pUserData) override
    {
        // This overload is given no projection, so an empty string and -1 stand in its place in
        // the record.
        return Record("plain", pList, pFields, strPath, "", -1, pfnProgress, pUserData);
    }

private:
    static void RecordFeature(std::ofstream& out, EKFeature* pFeature)
    {
        EKGeometry* pGeometry = pFeature->GetGeometry();
        // A feature without a geometry still gets its line, with type 0, so the number of feature
        // lines matches the list.
        out << "feature=" << (pGeometry ? pGeometry->GetType() : 0);
        // Height is read from the first point of part 0, so a polyline handed over must have at
        // least one point.
        if (pGeometry && pGeometry->GetType() == EKGeometry::GEO_POLYLINE)
            out << " z=" << static_cast<EKGeoPolyline3D*>(pGeometry)->GetPoints(0)[0].z;
        EKStyle* pStyle = pGeometry ? pGeometry->GetStyle() : nullptr;
        // The type is checked before the cast; any other style, or none, leaves the width out of
        // the line.
        if (pStyle && pStyle->GetType() == EKStyle::STYLE_SIMPLE_LINE)
            out << " width=" << static_cast<EKSimpleLineStyle3D*>(pStyle)->GetLineWidth();
        out << "\n";
    }

    static bool Record(const char* pszForm, EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                       const EKString& strProjection, int nProjectionType, EKVectorProgressFunc pfnProgress,
                       void* pUserData)
    {
        // Opening truncates, so the file holds the last call's record only.
        std::ofstream out(strPath.Cstr());
        out << "form=" << pszForm << "\npath=" << strPath.Cstr() << "\nprojection=" << strProjection.Cstr()
            << "\ntype=" << nProjectionType << "\nfields=";
        for (EKint i = 0; pFields && i < pFields->GetSize(); ++i)
            out << (*pFields)[i].GetName().Cstr() << ";";
        // A null list is written as -1, which keeps it apart from an empty one, written as 0.
        out << "\ncount=" << (pList ? pList->GetCount() : -1) << "\n";
        // GetNext hands back the current feature and moves pos on, hence the loop header without a
        // step.
        if (pList)
            for (EKFeatureList::POSITION pos = pList->GetHeadPosition(); !pList->IsEOF(pos);)
                RecordFeature(out, pList->GetNext(pos));
        // Closing flushes the record before the callback runs, and a failed flush then shows in
        // the fail() below, as a failed open does.
        out.close();
        if (pfnProgress)
            pfnProgress(1.0, "written", pUserData);
        return !out.fail();
    }
};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new FakeRecorder();
}
