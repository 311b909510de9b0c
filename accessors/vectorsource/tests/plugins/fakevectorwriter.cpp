// A ".fake2" writer for the vector-source tests: the file it writes records what it was given.
#include <fstream>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekvectorsource.h"

using namespace EKC;

namespace {

// Writes "form=" (projected or plain), "path=", "projection=", "type=", "features=" (top-level
// names) and "fields=" lines, then reports 1.0 "written" to the callback.
class FakeVectorWriter : public EKVectorSource
{
public:
    // The table has one entry, the extension under which a plug-in lookup finds this writer.
    FakeVectorWriter()
    {
        m_aExtNames.SetSize(1);
        m_aExtNames[0] = ".fake2";
    }

    // Passes on the projection and its type untouched, so the file shows whether the caller's
    // values arrived.
    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                        const EKString& strProjection, int nProjectionType, EKVectorProgressFunc pfnProgress,
                        void* pUserData) override
    {
        return Record("projected", pList, pFields, strPath, strProjection, nProjectionType, pfnProgress, pUserData);
    }

    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                        EKVectorProgressFunc pfnProgress, void* pUserData) override
    {
        // This form has no projection to pass, so an empty text and -1 are recorded in its place.
        return Record("plain", pList, pFields, strPath, "", -1, pfnProgress, pUserData);
    }

private:
    static bool Record(const char* pszForm, EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                       const EKString& strProjection, int nProjectionType, EKVectorProgressFunc pfnProgress,
                       void* pUserData)
    {
        // A file that cannot be opened leaves the stream failed. The later output then does
        // nothing, the callback still runs and the result is false.
        std::ofstream out(strPath.Cstr());
        out << "form=" << pszForm << "\npath=" << strPath.Cstr() << "\nprojection=" << strProjection.Cstr()
            << "\ntype=" << nProjectionType << "\nfeatures=";
        // A null list leaves the line as a bare "features=", and null fields do the same further
        // down.
        if (pList)
        {
            // GetNext moves pos on, so the loop header has no step of its own.
            for (EKFeatureList::POSITION pos = pList->GetHeadPosition(); !pList->IsEOF(pos);)
                out << pList->GetNext(pos)->GetName().Cstr() << ";";
        }
        out << "\nfields=";
        for (EKint i = 0; pFields && i < pFields->GetSize(); ++i)
            out << (*pFields)[i].GetName().Cstr() << ";";
        out << "\n";
        // Closing comes before the callback and the result, so that the buffered text is flushed
        // and a failure in that last write still counts.
        out.close();
        if (pfnProgress)
            pfnProgress(1.0, "written", pUserData);
        return !out.fail();
    }
};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new FakeVectorWriter();
}
