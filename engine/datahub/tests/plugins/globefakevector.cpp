// ".fakevec" and ".kml" files for the globe tests, one item per line: "feature NAME",
// "point NAME LON LAT", "folder NAME" (holds the items up to its "end"), "end" and
// "bounds WEST SOUTH EAST NORTH". Writing produces the same form, so a saved file reads back,
// and counts the writes.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ekvectorsource.h"

using namespace EKC;

namespace {

// Lives as long as the library stays loaded and is never reset, so tests compare the count before
// and after a save.
int g_nWrites = 0;

// Writes one line per item and calls itself for a folder's contents, closing them with "end", so
// nesting of any depth reads back through Read.
void WriteList(std::ostream& out, const EKFeatureList& list)
{
    // GetNext moves the position on, which is why the loop header has no step of its own.
    for (EKFeatureList::POSITION pos = list.GetHeadPosition(); !list.IsEOF(pos);)
    {
        const EKFeature* item = list.GetNext(pos);
        if (item->GetType() == EKFeature::TYPE_FOLDER)
        {
            out << "folder " << item->GetName().Cstr() << "\n";
            WriteList(out, *static_cast<const EKFeatureFolder*>(item)->GetFeatureList());
            out << "end\n";
        }
        else if (auto* point = dynamic_cast<const EKGeoPoint3D*>(item->GetGeometry()))
            out << "point " << item->GetName().Cstr() << " " << point->GetX() << " " << point->GetY() << "\n";
        else
            out << "feature " << item->GetName().Cstr() << "\n";
    }
}

class GlobeFakeVector : public EKVectorSource
{
public:
    GlobeFakeVector()
    {
        m_aExtNames.SetSize(2);
        m_aExtNames[0] = ".fakevec";
        m_aExtNames[1] = ".kml";
    }

    // Parses line by line and answers a new list the caller owns, or null for an unreadable file
    // or a malformed line. Names end at the first blank, so "feature my road" yields "my". A
    // folder still open at the end of the file is accepted.
    EKFeatureList* Read(const EKString& strPath, const EKString&) override
    {
        std::ifstream in(strPath.Cstr());
        if (!in)
            return nullptr;
        // Numbering restarts with each read: the first item gets ID 1, and folders take numbers
        // too.
        m_nMaxID = 0;
        auto list = std::make_unique<EKFeatureList>();
        // Works as a stack: the back is the list that receives the next item, the front is always
        // the document's top level.
        std::vector<EKFeatureList*> targets{list.get()};
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string kind, name;
            words >> kind;
            if (kind.empty())
                continue;
            if (kind == "end")
            {
                // Only the top level is left, so this "end" closes nothing; the unique_ptr frees
                // what was read so far.
                if (targets.size() == 1)
                    return nullptr;
                targets.pop_back();
                continue;
            }
            if (kind == "bounds")
            {
                double w = 0, s = 0, e = 0, n = 0;
                if (!(words >> w >> s >> e >> n))
                    return nullptr;
                // The order changes here to west, east, south, north: "bounds 110 30 120 40"
                // passes 110, 120, 30, 40.
                m_LatLonBBox.SetValue(w, e, s, n, 0, 0);
                continue;
            }
            words >> name;
            EKFeature* item = nullptr;
            EKFeatureFolder* folder = nullptr;
            if (kind == "feature")
                item = new EKFeature();
            else if (kind == "point")
            {
                double x = 0, y = 0;
                // Checked before the feature is created, so a bad point leaves no loose object
                // behind.
                if (!(words >> x >> y))
                    return nullptr;
                item = new EKFeature();
                item->SetGeometryDirectly(new EKGeoPoint3D(x, y, 0));
            }
            else if (kind == "folder")
                item = folder = new EKFeatureFolder();
            else
                return nullptr;
            item->SetName(name.c_str());
            item->SetID(++m_nMaxID);
            targets.back()->AddTail(item, true);
            // From here the following lines land inside this folder, until its "end" pops it.
            if (folder)
                targets.push_back(folder->GetFeatureList());
        }
        return list.release();
    }

    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs*, const EKString& strPath, EKVectorProgressFunc,
                        void*) override
    {
        // Counted before the file is opened, so a save that fails counts as well.
        ++g_nWrites;
        std::ofstream out(strPath.Cstr());
        if (pList)
            WriteList(out, *pList);
        // Closing flushes the buffer first, so a write error that shows only then still turns the
        // result to false.
        out.close();
        return !out.fail();
    }
};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new GlobeFakeVector();
}

// How many files the writer wrote in this process.
extern "C" int GlobeFakeVectorWrites()
{
    return g_nWrites;
}
