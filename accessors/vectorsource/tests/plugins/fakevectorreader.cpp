// A ".fake" reader for the vector-source tests. Its files hold one item per line:
// "feature NAME", "folder NAME" (holds the following items up to its "end") and "end".
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekvectorsource.h"

using namespace EKC;

namespace {

int g_nReadCalls = 0;
int g_nDestroyed = 0;

// Reads the test format into features numbered as the real readers number them.
class FakeVectorReader : public EKVectorSource
{
public:
    FakeVectorReader()
    {
        m_aExtNames.SetSize(1);
        m_aExtNames[0] = ".fake";
    }
    ~FakeVectorReader() override { ++g_nDestroyed; }

    EKFeatureList* Read(const EKString& strPath, const EKString&) override
    {
        ++g_nReadCalls;
        std::ifstream in(strPath.Cstr());
        if (!in)
            return nullptr;
        m_nMaxID = 0;
        auto list = std::make_unique<EKFeatureList>();
        std::vector<EKFeatureList*> targets{list.get()};
        std::string line;
        while (std::getline(in, line))
        {
            if (line.empty())
                continue;
            if (line == "end")
            {
                if (targets.size() == 1)
                    return nullptr;
                targets.pop_back();
                continue;
            }
            const size_t blank = line.find(' ');
            const std::string kind = line.substr(0, blank);
            const std::string name = blank == std::string::npos ? std::string() : line.substr(blank + 1);
            EKFeature* pItem = nullptr;
            EKFeatureFolder* pFolder = nullptr;
            if (kind == "feature")
                pItem = new EKFeature();
            else if (kind == "folder")
                pItem = pFolder = new EKFeatureFolder();
            else
                return nullptr;
            pItem->SetName(name.c_str());
            pItem->SetID(++m_nMaxID);
            targets.back()->AddTail(pItem, true);
            if (pFolder)
                targets.push_back(pFolder->GetFeatureList());
        }
        return list.release();
    }
};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new FakeVectorReader();
}

// How often Read ran in this process.
extern "C" int FakeVectorReaderReadCalls()
{
    return g_nReadCalls;
}

// How many readers were destroyed in this process.
extern "C" int FakeVectorReaderDestroyed()
{
    return g_nDestroyed;
}
