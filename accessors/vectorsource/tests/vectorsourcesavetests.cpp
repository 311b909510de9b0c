// Saving through a new plug-in found by the target's extension.
#include "vectorsourcetestutil.h"

#include "ekfeature.h"
#include "ekfeaturelist.h"

using namespace EKC;
using namespace VectorSourceTest;

using VectorSourceSave = VectorSourceFixture;

namespace {

// What the progress callback was given.
struct ProgressLog
{
    // Adds up over several saves that share one log, while the other two members keep the last
    // call's values.
    int calls = 0;
    double fraction = 0.0;
    std::string message;
};

// Matches EKVectorProgressFunc. pUserData must point to a ProgressLog, because it is cast without
// a check.
int RecordProgress(double dFraction, const char* pszMessage, void* pUserData)
{
    ProgressLog* pLog = static_cast<ProgressLog*>(pUserData);
    ++pLog->calls;
    pLog->fraction = dFraction;
    pLog->message = pszMessage;
    return 0; // ignored by writers
}

} // namespace

// Save clears the modified flag even when it fails, so the flag does not tell whether the data
// reached the file. The result of Save does.
TEST_F(VectorSourceSave, SaveWithoutAWriterFailsAndStillClearsTheModifiedFlag)
{
    const struct
    {
        const char* what;
        const char* name;
    } cases[] = {
        {"the reader writes nothing", "a.fake"},
        {"no plug-in for the extension", "a.unknownext"},
        {"no extension", "noext"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FoundSource found = FindSource(".fake");
        ASSERT_TRUE(found.source);
        EKVectorSource& source = *found.source;
        // The result is not checked, since only the path that Save will use matters here.
        source.Open(WriteFile(c.name, "feature a\n"), "");
        // Sets the modified flag, so that its clearing can be seen.
        source.AddFeature(new EKFeature());
        ASSERT_TRUE(source.IsModified());
        EXPECT_FALSE(source.Save());
        EXPECT_FALSE(source.IsModified());
    }
}

// Save finds its writer from the path given to Open and hands over the held list and fields. The
// path must survive an Open that failed.
TEST_F(VectorSourceSave, SaveHandsTheHeldListToTheWriterOfItsOwnPath)
{
    FoundSource found = FindSource(".fake2");
    ASSERT_TRUE(found.source);
    EKVectorSource& source = *found.source;
    const EKString path = PathOf("kept.fake2");
    EXPECT_FALSE(source.Open(path, "")); // the writer reads nothing
    EKFeature* pFeature = new EKFeature();
    pFeature->SetName("a");
    source.AddFeature(pFeature);
    source.AddField("POP", EKFieldAttr::FT_INT32, 0, 0);

    EXPECT_TRUE(source.Save());
    EXPECT_FALSE(source.IsModified());
    // The recorded "plain" and -1 show that Save uses the short form, without a projection.
    EXPECT_EQ(ReadFile(path), "form=plain\npath=" + path.Str() + "\nprojection=\ntype=-1\nfeatures=a;\nfields=POP;\n");
}

// SaveAs picks the writer by the target's extension and not by the source's own. It must change
// neither the source's path nor its modified flag, whether or not the writing succeeds.
TEST_F(VectorSourceSave, SaveAsReachesANewWriterAndLeavesPathAndFlagAlone)
{
    FoundSource found = FindSource(".fake");
    ASSERT_TRUE(found.source);
    EKVectorSource& source = *found.source;
    const EKString input = WriteFile("in.fake", "feature a\nfeature b\n");
    ASSERT_TRUE(source.Open(input, ""));
    source.AddField("Name", EKFieldAttr::FT_STRING, 10, 0);
    // Set by hand so that the later check can tell SaveAs from Save, which clears the flag.
    source.SetModified(true);

    const EKString full = PathOf("out.fake2");
    ProgressLog log;
    EXPECT_TRUE(source.SaveAs(full, "PROJ", 3, RecordProgress, &log));
    EXPECT_EQ(ReadFile(full), "form=projected\npath=" + full.Str() + "\nprojection=PROJ\ntype=3\nfeatures=a;b;\nfields=Name;\n");
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.fraction, 1.0);
    EXPECT_EQ(log.message, "written");

    // The extension in capitals finds the same writer, and leaving out the projection selects the
    // plain form.
    const EKString shortForm = PathOf("short.FAKE2");
    EXPECT_TRUE(source.SaveAs(shortForm, RecordProgress, &log));
    EXPECT_EQ(ReadFile(shortForm), "form=plain\npath=" + shortForm.Str() + "\nprojection=\ntype=-1\nfeatures=a;b;\nfields=Name;\n");
    EXPECT_EQ(log.calls, 2);

    EXPECT_TRUE(source.IsModified());
    // Still bound to its own file: a later Save goes to the reader, which writes nothing.
    EXPECT_FALSE(source.Save());
    // The input file must be unchanged after the failed Save.
    EXPECT_EQ(ReadFile(input), "feature a\nfeature b\n");

    EXPECT_FALSE(source.SaveAs(PathOf("x.unknownext"), "PROJ", 3, RecordProgress, &log));
    EXPECT_FALSE(source.SaveAs(PathOf("x.fake"), RecordProgress, &log)); // the reader writes nothing
    // Neither failed call reached the callback, so the count stays at 2.
    EXPECT_EQ(log.calls, 2);
}

// A writer that overrides only the short form must still work when called with a projection. The
// base class then forwards the other arguments and drops the projection and its type.
TEST(VectorSourceSaveBase, ProjectedFormDropsTheProjectionForTheShortForm)
{
    // Keeps what its short form was given.
    class ShortFormWriter : public EKVectorSource
    {
    public:
        using EKVectorSource::SaveFeaturesAs;
        // Overriding one overload hides the inherited ones of the same name. The using line above
        // brings back the projected form that the test calls.
        bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                            EKVectorProgressFunc pfnProgress, void* pUserData) override
        {
            m_strPath = strPath;
            m_pList = pList;
            m_pFields = pFields;
            m_pfnProgress = pfnProgress;
            m_pUserData = pUserData;
            return true;
        }
        EKString m_strPath;
        EKFeatureList* m_pList = nullptr;
        EKFieldAttrs* m_pFields = nullptr;
        EKVectorProgressFunc m_pfnProgress = nullptr;
        void* m_pUserData = nullptr;
    };
    ShortFormWriter writer;
    EKFeatureList list;
    EKFieldAttrs fields;
    int nUser = 0;
    // Runs the base's projected form, which ends in the override above. The address of nUser
    // serves only as a recognisable pointer.
    EXPECT_TRUE(writer.SaveFeaturesAs(&list, &fields, "p.x", "PROJ", 3, RecordProgress, &nUser));
    EXPECT_EQ(writer.m_strPath, "p.x");
    EXPECT_EQ(writer.m_pList, &list);
    EXPECT_EQ(writer.m_pFields, &fields);
    EXPECT_EQ(writer.m_pfnProgress, &RecordProgress);
    EXPECT_EQ(writer.m_pUserData, &nUser);

    EKVectorSource base;
    // The base class itself writes nothing, so its short form reports failure.
    EXPECT_FALSE(base.SaveFeaturesAs(&list, &fields, "p.x", nullptr, nullptr));
}
