// The root description written for a bare model folder before it is merged: the exact bytes,
// the position from the model's metadata, and the folders the tile walk skips.
#include <gtest/gtest.h>

#include <QTextCodec>

#include "ekfeaturepageloddataset.h"
#include "ekmergeoproot.h"
#include "zobfixtures.h"

using namespace EKC;
using ZobTest::ReadText;

namespace {

class MergeOpRootConfig : public ZobTest::ZobFixture
{
protected:
    // Merges the folder, which writes its model.zfp first; the bytes of that file.
    std::string Generate(const std::string& folder)
    {
        EKMergeOpRoot builder;
        builder.SetSrcPath(EkPath(folder));
        builder.SetSavePath(EkPath(folder + "-out/merged.zfp"));
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; after a failed merge the file is still read.
        EXPECT_TRUE(builder.Process());
        return ReadText(Path(folder + "/model.zfp"));
    }
    // The Position element's text of a written description.
    static std::string PositionOf(const std::string& text)
    {
        // The 10 is the length of "<Position>". For "<Position>1,2,3</Position>" start is 0 and
        // end is 15, so substr(10, 5) gives "1,2,3"; a missing tag gives an empty string.
        const size_t start = text.find("<Position>"), end = text.find("</Position>");
        return start == std::string::npos || end == std::string::npos ? std::string()
                                                                        : text.substr(start + 10, end - start - 10);
    }
};

TEST_F(MergeOpRootConfig, TheTemplateIsWrittenByteForByteInGB18030)
{
    ZobTest::MakeTiles(Path("m"), {"Tile_+000_+000", "Tile_+000_+001"});
    m_plugin.SetBox("Tile_+000_+000.osgb", {0, 0, 0, 10, 10, 5});
    // The second box differs in y and z, so the Range below must be the union of both: y 0 to 20,
    // z -1 to 5.
    m_plugin.SetBox("Tile_+000_+001.osgb", {0, 10, -1, 10, 20, 4});
    // Latitude comes first here, while Position is written longitude first.
    ZobTest::WriteMetadata(Path("m"), "ENU:30.5,114.3");

    // Line ends are mixed on purpose: Node lines end in \r\n, the others in \n.
    const QString golden = QString::fromUtf8(
        "<?xml version=\"1.0\" encoding=\"GB18030\"?>\n<DataDefine>\n<Version>0</Version>\n<Name>model</Name>"
        "\n<!-- 数据放置的坐标位置x,y,z -->\n<Position>114.300000000,30.500000000,0.0</Position>"
        "\n<!-- 依地模式  0, 紧贴地表  1, 相对地表, 2, 海拔高度, 默认是2-->\n<AltitudeMode>1</AltitudeMode>"
        "\n<!-- 数据偏移量，以米为单位, 默认是0,0,0 -->\n<OffsetMeters>0,0,0</OffsetMeters>\n<Rotation>0</Rotation>"
        "\n<Scale>1,1,1</Scale>\n<!-- 本地路径 -->\n<LocalPath>./</LocalPath>\n<!-- 网络路径 -->\n<NetPath>"
        "\n<Type>path</Type>\n<Url></Url>\n</NetPath>\n<Range>\n"
        "\n<West>0.000000</West>\n<East>10.000000</East>\n<South>0.000000</South>\n<North>20.000000</North>"
        "\n<MinZ>-1.000000</MinZ>\n<MaxZ>5.000000</MaxZ>\n</Range>\n<NodeList>\n"
        "<Node>Data/Tile_+000_+000/Tile_+000_+000.osgb</Node>\r\n"
        "<Node>Data/Tile_+000_+001/Tile_+000_+001.osgb</Node>\r\n"
        "\n</NodeList>\n</DataDefine>");
    const QByteArray bytes = QTextCodec::codecForName("GB18030")->fromUnicode(golden);
    EXPECT_EQ(Generate("m"), bytes.toStdString());

    EKFeaturePageLODDataset dataset(EkPath("m/model.zfp"));
    ASSERT_TRUE(dataset.Open(EkPath("m/model.zfp")));
    EXPECT_DOUBLE_EQ(dataset.GetDataPosition().x, 114.3);
    EXPECT_DOUBLE_EQ(dataset.GetDataPosition().y, 30.5);
    EXPECT_EQ(dataset.GetNodePaths().GetSize(), 2);
}

TEST_F(MergeOpRootConfig, ACompoundEpsgSrsUsesItsHorizontalCode)
{
    const std::string origin = "500000,3400000,0";
    for (const char* name : {"compound", "plain"})
    {
        ZobTest::MakeTiles(Path(name), {"Tile_+000_+000"});
        ZobTest::WriteMetadata(Path(name), name == std::string("compound") ? "EPSG:4547+5773" : "EPSG:4547", origin);
    }
    const std::string compound = PositionOf(Generate("compound"));
    EXPECT_EQ(compound, PositionOf(Generate("plain")));
    // Without this, two positions that both fell back to zero would pass as equal.
    EXPECT_NE(compound, "0.000000000,0.000000000,0.0");
}

TEST_F(MergeOpRootConfig, EarlierMergeOutputAndFinerFilesAreNotListed)
{
    ZobTest::MakeTiles(Path("m"), {"Tile_+000_+000", "MergeRoot"});
    ZobTest::WriteText(Path("m/Data/Tile_+000_+000/Tile_+000_+000_L1/Tile_+000_+000_L1.osgb"), "finer");
    const std::string text = Generate("m");
    // Shows that the list is filled, so the two absences below are not those of an empty list.
    EXPECT_NE(text.find("<Node>Data/Tile_+000_+000/Tile_+000_+000.osgb</Node>"), std::string::npos);
    EXPECT_EQ(text.find("MergeRoot.osgb"), std::string::npos);
    EXPECT_EQ(text.find("_L1"), std::string::npos);
}

} // namespace
