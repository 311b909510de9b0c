// Attribute fields of a source and of its top-level features.
#include "vectorsourcetestutil.h"

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"

using namespace EKC;

namespace {

// A source holding [feature, folder [child]].
class VectorSourceFields : public ::testing::Test
{
protected:
    // Builds the tree in a fixed order. The plain feature has to go in first, because a feature
    // added after the folder would land inside it.
    void SetUp() override
    {
        m_pFeature = new EKFeature();
        m_pChild = new EKFeature();
        EKFeatureFolder* pFolder = new EKFeatureFolder();
        m_pFolder = pFolder;
        m_source.AddFeature(m_pFeature);
        m_source.AddFeature(pFolder);
        // Added directly, so it stays below the folder without the source's numbering.
        pFolder->GetFeatureList()->Add(m_pChild);
    }

    // Field names of the source, then of each top-level element and the nested child.
    std::string Layout()
    {
        // After AddField("Name") the text is "Name,|Name,|Name,|": the source's fields, then the
        // feature, the folder and the child, whose part stays empty. Comparing one string checks
        // all four at once, order included.
        std::string text;
        const EKFieldAttrs& fields = *m_source.GetFields();
        for (EKint i = 0; i < fields.GetSize(); ++i)
            text += std::string(fields[i].GetName().Cstr()) + ",";
        for (const EKFeature* pFeature : {m_pFeature, m_pFolder, m_pChild})
        {
            text += "|";
            for (EKint i = 0; i < pFeature->GetFieldCount(); ++i)
                text += std::string(pFeature->GetFieldDefines()[i].m_strName.Cstr()) + ",";
        }
        return text;
    }

    // The tests read the elements through the pointers below, which do not own them: the feature
    // and the folder are in this source's list, and the child is in the folder's.
    EKVectorSource m_source;
    EKFeature* m_pFeature = nullptr;
    EKFeature* m_pFolder = nullptr;
    EKFeature* m_pChild = nullptr;
};

} // namespace

// A new field goes to the source and its two top-level elements but not to the nested child. A
// name that differs only in case is refused without changing anything.
TEST_F(VectorSourceFields, AddingReachesTopLevelElementsAndRefusesANameInAnyCase)
{
    ASSERT_TRUE(m_source.AddField("Name", EKFieldAttr::FT_STRING, 20, 3));
    const EKFieldAttr& attr = (*m_source.GetFields())[0];
    EXPECT_EQ(attr.GetName(), "Name");
    EXPECT_EQ(attr.GetSecondName(), "Name");
    EXPECT_EQ(attr.GetType(), EKFieldAttr::FT_STRING);
    EXPECT_EQ(attr.GetWidth(), 20);
    EXPECT_EQ(attr.GetPrecision(), 3);
    EXPECT_EQ(Layout(), "Name,|Name,|Name,|");

    // The first AddField may have set the flag, so it is cleared to show that a refused field
    // leaves it alone.
    m_source.SetModified(false);
    EXPECT_FALSE(m_source.AddField("NAME", EKFieldAttr::FT_INT32, 4, 0));
    EXPECT_FALSE(m_source.AddField(EKFieldAttr("name", EKFieldAttr::FT_DOUBLE)));
    EXPECT_EQ(Layout(), "Name,|Name,|Name,|");
    // The refused calls asked for other types, and the field kept its own.
    EXPECT_EQ((*m_source.GetFields())[0].GetType(), EKFieldAttr::FT_STRING);
    EXPECT_FALSE(m_source.IsModified());

    // The refused name sits between two new ones, to show that the fields after it are still
    // added.
    EKFieldAttrs more;
    more.Add(EKFieldAttr("POP", EKFieldAttr::FT_INT32));
    more.Add(EKFieldAttr("name", EKFieldAttr::FT_STRING));
    more.Add(EKFieldAttr("AREA", EKFieldAttr::FT_DOUBLE));
    EXPECT_TRUE(m_source.AddFields(more)); // true although "name" is refused
    EXPECT_EQ(Layout(), "Name,POP,AREA,|Name,POP,AREA,|Name,POP,AREA,|");
}

// A deleted field must disappear from the source and from both top-level elements together, or
// their columns would no longer match.
TEST_F(VectorSourceFields, DeletingByNameOrIndexRemovesFromSourceAndTopLevel)
{
    EKFieldAttrs attrs;
    for (const char* name : {"Name", "POP", "AREA"})
        attrs.Add(EKFieldAttr(name, EKFieldAttr::FT_STRING));
    m_source.AddFields(attrs);

    EXPECT_FALSE(m_source.DeleteField("missing"));
    // The name is found in any case, as it is when adding.
    EXPECT_TRUE(m_source.DeleteField("name"));
    EXPECT_EQ(Layout(), "POP,AREA,|POP,AREA,|POP,AREA,|");

    // The cases run in order on one source, and each starts from the layout the previous one left.
    // With POP at 0 and AREA at 1, index 2 is the first one past the end. Deleting 1 and then 0
    // empties the fields, so the last 0 is out of range.
    const struct
    {
        int index;
        bool deleted;
        const char* layout;
    } cases[] = {
        {-1, false, "POP,AREA,|POP,AREA,|POP,AREA,|"},
        {2, false, "POP,AREA,|POP,AREA,|POP,AREA,|"},
        {1, true, "POP,|POP,|POP,|"},
        {0, true, "|||"},
        {0, false, "|||"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_source.DeleteField(c.index), c.deleted) << c.index;
        EXPECT_EQ(Layout(), c.layout) << c.index;
    }
}

// Fields belong to the source itself, so they can be added and deleted before there are features.
// Neither step may create the feature list.
TEST(VectorSourceFieldsWithoutList, FieldsAreKeptOnTheSourceAlone)
{
    EKVectorSource source;
    EXPECT_TRUE(source.AddField("ID", EKFieldAttr::FT_INT64, 0, 0));
    EXPECT_FALSE(source.AddField("id", EKFieldAttr::FT_INT64, 0, 0));
    EXPECT_EQ(source.GetFields()->GetSize(), 1);
    EXPECT_TRUE(source.DeleteField(0));
    EXPECT_EQ(source.GetFields()->GetSize(), 0);
    EXPECT_EQ(source.GetAllFeature(), nullptr);
}
