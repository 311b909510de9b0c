/*
 * Checks an XML document that is read and edited through a cursor with two positions, a main
 * element and a current child below it. FindElem moves the first and FindChildElem the second,
 * while IntoElem and OutOfElem shift the pair down or up a level, so the order of calls decides
 * what the getters and inserters act on. Built documents are compared with their exact text and
 * parsed again. The file tests run in a temporary folder and follow bytes through loading,
 * conversion to UTF-8 and saving in the declared encoding.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>

#include "ekmarkup.h"
#include "ekutility.h"
#include "tempappdata.h"
#include "testfiles.h"

using EKC::EKMarkup;
using EKC::EKString;
using EKC::EKUtility;

namespace {

// The indentation between elements is deliberate: searches have to step over white space to reach
// the next element.
const char kItems[] = "<Colorset>\n"
                      "  <Item><Value>1</Value><Color>255,0,0</Color></Item>\n"
                      "  <Item><Value>2</Value><Color>0,255,0</Color></Item>\n"
                      "</Colorset>\n";

} // namespace

TEST(EKMarkupTest, WalksElementsAndChildrenForward)
{
    EKMarkup xml;
    ASSERT_TRUE(xml.SetDoc(kItems));
    ASSERT_TRUE(xml.FindElem("Colorset"));
    std::vector<std::string> seen;
    // Each search goes on behind the current child, so the loop visits the two items in order and
    // ends when no further Item follows.
    while (xml.FindChildElem("Item"))
    {
        // Item turns from current child into main element, which makes its Value and Color
        // reachable as children.
        ASSERT_TRUE(xml.IntoElem());
        ASSERT_TRUE(xml.FindChildElem("Value"));
        const std::string value = xml.GetChildData().Cstr();
        ASSERT_TRUE(xml.FindChildElem("Color"));
        seen.push_back(value + "=" + xml.GetChildData().Cstr());
        // Going out makes Item the current child again. Without this step the next search would
        // look inside the Item instead of behind it.
        ASSERT_TRUE(xml.OutOfElem());
    }
    EXPECT_EQ((std::vector<std::string>{"1=255,0,0", "2=0,255,0"}), seen);
    EXPECT_STREQ("Colorset", xml.GetTagName().Cstr());
    EXPECT_FALSE(xml.OutOfElem()); // already at the top
}

TEST(EKMarkupTest, FailedSearchesKeepThePosition)
{
    EKMarkup xml("<R><A>a</A><B>b</B><C>c</C></R>");
    ASSERT_TRUE(xml.FindChildElem("B")); // finds the main element R first
    EXPECT_STREQ("b", xml.GetChildData().Cstr());
    // A stands before the current child: not found, and B stays current.
    EXPECT_FALSE(xml.FindChildElem("A"));
    EXPECT_STREQ("b", xml.GetChildData().Cstr());
    ASSERT_TRUE(xml.FindChildElem("C"));
    // Searches run forward, so A can be found again after the child position returns to the start.
    xml.ResetChildPos();
    EXPECT_TRUE(xml.FindChildElem("A"));

    ASSERT_TRUE(xml.IntoElem());
    EXPECT_STREQ("a", xml.GetData().Cstr());
    EXPECT_FALSE(xml.FindElem("Z"));
    EXPECT_STREQ("A", xml.GetTagName().Cstr());
    // The reset stays on the level of A, B and C; the following FindElem searches among these
    // siblings and not beside R.
    xml.ResetMainPos();
    EXPECT_TRUE(xml.FindElem("C"));

    // With no main element and none to find, nothing moves.
    EKMarkup empty("");
    EXPECT_FALSE(empty.FindChildElem("A"));
    EXPECT_FALSE(empty.IntoElem());
}

TEST(EKMarkupTest, WriterPutsALineFeedAfterEveryElement)
{
    EKMarkup xml;
    ASSERT_TRUE(xml.SetDoc(EKUtility::GetDefaultXmlFileHeader()));
    ASSERT_TRUE(xml.AddElem("DataDefine"));
    // DataDefine has no current child yet, so this goes inside it with nothing selected, and the
    // next AddElem writes its first child.
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.AddElem("Version", "0.00000"));
    ASSERT_TRUE(xml.AddElem("AltitudeMode", "1"));
    ASSERT_TRUE(xml.AddElem("NodeList"));
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.AddElem("Node", "a&b<c>.zob"));
    // AddElem leaves the new element as the main one, so the attribute lands on Node.
    ASSERT_TRUE(xml.SetAttrib("kind", "say \"hi\""));
    ASSERT_TRUE(xml.OutOfElem());
    // The first step out makes NodeList the main element, the second makes DataDefine main with
    // NodeList as its current child.
    ASSERT_TRUE(xml.OutOfElem());
    // Range goes between AltitudeMode and NodeList.
    xml.ResetChildPos();
    // AltitudeMode stands before NodeList, so this forward search needs the reset just above. The
    // child found here is the one Range is placed behind.
    ASSERT_TRUE(xml.FindChildElem("AltitudeMode"));
    ASSERT_TRUE(xml.AddChildElem("Range"));
    ASSERT_TRUE(xml.IntoElem());
    // The first IntoElem makes Range the main element, the second enters it while it is empty.
    // With one call West would become a sibling of Range, not its child.
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.AddElem("West", "1.5"));

    const char* expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<DataDefine>\n"
                           "<Version>0.00000</Version>\n"
                           "<AltitudeMode>1</AltitudeMode>\n"
                           "<Range>\n"
                           "<West>1.5</West>\n"
                           "</Range>\n"
                           "<NodeList>\n"
                           "<Node kind=\"say &quot;hi&quot;\">a&amp;b&lt;c&gt;.zob</Node>\n"
                           "</NodeList>\n"
                           "</DataDefine>\n";
    EXPECT_STREQ(expected, xml.GetDoc().Cstr());

    EKMarkup back;
    ASSERT_TRUE(back.SetDoc(xml.GetDoc()));
    // The line feeds of the written text must not pile up or turn into data when it is parsed and
    // written again.
    EXPECT_STREQ(expected, back.GetDoc().Cstr());
    ASSERT_TRUE(back.FindElem("DataDefine"));
    ASSERT_TRUE(back.FindChildElem("NodeList"));
    ASSERT_TRUE(back.IntoElem());
    ASSERT_TRUE(back.FindChildElem("Node"));
    ASSERT_TRUE(back.IntoElem());
    EXPECT_STREQ("a&b<c>.zob", back.GetData().Cstr());
    EXPECT_STREQ("say \"hi\"", back.GetAttrib("kind").Cstr());
    EXPECT_STREQ("kind", back.GetAttribName(0).Cstr());
    // An index past the last attribute gives an empty string, which can end a loop over the names.
    EXPECT_STREQ("", back.GetAttribName(1).Cstr());
}

TEST(EKMarkupTest, InsertAndRemoveWorkAroundTheMainElement)
{
    // Two elements at the top level are accepted, so a document need not have a single root.
    EKMarkup xml("<A/><C/>");
    ASSERT_TRUE(xml.InsertElem("First")); // no current element: at the start
    ASSERT_TRUE(xml.FindElem("A"));
    ASSERT_TRUE(xml.InsertElem("B")); // after A
    ASSERT_TRUE(xml.FindElem("C"));
    ASSERT_TRUE(xml.RemoveElem());
    EXPECT_STREQ("B", xml.GetTagName().Cstr()); // the sibling before
    // C has been removed and B is current, so Last follows B at the end. An empty element name is
    // refused below.
    ASSERT_TRUE(xml.AddElem("Last", "x"));
    EXPECT_STREQ("<First/>\n<A/>\n<B/>\n<Last>x</Last>\n", xml.GetDoc().Cstr());
    EXPECT_FALSE(xml.AddElem(""));

    EKMarkup parent("<P><Q/></P>");
    ASSERT_TRUE(parent.FindElem());
    EXPECT_FALSE(parent.SetData("text")); // P has child elements
    // With the child and insert flags and no current child, the new element goes in front of Q.
    ASSERT_TRUE(parent.x_AddElem("R", "r", EKMarkup::MNF_CHILD | EKMarkup::MNF_INSERT));
    EXPECT_STREQ("<P>\n<R>r</R>\n<Q/>\n</P>\n", parent.GetDoc().Cstr());
}

TEST(EKMarkupTest, MalformedTextIsRefused)
{
    EKMarkup xml("<Ok/>");
    EXPECT_FALSE(xml.SetDoc("<A><B></A>"));
    // A refused text also discards the previous document: Ok is gone and nothing is left to find.
    EXPECT_STREQ("", xml.GetDoc().Cstr());
    EXPECT_FALSE(xml.FindElem());
    EXPECT_FALSE(xml.SetDoc("<A>&undefined;</A>"));
    // Markup inside CDATA is plain text, so A holds the data <b> and has no child element.
    EXPECT_TRUE(xml.SetDoc("<A><![CDATA[<b>]]></A>"));
    ASSERT_TRUE(xml.FindElem());
    EXPECT_STREQ("<b>", xml.GetData().Cstr());
}

TEST(EKMarkupTest, Gb18030FilesLoadAsUtf8AndSaveBack)
{
    TestSupport::TempAppData appData;
    const QString dir = appData.Path();
    // "北京" in GB18030.
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"GB18030\"?>\n<City>\xB1\xB1\xBE\xA9</City>\n";
    ASSERT_TRUE(TestSupport::WriteFile(dir + "/gb.xml", file));

    const EKString path = EKString(dir.toStdString()) + "/gb.xml";
    EKMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    ASSERT_TRUE(xml.FindElem("City"));
    EXPECT_STREQ("北京", xml.GetData().Cstr());

    const EKString copy = EKString(dir.toStdString()) + "/copy.xml";
    ASSERT_TRUE(xml.Save(copy));
    // Saving encodes back to the declared GB18030, byte for byte. The hex form keeps a failure
    // readable.
    EXPECT_EQ(file.toHex(), TestSupport::ReadFile(dir + "/copy.xml").toHex());

    // GBK and GB2312 declarations read the same way.
    QByteArray gbk = file;
    gbk.replace("GB18030", "GBK");
    ASSERT_TRUE(TestSupport::WriteFile(dir + "/gbk.xml", gbk));
    ASSERT_TRUE(xml.Load(EKString(dir.toStdString()) + "/gbk.xml"));
    ASSERT_TRUE(xml.FindElem("City"));
    EXPECT_STREQ("北京", xml.GetData().Cstr());

    // The same bytes under a UTF-8 declaration are not UTF-8: refused.
    QByteArray wrong = file;
    wrong.replace("GB18030", "UTF-8");
    ASSERT_TRUE(TestSupport::WriteFile(dir + "/wrong.xml", wrong));
    // B1 can only continue a UTF-8 character, not start one, so the first byte of the city name
    // already breaks the declared encoding.
    EXPECT_FALSE(xml.Load(EKString(dir.toStdString()) + "/wrong.xml"));
    EXPECT_FALSE(xml.Load(EKString(dir.toStdString()) + "/missing.xml"));
}

TEST(EKMarkupTest, FailedSaveLeavesTheOldFile)
{
    TestSupport::TempAppData appData;
    const QString dir = appData.Path();
    ASSERT_TRUE(TestSupport::WriteFile(dir + "/doc.xml", "<Old/>\n"));
    const EKString path = EKString(dir.toStdString()) + "/doc.xml";

    // "€" has no ISO-8859-1 form, so the document cannot be encoded as declared.
    EKMarkup xml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Price>5€</Price>");
    // The encoding failure must show before the target is touched, so the old content is still
    // there afterwards.
    EXPECT_FALSE(xml.Save(path));
    EXPECT_EQ(QByteArray("<Old/>\n"), TestSupport::ReadFile(dir + "/doc.xml"));
    EXPECT_FALSE(xml.Save(EKString(dir.toStdString()) + "/nofolder/doc.xml"));

    ASSERT_TRUE(xml.SetDoc("<New/>"));
    ASSERT_TRUE(xml.Save(path));
    EXPECT_EQ(QByteArray("<New/>\n"), TestSupport::ReadFile(dir + "/doc.xml"));
    // A successful save replaces the content and leaves no helper file behind in the folder.
    EXPECT_EQ(QStringList({"doc.xml"}), QDir(dir).entryList(QDir::Files));
}
