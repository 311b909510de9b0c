/*
 * Saves feature lists that are built in memory and checks the result from three sides: the KML
 * text, the entries of a KMZ archive, and what a fresh plug-in reads back. Small factories build
 * the features, and the fixture supplies a temporary folder, so links can be checked both as
 * relative text and as full paths after reading. A target ending in .kmz packs the icons, textures
 * and models it accepts under files/ and rewrites the links; other links keep pointing to where
 * they were. Further tests cover progress calls, number formats under a foreign locale, two
 * threads saving to one target, and polygon holes as seen by GDAL.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <kml/engine/kmz_file.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "ekcamerastate.h"
#include "ekcolor3.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeogroundoverlay.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekgeomultigeometry.h"
#include "ekiconpointstyle3d.h"
#include "ekimgutility.h"
#include "ekkmlsourceplugin.h"
#include "ekmaterial.h"
#include "ekpluginmanager.h"
#include "ekpolygonstyle3d.h"
#include "eksimplemesh.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"
#include "ektextureparam.h"
#include "enginelog.h"
#include "tempappdata.h"
#include "testfiles.h"

using namespace EKC;

namespace {

// The feature takes over the geometry and is itself handed to a list with AddTail(..., true), so
// the tests free neither. The empty default name matters: the writer then falls back to the
// geometry's name.
EKFeature* MakeFeature(EKGeometry* pGeometry, const char* name = "")
{
    auto* pFeature = new EKFeature;
    pFeature->SetName(name);
    pFeature->SetGeometryDirectly(pGeometry);
    return pFeature;
}

// Without an icon the marker has no style at all, so a test that wants only a label must attach a
// style itself. The height of 10 is what the round trip expects back.
EKGeoMarker* MakeMarker(double x, double y, const EKString& icon = "")
{
    auto* pMarker = new EKGeoMarker;
    pMarker->SetX(x);
    pMarker->SetY(y);
    pMarker->SetZ(10);
    if (!icon.IsEmpty()) {
        auto* pStyle = new EKMarkerStyle3D;
        pStyle->SetIconPath(icon);
        pMarker->SetStyleDirectly(pStyle);
    }
    return pMarker;
}

// Adds one sub-part per inner vector and suits any geometry with an AddSub that takes points and a
// count. The points live in the argument and are gone on return, so AddSub has to copy them. For
// polygons the writer later decides which parts are holes.
template <typename T>
T* MakeParts(std::vector<std::vector<EKPoint3d>> parts)
{
    auto* pGeometry = new T;
    for (const auto& part : parts)
        pGeometry->AddSub(part.data(), static_cast<int>(part.size()));
    return pGeometry;
}

// A closed triangle: the first point is repeated at the end.
const std::vector<EKPoint3d> kRing{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 0, 1}};

// Keeps every progress call in order, so that tests can check both the number of calls and their
// texts.
struct Progress
{
    std::vector<std::pair<double, std::string>> calls;
    // Static, so that it fits a plain callback pointer; the Progress object comes back through the
    // user argument. It answers 0, with which the saves here run to their end.
    static int Record(double fraction, const char* message, void* user)
    {
        static_cast<Progress*>(user)->calls.emplace_back(fraction, message);
        return 0;
    }
};

class KmlWriteTest : public ::testing::Test
{
protected:
    EKString PathOf(const char* name) const { return EKString((m_dir.path() + "/" + name).toStdString()); }
    // Saves the list to name in the temporary folder and answers the written text.
    std::string Save(EKFeatureList& list, const char* name = "out.kml")
    {
        // EXPECT rather than ASSERT, since the function returns the text. After a failed save the
        // checks on that text fail as well.
        EXPECT_TRUE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf(name), nullptr, nullptr));
        return TestSupport::ReadFile(QString::fromStdString(PathOf(name).Cstr())).toStdString();
    }
    // Reads with a new plug-in, so that nothing left in the writing one can hide a loss. The list
    // is null when reading fails.
    std::unique_ptr<EKFeatureList> ReadBack(const char* name)
    {
        EKKmlSourcePlugin reader;
        return std::unique_ptr<EKFeatureList>(reader.Read(PathOf(name), ""));
    }
    // The file's bytes beside the test folder; different contents also differ in size.
    EKString MakeFile(const char* relative, const std::string& bytes)
    {
        // The name may contain subfolders, which tests use to give two files the same name or to
        // place a texture beside a model.
        const QString path = m_dir.path() + "/" + relative;
        EXPECT_TRUE(TestSupport::WriteFile(path, QByteArray::fromStdString(bytes)));
        return EKString(path.toStdString());
    }
    static std::vector<std::string> Entries(const EKString& kmzPath)
    {
        // An archive that cannot be opened gives an empty list. The names come in archive order,
        // which several tests rely on.
        std::unique_ptr<kmlengine::KmzFile> kmz(kmlengine::KmzFile::OpenFromFile(kmzPath.Cstr()));
        std::vector<std::string> entries;
        if (kmz)
            kmz->List(&entries);
        return entries;
    }

    // Declared before the plug-in and therefore destroyed after it.
    TestSupport::TempAppData m_appData;
    QTemporaryDir m_dir;
    EKKmlSourcePlugin m_plugin;
};

// The fixed values 0.25, 2.0 and 3.5 differ from one another, so two fields swapped in writing or
// reading would show up in the comparison.
EKTextureParam* MakeTexture(const EKString& path, float startU, int vSizeType, float rotation)
{
    auto* pTexture = new EKTextureParam;
    pTexture->SetTexturePath(path);
    pTexture->SetStartU(startU);
    pTexture->SetStartV(0.25f);
    pTexture->SetUSize(2.0f);
    pTexture->SetVSize(3.5f);
    pTexture->SetUSizeType(1);
    pTexture->SetVSizeType(vSizeType);
    pTexture->SetRotation(rotation);
    return pTexture;
}

// The ASSERT leaves only this helper, not the calling test, which goes on to its next check. Paths
// must match exactly: they were written relative and have to come back as the full path they
// started from.
void ExpectSameTexture(const EKTextureParam* pBack, const EKTextureParam* pWritten)
{
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetTexturePath(), pWritten->GetTexturePath());
    EXPECT_FLOAT_EQ(pBack->GetStartU(), pWritten->GetStartU());
    EXPECT_FLOAT_EQ(pBack->GetStartV(), pWritten->GetStartV());
    EXPECT_FLOAT_EQ(pBack->GetUSize(), pWritten->GetUSize());
    EXPECT_FLOAT_EQ(pBack->GetVSize(), pWritten->GetVSize());
    EXPECT_EQ(pBack->GetUSizeType(), pWritten->GetUSizeType());
    EXPECT_EQ(pBack->GetVSizeType(), pWritten->GetVSizeType());
    EXPECT_FLOAT_EQ(pBack->GetRotation(), pWritten->GetRotation());
}

// Bytes that start with an image signature, enough for the packer to take them as pictures.
std::string Png(const std::string& tail)
{
    // The letter P is no hex digit, so the escape \x89 ends before it.
    return "\x89PNG\r\n\x1a\n" + tail;
}

std::string Jpeg(const std::string& tail)
{
    // Adding the tail as a separate string keeps its first letter from being read as part of the
    // \xE0 escape.
    return "\xFF\xD8\xFF\xE0" + tail;
}

// A 2 × 2 picture encoded as ext names it.
std::string SmallPicture(const char* ext)
{
    // Two rows of two 24-bit pixels: each row has 6 bytes and is filled up to 8, which makes 16.
    const unsigned char rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    unsigned char* pOut = nullptr;
    unsigned int nLength = 0;
    // An empty string reports that encoding failed; the test that needs these pictures asserts
    // that they are not empty.
    if (!EKImgUtility::SaveImageToMemory(rows, 2, 2, 24, pOut, nLength, ext))
        return std::string();
    std::string bytes(reinterpret_cast<const char*>(pOut), nLength);
    // The encoder allocates the buffer, and the caller frees it once the bytes are copied.
    delete[] pOut;
    return bytes;
}

// The archive's entries and the bytes of the ones asked for ("" when missing).
struct KmzContent
{
    std::vector<std::string> entries;
    std::map<std::string, std::string> bytes;
};

KmzContent ReadKmz(const EKString& path, const std::vector<std::string>& wanted)
{
    KmzContent content;
    std::unique_ptr<kmlengine::KmzFile> kmz(kmlengine::KmzFile::OpenFromFile(path.Cstr()));
    // An unreadable archive gives empty content, which no comparison in the tests takes for a
    // whole archive.
    if (!kmz)
        return content;
    kmz->List(&content.entries);
    // The map access creates the entry before reading, so a missing file stays there as an empty
    // string.
    for (const std::string& name : wanted)
        kmz->ReadFile(name.c_str(), &content.bytes[name]);
    return content;
}

// The search moves on by one character, so overlapping finds count too: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// An empty list is a valid save: it gives a root element without a Document and a single progress
// call at 1.0 that reports 0 objects.
TEST_F(KmlWriteTest, EmptyListWritesKmlWithoutFeatureAndReportsCompletion)
{
    EKFeatureList list;
    Progress progress;
    ASSERT_TRUE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf("empty.kml"), &Progress::Record, &progress));
    const std::string text = TestSupport::ReadFile(m_dir.path() + "/empty.kml").toStdString();
    // rfind with position 0 can match only at the start, so this tests how the text begins.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml", 0), 0u) << text;
    EXPECT_EQ(text.find("Document"), std::string::npos);
    ASSERT_EQ(progress.calls.size(), 1u);
    EXPECT_EQ(progress.calls[0].first, 1.0);
    EXPECT_EQ(progress.calls[0].second, "处理完成，共处理0个对象!");
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"empty.kml"});
    // A null list and a target in a folder that does not exist both fail; the missing folder is
    // not created.
    EXPECT_FALSE(m_plugin.SaveFeaturesAs(nullptr, nullptr, PathOf("null.kml"), nullptr, nullptr));
    EXPECT_FALSE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf("missing/dir/x.kml"), nullptr, nullptr));
}

// What becomes the Document depends on the top level. A lone folder turns into the Document
// itself, a lone placemark is put into an unnamed one, and several items share one Document in
// their order.
TEST_F(KmlWriteTest, DocumentRulesForOneFolderOnePlacemarkAndSeveralItems)
{
    {
        EKFeatureList list;
        auto* pFolder = new EKFeatureFolder;
        pFolder->SetName("F");
        pFolder->GetFeatureList()->AddTail(MakeFeature(MakeMarker(1, 2), "a"), true);
        auto* pDeleted = MakeFeature(MakeMarker(3, 4), "gone");
        // A feature marked as deleted stays in the list but is left out of the file.
        pDeleted->SetModifyFlag(EKFeature::MODIFY_DELETED);
        pFolder->GetFeatureList()->AddTail(pDeleted, true);
        list.AddTail(pFolder, true);
        const std::string text = Save(list);
        // One Document that directly carries the folder's name shows that the folder was not
        // nested as a Folder inside it.
        EXPECT_EQ(Count(text, "<Document>"), 1u);
        EXPECT_NE(text.find("<Document>\n    <name>F</name>"), std::string::npos) << text;
        EXPECT_EQ(text.find("gone"), std::string::npos);
    }
    {
        EKFeatureList list;
        list.AddTail(MakeFeature(MakeMarker(1, 2), "only"), true);
        const std::string text = Save(list);
        EXPECT_NE(text.find("<Document>\n    <Placemark>"), std::string::npos) << text;
    }
    {
        EKFeatureList list;
        auto* pFolder = new EKFeatureFolder;
        pFolder->GetFeatureList()->AddTail(MakeFeature(MakeMarker(5, 6), "inner"), true);
        list.AddTail(MakeFeature(MakeMarker(1, 2), "first"), true);
        list.AddTail(pFolder, true);
        list.AddTail(MakeFeature(MakeMarker(3, 4), "last"), true);
        Progress progress;
        ASSERT_TRUE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf("several.kml"), &Progress::Record, &progress));
        auto back = ReadBack("several.kml");
        ASSERT_TRUE(back);
        auto* pRoot = dynamic_cast<EKFeatureFolder*>(back->GetAt(0));
        ASSERT_NE(pRoot, nullptr);
        // The placemark "inner" sits inside the folder, so the root has three children and not
        // four.
        ASSERT_EQ(pRoot->GetFeatureList()->GetCount(), 3);
        EXPECT_EQ(pRoot->GetFeatureList()->GetAt(0)->GetName(), "first");
        EXPECT_EQ(pRoot->GetFeatureList()->GetAt(1)->GetType(), EKFeature::TYPE_FOLDER);
        EXPECT_EQ(pRoot->GetFeatureList()->GetAt(2)->GetName(), "last");
        // Progress counts top-level items only: three calls before the items and one at the end
        // make four, whatever the folder holds.
        ASSERT_EQ(progress.calls.size(), 4u);
        EXPECT_EQ(progress.calls[0].second, "正在处理第(1/3)个对象");
        EXPECT_EQ(progress.calls[3].second, "处理完成，共处理3个对象!");
    }
}

// Checks the written text for an overlay, a line, a point and a polygon with two parts, and then
// that altitude modes without a KML name produce no altitudeMode element.
TEST_F(KmlWriteTest, GeometriesOverlayAndAltitudeModes)
{
    EKFeatureList list;
    auto* pOverlay = new EKGeoGroundOverlay;
    pOverlay->SetDataRect(EKRect2d(1, 4, 3, 2));
    // The file holds the complement as alpha: 1 - 0.25 = 0.75, times 255 is 191, which is bf in
    // hex.
    pOverlay->SetOpaque(0.25f);
    pOverlay->SetImagePath("/data/map.png");
    list.AddTail(MakeFeature(pOverlay, "overlay"), true);
    auto* pLine3 = MakeParts<EKGeoPolyline3D>({kRing});
    pLine3->SetAltitudeMode(3);
    list.AddTail(MakeFeature(pLine3, "line3"), true);
    auto* pPoint1 = MakeMarker(1, 2);
    pPoint1->SetAltitudeMode(1);
    list.AddTail(MakeFeature(pPoint1, "point1"), true);
    // Two equal rings do not count as a polygon with a hole; they are written as two polygons in a
    // MultiGeometry.
    list.AddTail(MakeFeature(MakeParts<EKGeoPolygon3D>({kRing, kRing}), "two"), true);
    const std::string text = Save(list);
    EXPECT_NE(text.find("<color>bfffffff</color>"), std::string::npos) << text;
    EXPECT_NE(text.find("<href>/data/map.png</href>"), std::string::npos);
    const size_t line = text.find("<LineString>");
    ASSERT_NE(line, std::string::npos);
    // Only the text between the LineString tags is searched, because the point in the same list
    // does write an altitude mode.
    EXPECT_EQ(text.substr(line, text.find("</LineString>") - line).find("altitudeMode"), std::string::npos);
    EXPECT_NE(text.find("<altitudeMode>relativeToGround</altitudeMode>"), std::string::npos);
    const size_t multi = text.find("<MultiGeometry>");
    ASSERT_NE(multi, std::string::npos);
    EXPECT_EQ(Count(text.substr(multi), "<Polygon>"), 2u);

    // Modes without a KML name are left out rather than handed to the serializer.
    for (int mode : {3, 5, 7, 10}) {
        // Point, model and line are tried with each mode, as none of the three may let such a
        // value through.
        EKFeatureList odd;
        auto* pPoint = MakeMarker(1, 2);
        pPoint->SetAltitudeMode(mode);
        odd.AddTail(MakeFeature(pPoint), true);
        auto* pModel = new EKGeoModel;
        pModel->SetFilePath(PathOf("tree.obj"));
        pModel->SetAltitudeMode(mode);
        odd.AddTail(MakeFeature(pModel), true);
        auto* pLine = MakeParts<EKGeoPolyline3D>({kRing});
        pLine->SetAltitudeMode(mode);
        odd.AddTail(MakeFeature(pLine), true);
        const std::string oddText = Save(odd, "odd.kml");
        EXPECT_EQ(oddText.find("altitudeMode"), std::string::npos) << mode;
        EXPECT_NE(oddText.find("<Model>"), std::string::npos);
    }
}

// Covers point, line, polygon and model for the three modes that have a KML name. The model's file
// does not exist; it is still written, since a plain KML needs nothing but the path.
TEST_F(KmlWriteTest, EveryNamedAltitudeModeSurvivesARoundTrip)
{
    for (int mode : {EKGeometry::ALTITUDE_CLAMP, EKGeometry::ALTITUDE_RELATIVE, EKGeometry::ALTITUDE_ABSOLUTE}) {
        SCOPED_TRACE(mode);
        EKFeatureList list;
        // The list takes over these geometries. The plain pointers stay valid for the comparison
        // because the list lives until the end of this pass.
        std::vector<EKGeometry*> written{MakeMarker(1, 2), MakeParts<EKGeoPolyline3D>({kRing}),
                                         MakeParts<EKGeoPolygon3D>({kRing}), new EKGeoModel};
        static_cast<EKGeoModel*>(written[3])->SetFilePath(PathOf("tree.obj"));
        for (EKGeometry* pGeometry : written) {
            pGeometry->SetAltitudeMode(mode);
            list.AddTail(MakeFeature(pGeometry, "g"), true);
        }
        Save(list, "modes.kml");
        auto back = ReadBack("modes.kml");
        ASSERT_TRUE(back);
        EKFeatureArray features;
        // The geometries come back inside the root folder, so the features are gathered from
        // folders; anything else at the top is left out and would make the count below fail.
        for (int i = 0; i < back->GetCount(); ++i)
            if (auto* pFolder = dynamic_cast<EKFeatureFolder*>(back->GetAt(i)))
                pFolder->GetFeatureArray(features);
        ASSERT_EQ(features.GetSize(), int(written.size()));
        for (int i = 0; i < features.GetSize(); ++i) {
            ASSERT_NE(features[i]->GetGeometry(), nullptr);
            EXPECT_EQ(features[i]->GetGeometry()->GetType(), written[size_t(i)]->GetType());
            EXPECT_EQ(features[i]->GetGeometry()->GetAltitudeMode(), mode) << i;
        }
    }
}

// The geometry's name fills in only when the feature has none. Where both are set, the feature's
// name wins and the geometry's appears nowhere in the file.
TEST_F(KmlWriteTest, AFeatureWithoutANameTakesItsGeometrysName)
{
    EKFeatureList list;
    auto* pPolygon = MakeParts<EKGeoPolygon3D>({kRing});
    pPolygon->SetName("湖");
    list.AddTail(MakeFeature(pPolygon), true);
    auto* pNamed = MakeParts<EKGeoPolygon3D>({kRing});
    pNamed->SetName("geometry");
    list.AddTail(MakeFeature(pNamed, "own"), true);
    const std::string text = Save(list);
    EXPECT_NE(text.find("<name>湖</name>"), std::string::npos) << text;
    EXPECT_NE(text.find("<name>own</name>"), std::string::npos);
    EXPECT_EQ(text.find("geometry"), std::string::npos);
}

// Saves a marker, a line and an extruded polygon with as many settings as possible and compares
// each with what a new plug-in reads. Paths and names include Chinese characters, a space and a
// comma, so encoding and field splitting are tested along the way.
TEST_F(KmlWriteTest, RoundTripKeepsFeaturesAndStyles)
{
    // The icon lies below the save folder, so it is written as icons/pin.png and must come back as
    // the full path.
    const EKString icon = MakeFile("icons/pin.png", "PIN");
    EKFeatureList list;
    auto* pMarker = MakeMarker(116.5, 39.9, icon);
    auto* pMarkerStyle = static_cast<EKMarkerStyle3D*>(pMarker->GetStyle());
    pMarkerStyle->SetIconScale(1.5f);
    pMarkerStyle->SetIconColor(EKColor3(1, 0, 0, 0.5f));
    EKTextStyle label;
    label.SetForeColor(EKColor3(0, 1, 0, 1));
    // At exactly this font size the label's scale is written unchanged; another size would be
    // folded into it.
    label.SetFontSize(EKTextStyle::m_sKmlTextHeight);
    label.SetScale(1.0f);
    pMarkerStyle->SetTextStyleCopy(&label);
    EKCameraState look;
    look.m_dLongitude = 116.5;
    look.m_dLatitude = 39.9;
    look.m_dHeading = 30;
    look.m_dTilt = 45;
    look.m_dDistance = 500;
    look.m_nAltitudeMode = 1;
    pMarker->SetCameraStateCopy(&look);
    // The feature has no name, so the marker's text is what must reach the file and come back.
    pMarker->SetText("北京标记");
    list.AddTail(MakeFeature(pMarker), true);

    auto* pLine = MakeParts<EKGeoPolyline3D>({kRing});
    auto* pLineStyle = new EKSimpleLineStyle3D;
    pLineStyle->SetLineColor(EKColor3(0, 0, 1, 1));
    pLineStyle->SetLineWidth(3);
    // KML's LineStyle has no element for a line type, so this value checks what the plug-in stores
    // beyond the standard styles.
    pLineStyle->SetLineType(2);
    pLine->SetStyleDirectly(pLineStyle);
    list.AddTail(MakeFeature(pLine, "线"), true);

    auto* pPolygon = MakeParts<EKGeoPolygon3D>({kRing});
    auto* pPolygonStyle = new EKSimplePolygonStyle3D;
    pPolygonStyle->SetFillColor(EKColor3(1, 1, 0, 0.5f));
    pPolygonStyle->SetFill(true);
    // The outline is hidden yet has a style with type 4. Both facts must survive: hiding may not
    // drop the style.
    pPolygonStyle->SetOutlineVisible(false);
    auto* pOutline = new EKSimpleLineStyle3D;
    pOutline->SetLineType(4);
    pOutline->SetLineWidth(2);
    pPolygonStyle->SetOutlineStyleDirectly(pOutline);
    pPolygonStyle->SetTextureParamDirectly(MakeTexture(MakeFile("tex/墙 面.jpg", "WALL"), 0.5f, 2, 90));
    pPolygon->SetStyleDirectly(pPolygonStyle);
    auto* pExtrude = new EKExtrudeStyle;
    pExtrude->SetExtrudeType(2);
    pExtrude->SetExtrudeValue(12.5);
    pExtrude->SetTailPartVisible(false);
    auto* pBody = new EKSimplePolygonStyle3D;
    pBody->SetFillColor(EKColor3(0, 0, 1, 1));
    auto* pBodyLine = new EKSimpleLineStyle3D;
    pBodyLine->SetLineWidth(2.5f);
    pBodyLine->SetLineType(1);
    pBody->SetOutlineStyleDirectly(pBodyLine);
    pBody->SetTextureParamDirectly(MakeTexture(MakeFile("tex/body.png", "BODY"), 1.0f, 0, -45));
    pExtrude->SetBodyStyleDirectly(pBody);
    auto* pTop = new EKSimplePolygonStyle3D;
    // The comma in this file name would cut the path short if path values were split into fields.
    pTop->SetTextureParamDirectly(MakeTexture(MakeFile("tex/top,1.png", "TOP"), 0.0f, 1, 0));
    pExtrude->SetTailStyleDirectly(pTop);
    pPolygon->SetExtrudeStyleDirectly(pExtrude);
    list.AddTail(MakeFeature(pPolygon, "面"), true);

    const std::string text = Save(list);
    EXPECT_NE(text.find("<href>icons/pin.png</href>"), std::string::npos) << text;
    // Widths in extended data are written with six decimals, so 2.5 appears as 2.500000.
    EXPECT_NE(text.find("2.500000"), std::string::npos);
    auto back = ReadBack("out.kml");
    ASSERT_TRUE(back);
    // Three top-level items share one Document, which reads back as a single folder.
    EKFeatureList* pItems = static_cast<EKFeatureFolder*>(back->GetAt(0))->GetFeatureList();
    ASSERT_EQ(pItems->GetCount(), 3);

    auto* pMarkerBack = dynamic_cast<EKGeoMarker*>(pItems->GetAt(0)->GetGeometry());
    ASSERT_NE(pMarkerBack, nullptr);
    EXPECT_EQ(pMarkerBack->GetText(), "北京标记");
    EXPECT_DOUBLE_EQ(pMarkerBack->GetX(), 116.5);
    EXPECT_DOUBLE_EQ(pMarkerBack->GetZ(), 10);
    auto* pMarkerStyleBack = dynamic_cast<EKMarkerStyle3D*>(pMarkerBack->GetStyle());
    ASSERT_NE(pMarkerStyleBack, nullptr);
    EXPECT_EQ(pMarkerStyleBack->GetIconPath(), icon);
    EXPECT_FLOAT_EQ(pMarkerStyleBack->GetIconScale(), 1.5f);
    // Compared as packed colours: an alpha of 0.5 has no exact eight-bit value (127/255 or
    // 128/255), so the floats themselves would differ.
    EXPECT_EQ(pMarkerStyleBack->GetIconColor().GetAsRGBA(), EKColor3(1, 0, 0, 0.5f).GetAsRGBA());
    ASSERT_NE(pMarkerStyleBack->GetTextStyle(), nullptr);
    EXPECT_EQ(pMarkerStyleBack->GetTextStyle()->GetForeColor(), label.GetForeColor());
    EXPECT_FLOAT_EQ(pMarkerStyleBack->GetTextStyle()->GetScale(), 1.0f);
    ASSERT_NE(pMarkerBack->GetCameraState(), nullptr);
    // The whole camera state is compared. Its heading of 30 lies in the range the reader keeps; a
    // negative one would come back changed.
    EXPECT_EQ(*pMarkerBack->GetCameraState(), look);

    EKGeometry* pLineBack = pItems->GetAt(1)->GetGeometry();
    EXPECT_EQ(pItems->GetAt(1)->GetName(), "线");
    auto* pLineStyleBack = dynamic_cast<EKSimpleLineStyle3D*>(pLineBack->GetStyle());
    ASSERT_NE(pLineStyleBack, nullptr);
    // The parts are exactly 0 or 1, which eight bits keep without loss, so direct comparison works
    // here.
    EXPECT_EQ(pLineStyleBack->GetLineColor(), pLineStyle->GetLineColor());
    EXPECT_FLOAT_EQ(pLineStyleBack->GetLineWidth(), 3);
    EXPECT_EQ(pLineStyleBack->GetLineType(), 2);

    EKGeometry* pPolygonBack = pItems->GetAt(2)->GetGeometry();
    auto* pPolygonStyleBack = dynamic_cast<EKSimplePolygonStyle3D*>(pPolygonBack->GetStyle());
    ASSERT_NE(pPolygonStyleBack, nullptr);
    // The fill has an alpha of 0.5 and is therefore compared as a packed colour as well.
    EXPECT_EQ(pPolygonStyleBack->GetFillColor().GetAsRGBA(), pPolygonStyle->GetFillColor().GetAsRGBA());
    EXPECT_FALSE(pPolygonStyleBack->IsOutlineVisible());
    auto* pOutlineBack = dynamic_cast<EKSimpleLineStyle3D*>(pPolygonStyleBack->GetOutlineStyle());
    ASSERT_NE(pOutlineBack, nullptr);
    EXPECT_EQ(pOutlineBack->GetLineType(), 4);
    EKExtrudeStyle* pExtrudeBack = pPolygonBack->GetExtrudeStyle();
    ASSERT_NE(pExtrudeBack, nullptr);
    EXPECT_EQ(pExtrudeBack->GetExtrudeType(), 2);
    EXPECT_DOUBLE_EQ(pExtrudeBack->GetExtrudeValue(), 12.5);
    EXPECT_FALSE(pExtrudeBack->IsTailPartVisible());
    ASSERT_NE(pExtrudeBack->GetBodyStyle(), nullptr);
    auto* pBodyLineBack = dynamic_cast<EKSimpleLineStyle3D*>(pExtrudeBack->GetBodyStyle()->GetOutlineStyle());
    ASSERT_NE(pBodyLineBack, nullptr);
    EXPECT_FLOAT_EQ(pBodyLineBack->GetLineWidth(), 2.5f);
    ExpectSameTexture(pPolygonStyleBack->GetTextureParam(), pPolygonStyle->GetTextureParam());
    ExpectSameTexture(pExtrudeBack->GetBodyStyle()->GetTextureParam(), pBody->GetTextureParam());
    auto* pTopBack = dynamic_cast<EKSimplePolygonStyle3D*>(pExtrudeBack->GetTailStyle());
    ASSERT_NE(pTopBack, nullptr);
    ExpectSameTexture(pTopBack->GetTextureParam(), pTop->GetTextureParam());
}

// Two values do not come back as they were set, though they mean the same. A font of twice the KML
// height at scale 1 returns as the KML height at scale 2, and a heading of -30 returns as 330.
TEST_F(KmlWriteTest, LabelScaleAndNegativeHeadingAsymmetries)
{
    EKFeatureList list;
    auto* pMarker = MakeMarker(1, 2, "");
    auto* pStyle = new EKMarkerStyle3D;
    EKTextStyle label;
    label.SetFontSize(2 * EKTextStyle::m_sKmlTextHeight);
    label.SetScale(1.0f);
    pStyle->SetTextStyleCopy(&label);
    pMarker->SetStyleDirectly(pStyle);
    EKCameraState look;
    look.m_dHeading = -30;
    pMarker->SetCameraStateCopy(&look);
    list.AddTail(MakeFeature(pMarker, "m"), true);
    const std::string text = Save(list);
    // The writer puts the heading down as it stands; it is the reader that adds 360.
    EXPECT_NE(text.find("<heading>-30</heading>"), std::string::npos) << text;
    auto back = ReadBack("out.kml");
    ASSERT_TRUE(back);
    EKGeometry* pBack = static_cast<EKFeatureFolder*>(back->GetAt(0))->GetFeatureList()->GetAt(0)->GetGeometry();
    auto* pStyleBack = dynamic_cast<EKMarkerStyle3D*>(pBack->GetStyle());
    ASSERT_TRUE(pStyleBack && pStyleBack->GetTextStyle());
    EXPECT_FLOAT_EQ(pStyleBack->GetTextStyle()->GetScale(), 2.0f);
    EXPECT_DOUBLE_EQ(pStyleBack->GetTextStyle()->GetFontSize(), EKTextStyle::m_sKmlTextHeight);
    EXPECT_DOUBLE_EQ(pBack->GetCameraState()->m_dHeading, 330);
}

// One file used by two markers is packed once, while different files that share a name each get an
// entry of their own. Web links and missing files are not packed and keep pointing to their
// source.
TEST_F(KmlWriteTest, KmzPacksIconsOnceAndRenamesDifferentFilesOfOneName)
{
    const EKString a = MakeFile("a/icon.png", Png("A"));
    const EKString b = MakeFile("b/icon.png", Png("BB"));
    const EKString c = MakeFile("c/icon.png", Png("CCC"));
    EKFeatureList list;
    // Three files named icon.png with different bytes, then the first again: the fourth marker
    // must reuse the first entry.
    for (const EKString& icon : {a, b, c, a})
        list.AddTail(MakeFeature(MakeMarker(1, 2, icon)), true);
    // The leading spaces must not make this pass for a local path; the link comes back without
    // them.
    list.AddTail(MakeFeature(MakeMarker(3, 4, "  http://example.org/i.png")), true);
    list.AddTail(MakeFeature(MakeMarker(5, 6, PathOf("nowhere/missing.png"))), true);
    ASSERT_TRUE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf("pack.kmz"), nullptr, nullptr));
    // The finished archive is the only file at this level: no working copy may remain beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"pack.kmz"});

    const std::vector<std::string> entries = Entries(PathOf("pack.kmz"));
    // Three icons and the document. The first icon keeps its plain name, the other two get a
    // suffix, and doc.kml comes last.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], "files/icon.png");
    EXPECT_EQ(entries[1].rfind("files/icon_", 0), 0u);
    EXPECT_NE(entries[2], entries[1]);
    EXPECT_EQ(entries.back(), "doc.kml");

    auto back = ReadBack("pack.kmz");
    ASSERT_TRUE(back);
    EKFeatureList* pItems = static_cast<EKFeatureFolder*>(back->GetAt(0))->GetFeatureList();
    ASSERT_EQ(pItems->GetCount(), 6);
    auto iconOf = [&](int i) {
        return static_cast<EKMarkerStyle3D*>(pItems->GetAt(i)->GetGeometry()->GetStyle())->GetIconPath();
    };
    // Reads the unpacked file behind a link, so the checks show that each marker still leads to
    // its own picture after the renaming.
    auto bytesOf = [&](int i) { return TestSupport::ReadFile(QString::fromStdString(iconOf(i).Cstr())); };
    EXPECT_EQ(bytesOf(0).toStdString(), Png("A"));
    EXPECT_EQ(bytesOf(1).toStdString(), Png("BB"));
    EXPECT_EQ(bytesOf(2).toStdString(), Png("CCC"));
    EXPECT_EQ(iconOf(3), iconOf(0));
    EXPECT_EQ(iconOf(4), "http://example.org/i.png");
    EXPECT_EQ(iconOf(5), PathOf("nowhere/missing.png"));
}

// An image named in a description is packed and its src rewritten; any text that does not fit is
// written back unchanged.
TEST_F(KmlWriteTest, KmzDescriptionsPackOnlyImagesNamedInsideTheTag)
{
    MakeFile("pic.png", "PICTURE");
    MakeFile("notes.txt", "secret");
    // Relative names in descriptions are looked up below this folder, so it must be set before
    // saving.
    m_plugin.SetDataRelDir(EKString((m_dir.path() + "/").toStdString()));
    // In turn: a tag without src, a src that names no picture, a src outside the tag, and a tag
    // that is never closed. None of them may be packed or altered.
    const char* const kept[] = {"<img alt=\"x\">text", "<img src=\"notes.txt\">", "<img alt=\"x\"> src=\"pic.png\"",
                                "<img src=\"pic.png\""};
    EKFeatureList list;
    for (const char* description : kept) {
        EKFeature* pFeature = MakeFeature(MakeMarker(1, 2));
        pFeature->SetDescription(description);
        list.AddTail(pFeature, true);
    }
    EKFeature* pPacked = MakeFeature(MakeMarker(1, 2));
    // The src is not the first attribute, and both tag and attribute are in capitals, so the match
    // cannot depend on order or case.
    pPacked->SetDescription("see <IMG width=\"2\" SRC=\"pic.png\"> here");
    list.AddTail(pPacked, true);
    ASSERT_TRUE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf("desc.kmz"), nullptr, nullptr));
    std::unique_ptr<kmlengine::KmzFile> kmz(kmlengine::KmzFile::OpenFromFile(PathOf("desc.kmz").Cstr()));
    ASSERT_TRUE(kmz);
    auto back = ReadBack("desc.kmz");
    ASSERT_TRUE(back);
    EKFeatureList* pItems = static_cast<EKFeatureFolder*>(back->GetAt(0))->GetFeatureList();
    ASSERT_EQ(pItems->GetCount(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pItems->GetAt(i)->GetDescription(), kept[i]);
    // Only the value inside the quotes changes; the capitals and the rest of the text stay as they
    // were.
    EXPECT_EQ(pItems->GetAt(4)->GetDescription(), "see <IMG width=\"2\" SRC=\"files/pic.png\"> here");
    std::vector<std::string> entries;
    kmz->List(&entries);
    // One picture and the document: notes.txt, though named in a tag, has not entered the archive.
    EXPECT_EQ(entries, (std::vector<std::string>{"files/pic.png", "doc.kml"}));
}

// A static function without any state, so a plain TEST does. For "a/../../x.png" the first ..
// takes back "a" and the second has nothing left to remove and is dropped, which gives
// files/x.png. An absolute path keeps just its last part, backslashes count as separators, and a
// folder gets a closing slash.
TEST(KmlAddOneFolderToPath, FoldsDotsAndNeverClimbsAboveTheFolder)
{
    const struct
    {
        const char* path;
        bool isFile;
        const char* expected;
    } cases[] = {
        {"icon.png", true, "files/icon.png"},
        {"tex/./a.jpg", true, "files/tex/a.jpg"},
        {"tex/../b.jpg", true, "files/b.jpg"},
        {"tex\\sub\\c.jpg", true, "files/tex/sub/c.jpg"},
        {"../../x.png", true, "files/x.png"},
        {"a/../../x.png", true, "files/x.png"},
        {"/etc/passwd", true, "files/passwd"},
        {"models/tree", false, "files/models/tree/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EKKmlSourcePlugin::AddOneFolderToPath(c.path, "files", c.isFile), c.expected) << c.path;
}

// Numbers in the file must use a point even when the program's locale uses a comma, and saving may
// not change that locale to get there.
TEST_F(KmlWriteTest, NumbersStayLocaleIndependentAndTheLocaleIsLeftAlone)
{
    const std::string locales = (m_dir.path() + "/locales").toStdString();
    // Builds the German locale in the test folder, so the test does not depend on what is
    // installed; without a working localedef it is skipped.
    const std::string command = "mkdir -p '" + locales + "' && localedef -i de_DE -f UTF-8 '" + locales +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
    // setlocale looks in LOCPATH, so the variable has to be set first.
    setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // Proves that the comma is really in force; otherwise the test would pass without testing
    // anything.
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 2.5);
    EXPECT_STREQ(probe, "2,5");

    EKFeatureList list;
    auto* pLine = MakeParts<EKGeoPolyline3D>({kRing});
    auto* pExtrude = new EKExtrudeStyle;
    auto* pBody = new EKSimplePolygonStyle3D;
    auto* pBodyLine = new EKSimpleLineStyle3D;
    pBodyLine->SetLineWidth(2.5f);
    pBody->SetOutlineStyleDirectly(pBodyLine);
    pExtrude->SetBodyStyleDirectly(pBody);
    pExtrude->SetExtrudeValue(7.25);
    pLine->SetExtrudeStyleDirectly(pExtrude);
    list.AddTail(MakeFeature(pLine), true);
    const std::string text = Save(list);
    // Asks for the locale right after the save and copies the answer, since a later setlocale call
    // may overwrite the returned buffer.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);

    // Restored before the checks, so that later tests run with a decimal point again.
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(numeric, "de_DE.UTF-8");
    // A decimal comma would do more than look wrong: the body style value is split at commas, so
    // 2,500000 would turn into two fields.
    EXPECT_NE(text.find(",2.500000,"), std::string::npos) << text;
    EXPECT_NE(text.find("<value>7.250000</value>"), std::string::npos);
}

// The manager must find this plug-in for the extension .zgd as well, and such a target is written
// as plain XML, not as an archive.
TEST_F(KmlWriteTest, ZgdIsRoutedHereAndWrittenAsPlainKml)
{
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".zgd"));
    // The global manager's folder is put back before the ASSERTs, so that a failure cannot leave
    // it set for other tests.
    m_gPluginManager.SetPluginDir("");
    ASSERT_TRUE(plugin);
    auto* pSource = dynamic_cast<EKVectorSource*>(plugin.get());
    ASSERT_NE(pSource, nullptr);
    EXPECT_EQ(pSource->GetPuginName(), "KmlSourcePlugin");

    EKFeatureList list;
    list.AddTail(MakeFeature(MakeMarker(7, 8), "z"), true);
    ASSERT_TRUE(pSource->SaveFeaturesAs(&list, nullptr, PathOf("a.zgd"), nullptr, nullptr));
    const QByteArray bytes = TestSupport::ReadFile(m_dir.path() + "/a.zgd");
    EXPECT_TRUE(bytes.startsWith("<?xml"));
    auto back = ReadBack("a.zgd");
    ASSERT_TRUE(back);
    EKFeature* pBack = static_cast<EKFeatureFolder*>(back->GetAt(0))->GetFeatureList()->GetAt(0);
    EXPECT_EQ(pBack->GetName(), "z");
    EXPECT_DOUBLE_EQ(static_cast<EKGeoMarker*>(pBack->GetGeometry())->GetX(), 7);
}

// Entries follow the order of the list, a model's material file comes right after the model, and
// doc.kml closes the archive.
TEST_F(KmlWriteTest, KmzPacksTexturesAndAnObjModelWithItsMaterialFile)
{
    const EKString wall = MakeFile("tex/wall.jpg", Jpeg("WALL"));
    const EKString obj = MakeFile("models/tree.obj", "o tree");
    // Nothing in the list names this file; it is taken along because it lies beside tree.obj under
    // the same base name.
    MakeFile("models/tree.mtl", "newmtl bark");
    EKFeatureList list;
    auto* pPolygon = MakeParts<EKGeoPolygon3D>({kRing});
    auto* pStyle = new EKSimplePolygonStyle3D;
    // Built by hand instead of with MakeTexture, so that start v keeps its default and appears as
    // 0.000000 in the text checked below.
    auto* pTexture = new EKTextureParam;
    pTexture->SetTexturePath(wall);
    pTexture->SetStartU(0.5f);
    pTexture->SetUSizeType(1);
    pTexture->SetRotation(90);
    pStyle->SetTextureParamDirectly(pTexture);
    pPolygon->SetStyleDirectly(pStyle);
    list.AddTail(MakeFeature(pPolygon, "wall"), true);
    auto* pModel = new EKGeoModel;
    pModel->SetFilePath(obj);
    pModel->SetPosition(1, 2, 3);
    list.AddTail(MakeFeature(pModel, "tree"), true);
    ASSERT_TRUE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf("tex.kmz"), nullptr, nullptr));

    std::unique_ptr<kmlengine::KmzFile> kmz(kmlengine::KmzFile::OpenFromFile(PathOf("tex.kmz").Cstr()));
    ASSERT_TRUE(kmz);
    std::vector<std::string> entries;
    kmz->List(&entries);
    EXPECT_EQ(entries, (std::vector<std::string>{"files/wall.jpg", "files/tree.obj", "files/tree.mtl", "doc.kml"}));
    std::string doc;
    ASSERT_TRUE(kmz->ReadFile("doc.kml", &doc));
    EXPECT_NE(doc.find("<value>files/wall.jpg</value>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<value>0.500000,0.000000,"), std::string::npos);
    EXPECT_NE(doc.find(",1,"), std::string::npos);
    EXPECT_NE(doc.find("<href>files/tree.obj</href>"), std::string::npos);

    // A plain KML names them relative to the save folder.
    const std::string text = Save(list);
    EXPECT_NE(text.find("<value>tex/wall.jpg</value>"), std::string::npos) << text;
    EXPECT_NE(text.find("<href>models/tree.obj</href>"), std::string::npos);
}

// Model and textures keep their places relative to each other, because the model file itself is
// packed unchanged. The folder they share is site, so everything below it moves under files/.
TEST_F(KmlWriteTest, KmzPacksModelTexturesBelowTheFolderTheyShareWithTheModel)
{
    const EKString obj = MakeFile("site/models/tree.obj", "o tree");
    MakeFile("site/models/tree.mtl", "newmtl bark");
    MakeFile("site/tex/bark.jpg", Jpeg("BARK"));
    MakeFile("site/models/leaf.png", Png("LEAF"));
    auto* pModel = new EKGeoModel;
    pModel->SetFilePath(obj);
    // Texture paths count from the model's folder: site/models with ../tex/bark.jpg is
    // site/tex/bark.jpg, packed as files/tex/bark.jpg. The missing picture is passed over and does
    // not fail the save.
    for (const char* texture : {"../tex/bark.jpg", "leaf.png", "missing.png"}) {
        auto* pMaterial = new EKMaterial;
        pMaterial->SetTexPath(texture);
        pModel->AddMaterial(pMaterial);
    }
    // A material without a texture path must do no harm either.
    pModel->AddMaterial(new EKMaterial);
    EKFeatureList list;
    list.AddTail(MakeFeature(pModel, "tree"), true);
    ASSERT_TRUE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf("model.kmz"), nullptr, nullptr));

    std::unique_ptr<kmlengine::KmzFile> kmz(kmlengine::KmzFile::OpenFromFile(PathOf("model.kmz").Cstr()));
    ASSERT_TRUE(kmz);
    std::vector<std::string> entries;
    kmz->List(&entries);
    // Textures go in before the model and its material file.
    EXPECT_EQ(entries, (std::vector<std::string>{"files/tex/bark.jpg", "files/models/leaf.png",
                                                 "files/models/tree.obj", "files/models/tree.mtl", "doc.kml"}));
    std::string doc;
    ASSERT_TRUE(kmz->ReadFile("doc.kml", &doc));
    EXPECT_NE(doc.find("<href>files/models/tree.obj</href>"), std::string::npos) << doc;
}

// The feature's model has a path but no materials, so the writer has to load the .gcm file itself
// to learn which textures belong to it.
TEST_F(KmlWriteTest, KmzReadsTexturesOfAModelThatHoldsOnlyItsGcmPath)
{
    MakeFile("site/tex/roof.jpg", Jpeg("ROOF"));
    EKGeoModel onDisk;
    auto* pMaterial = new EKMaterial;
    pMaterial->SetTexPath(PathOf("site/tex/roof.jpg"));
    onDisk.AddMaterial(pMaterial);
    auto* pMesh = new EKSimpleMesh;
    // One vertex is enough to make a mesh that can be saved. The array is allocated for the mesh
    // and not freed here.
    pMesh->SetVertices(new float[3]{1, 2, 3}, 1);
    onDisk.AddMesh(pMesh);
    ASSERT_TRUE(onDisk.SaveAsGCM(PathOf("site/house.gcm")));

    auto* pModel = new EKGeoModel;
    pModel->SetFilePath(PathOf("site/house.gcm"));
    EKFeatureList list;
    list.AddTail(MakeFeature(pModel, "house"), true);
    ASSERT_TRUE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf("house.kmz"), nullptr, nullptr));

    std::unique_ptr<kmlengine::KmzFile> kmz(kmlengine::KmzFile::OpenFromFile(PathOf("house.kmz").Cstr()));
    ASSERT_TRUE(kmz);
    std::vector<std::string> entries;
    kmz->List(&entries);
    // The .gcm file lies in site itself, so its entry has no subfolder, while the texture keeps
    // its tex folder.
    EXPECT_EQ(entries, (std::vector<std::string>{"files/tex/roof.jpg", "files/house.gcm", "doc.kml"}));
    std::string roof;
    ASSERT_TRUE(kmz->ReadFile("files/tex/roof.jpg", &roof));
    EXPECT_EQ(Jpeg("ROOF"), roof);
    // The loaded copy was private: the feature's model still holds only its path.
    EXPECT_EQ(0, pModel->GetMaterialArray().GetSize());
    EXPECT_EQ(0, pModel->GetMeshArray().GetSize());
}

// An icon or overlay picture is packed only if its bytes are those of an image, whatever its name.
// Models are judged by their extension, in any case, and not by content. A refused file does not
// fail the save: its link stays as it was and the engine log names it.
TEST_F(KmlWriteTest, KmzPacksImagesByTheirBytesAndModelsByTheirExtensionOnly)
{
    const EKString png = MakeFile("icons/pin.png", SmallPicture(".png"));
    const EKString tga = MakeFile("icons/flag.tga", SmallPicture(".tga"));
    const EKString fake = MakeFile("icons/fake.png", "only text, renamed to look like a picture");
    // The content is plain text, like that of the fake picture, yet this file is packed, as the
    // extension decides for models.
    const EKString dae = MakeFile("models/house.dae", "<COLLADA/>");
    const EKString osgb = MakeFile("models/Tree.OSGB", "OSG");
    const EKString notes = MakeFile("models/notes.txt", "private notes");
    ASSERT_FALSE(SmallPicture(".png").empty());
    ASSERT_FALSE(SmallPicture(".tga").empty());
    // Files that must not enter the archive, one as a picture and one as a model.
    std::vector<EKString> refused{fake, notes};
    // A system file a received document might name; every usual system has one.
    if (EKFile::IsExist("/etc/hostname"))
        refused.push_back("/etc/hostname");

    EKFeatureList list;
    for (const EKString& icon : {png, tga, fake})
        list.AddTail(MakeFeature(MakeMarker(1, 2, icon)), true);
    // The third refused path exists only where the system file was found above.
    if (refused.size() > 2)
        list.AddTail(MakeFeature(MakeMarker(1, 2, refused[2])), true);
    auto* pOverlay = new EKGeoGroundOverlay;
    pOverlay->SetDataRect(EKRect2d(1, 4, 3, 2));
    // The same fake picture is now used by an icon and by the overlay, which matters for the
    // counts at the end.
    pOverlay->SetImagePath(fake);
    list.AddTail(MakeFeature(pOverlay, "overlay"), true);
    for (const EKString& path : {dae, osgb, notes}) {
        auto* pModel = new EKGeoModel;
        pModel->SetFilePath(path);
        list.AddTail(MakeFeature(pModel), true);
    }
    ASSERT_TRUE(m_plugin.SaveFeaturesAs(&list, nullptr, PathOf("picked.kmz"), nullptr, nullptr));

    KmzContent kmz = ReadKmz(PathOf("picked.kmz"), {"doc.kml", "files/pin.png", "files/flag.tga"});
    // Only the set of entries matters here, so it is sorted; capitals come first, which puts
    // Tree.OSGB ahead of flag.tga.
    std::sort(kmz.entries.begin(), kmz.entries.end());
    EXPECT_EQ(kmz.entries, (std::vector<std::string>{"doc.kml", "files/Tree.OSGB", "files/flag.tga",
                                                     "files/house.dae", "files/pin.png"}));
    EXPECT_EQ(kmz.bytes["files/pin.png"], SmallPicture(".png"));
    EXPECT_EQ(kmz.bytes["files/flag.tga"], SmallPicture(".tga"));
    const std::string& doc = kmz.bytes["doc.kml"];
    EXPECT_NE(doc.find("<href>files/house.dae</href>"), std::string::npos) << doc;
    for (const EKString& path : refused) {
        SCOPED_TRACE(path.Cstr());
        EXPECT_GE(Count(doc, "<href>" + path.Str() + "</href>"), 1u) << doc;
        // The log names each refused file once, even the fake picture, which two features use.
        EXPECT_EQ(TestSupport::CountInEngineLog(path.Str()), 1u) << TestSupport::EngineLogText();
    }
    EXPECT_EQ(Count(doc, "<href>" + fake.Str() + "</href>"), 2u);
}

// Two plug-ins save different lists to one path at the same time. Either may finish last, but the
// target must hold one writer's complete archive, never a mixture, and both saves must report
// success.
TEST_F(KmlWriteTest, KmzSavesToOneTargetFromTwoThreadsLeaveOneWholeArchive)
{
    struct Writer
    {
        std::string name;
        std::string picture;
        EKFeatureList list;
        bool ok = false;
    };
    Writer writers[2];
    writers[0].name = "first writer";
    writers[1].name = "second writer";
    // The pictures differ in length and in bytes, so a mixture of the two archives cannot pass for
    // either one.
    writers[0].picture = Png(std::string(3000, 'a'));
    writers[1].picture = Png(std::string(5000, 'b'));
    for (int i = 0; i < 2; ++i) {
        const std::string folder = "w" + std::to_string(i) + "/pic.png";
        const EKString picture = MakeFile(folder.c_str(), writers[i].picture);
        writers[i].list.AddTail(MakeFeature(MakeMarker(1, 2, picture), writers[i].name.c_str()), true);
    }
    const EKString target = PathOf("shared.kmz");
    // Which writer's archive the target holds; -1 for anything else.
    auto whose = [&]() {
        KmzContent kmz = ReadKmz(target, {"doc.kml", "files/pic.png"});
        // An archive belongs to writer i if the entries, picture and name all fit and the other
        // writer's name is absent.
        for (int i = 0; i < 2; ++i)
            if (kmz.entries == std::vector<std::string>{"files/pic.png", "doc.kml"} &&
                kmz.bytes["files/pic.png"] == writers[i].picture &&
                kmz.bytes["doc.kml"].find("<name>" + writers[i].name + "</name>") != std::string::npos &&
                kmz.bytes["doc.kml"].find("<name>" + writers[1 - i].name + "</name>") == std::string::npos)
                return i;
        return -1;
    };
    // Saves one after the other first. This shows that whose can tell the writers apart and that a
    // later save fully replaces an existing archive.
    for (int i = 0; i < 2; ++i) {
        EKKmlSourcePlugin plugin;
        ASSERT_TRUE(plugin.SaveFeaturesAs(&writers[i].list, nullptr, target, nullptr, nullptr));
        ASSERT_EQ(whose(), i);
    }
    // How the threads interleave is a matter of chance, so the race is repeated; each round after
    // the first also starts with an existing target.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Each thread has its own plug-in and its own list; the target path is what they share.
        EKKmlSourcePlugin plugins[2];
        std::vector<std::thread> threads;
        // The index is captured by value, because the loop variable changes and ends while the
        // threads run.
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i]() {
                writers[i].ok = plugins[i].SaveFeaturesAs(&writers[i].list, nullptr, target, nullptr, nullptr);
            });
        // Both threads must have finished before their ok flags and the target are read.
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_TRUE(writers[0].ok);
        EXPECT_TRUE(writers[1].ok);
        EXPECT_NE(whose(), -1);
        // Working files from either save must be gone, whichever came last.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"shared.kmz"});
    }
}

// A polygon's parts are a flat list, and the writer finds out which of them lie inside another.
// Such a part becomes an inner boundary, the others become polygons of their own. The result is
// checked in the text, through GDAL and through the plug-in's own reader.
TEST_F(KmlWriteTest, PolygonHolesAreWrittenAsInnerBoundariesOfTheirPolygon)
{
    // GDAL has to know its drivers before it can open a file.
    GDALAllRegister();
    const std::vector<EKPoint3d> land{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const std::vector<EKPoint3d> lake{{3, 3, 0}, {6, 3, 0}, {6, 6, 0}, {3, 6, 0}, {3, 3, 0}};
    const std::vector<EKPoint3d> island{{20, 0, 0}, {25, 0, 0}, {25, 5, 0}, {20, 0, 0}};
    // One row per arrangement; the expected vector has one number for each polygon written. Land,
    // lake and island are three parts but two polygons, the first with one hole, hence {1, 0}.
    const struct
    {
        const char* name;
        std::vector<std::vector<EKPoint3d>> parts;
        std::vector<int> holesPerPolygon;
    } cases[] = {
        {"square with a square lake", {land, lake}, {1}},
        {"two disjoint parts", {land, island}, {0, 0}},
        {"lake and an island outside", {land, lake, island}, {1, 0}},
        {"plain square", {land}, {0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file of its own, so no result can come from an earlier pass.
        const std::string file = "holes" + std::to_string(n++) + ".kml";
        EKFeatureList list;
        list.AddTail(MakeFeature(MakeParts<EKGeoPolygon3D>(c.parts), c.name), true);
        const std::string text = Save(list, file.c_str());
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"", 0), 0u)
            << text;
        EXPECT_EQ(Count(text, "<Polygon>"), c.holesPerPolygon.size()) << text;
        // The sum of the expected holes over all polygons: {1, 0} gives one inner boundary in the
        // whole file.
        EXPECT_EQ(Count(text, "<innerBoundaryIs>"),
                  size_t(std::accumulate(c.holesPerPolygon.begin(), c.holesPerPolygon.end(), 0)));

        // Another reader sees the same polygons and holes.
        const char* const drivers[] = {"KML", nullptr};
        // The list of drivers ends with a null and names only KML, so GDAL cannot choose another
        // one.
        std::unique_ptr<GDALDataset> ds(
            GDALDataset::Open(PathOf(file.c_str()).Cstr(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers));
        ASSERT_TRUE(ds);
        ASSERT_GE(ds->GetLayerCount(), 1);
        OGRLayer* pLayer = ds->GetLayer(0);
        ASSERT_EQ(pLayer->GetFeatureCount(), 1);
        std::unique_ptr<OGRFeature> feature(pLayer->GetNextFeature());
        ASSERT_TRUE(feature && feature->GetGeometryRef());
        const OGRGeometry* pGeometry = feature->GetGeometryRef();
        std::vector<int> holes;
        // The points carry heights, so the type may include a Z flag; wkbFlatten removes it before
        // the comparison. A single polygon comes without a collection around it, so both forms are
        // brought into the same vector.
        if (wkbFlatten(pGeometry->getGeometryType()) == wkbPolygon) {
            holes.push_back(pGeometry->toPolygon()->getNumInteriorRings());
        } else {
            const OGRGeometryCollection* pCollection = pGeometry->toGeometryCollection();
            for (int i = 0; i < pCollection->getNumGeometries(); ++i) {
                const OGRGeometry* pPart = pCollection->getGeometryRef(i);
                ASSERT_EQ(wkbFlatten(pPart->getGeometryType()), wkbPolygon);
                holes.push_back(pPart->toPolygon()->getNumInteriorRings());
            }
        }
        EXPECT_EQ(holes, c.holesPerPolygon);

        // Our own reader gives the rings back in their order: the holes as later sub-parts.
        auto back = ReadBack(file.c_str());
        ASSERT_TRUE(back);
        EKGeometry* pBack = static_cast<EKFeatureFolder*>(back->GetAt(0))->GetFeatureList()->GetAt(0)->GetGeometry();
        ASSERT_NE(pBack, nullptr);
        // One polygon reads back as a polygon whose rings are sub-parts; several come back as a
        // multi-geometry with one member for each.
        if (c.holesPerPolygon.size() == 1) {
            auto* pPolygon = dynamic_cast<EKGeoPolygon3D*>(pBack);
            ASSERT_NE(pPolygon, nullptr);
            ASSERT_EQ(pPolygon->GetSubCount(), int(c.parts.size()));
            // The first x tells the rings apart: 0 is the land and 3 the lake, so the order is
            // checked as well as the count.
            for (int i = 0; i < pPolygon->GetSubCount(); ++i)
                EXPECT_DOUBLE_EQ(pPolygon->GetPoints(i)[0].x, c.parts[size_t(i)][0].x);
        } else {
            auto* pMulti = dynamic_cast<EKGeoMultiGeometry*>(pBack);
            ASSERT_NE(pMulti, nullptr);
            EXPECT_EQ(pMulti->GetCount(), int(c.holesPerPolygon.size()));
        }
    }
}
