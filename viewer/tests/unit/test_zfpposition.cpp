/*
 * Checks that KVRLayerTool::ModifyZFPFile moves a project's position and bounds by a given offset
 * and rewrites the file in place. Each test writes its input to a temporary folder, calls the
 * function once per file and reads the result back, through a DOM for values and as raw bytes for
 * layout. As the tests read no return value, failures are recognised by the logged message and the
 * unchanged file.
 */
#include "tool/kvrlayertool.h"

#include "qtmessagerecorder.h"
#include "testfiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using KVR::KVRDiffInfo;
using KVR::KVRLayerTool;
using TestSupport::QtMessageRecorder;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

// Holds two Position elements: the one nested in Model comes first in document order, the one
// directly under Project second.
const char* const kProject =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Project>\n"
    "  <Name>城区</Name>\n"
    "  <Model><Position>116.0,39.0,50.0</Position></Model>\n"
    "  <Bounds><West>115.5</West><East>116.5</East><South>38.5</South><North>39.5</North>"
    "<MinZ>10</MinZ><MaxZ>90</MaxZ></Bounds>\n"
    "  <Position>1,2,3</Position>\n"
    "</Project>\n";

// Searches at any depth in document order, with index counting from 0. A missing element gives an
// empty string, so a lost tag shows up as a failed comparison.
QString ElementText(const QDomDocument& document, const char* tag, int index = 0)
{
    return document.documentElement().elementsByTagName(tag).item(index).toElement().text();
}

} // namespace

TEST(ZfpPosition, ShiftsPositionAndBoundsWithTenDecimals)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("city.zfp");
    ASSERT_TRUE(WriteFile(path, kProject));

    // The offsets apply to x, y and z in turn: 116 + 0.5 = 116.5, 39 - 0.25 = 38.75 and 50 + 10 =
    // 60. West and East take the first, South and North the second, MinZ and MaxZ the third.
    KVRLayerTool::ModifyZFPFile(path, KVRDiffInfo(0.5, -0.25, 10));

    const QByteArray bytes = ReadFile(path);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(bytes));
    EXPECT_EQ(ElementText(document, "Position"), "116.5000000000,38.7500000000,60.0000000000");
    // Only the first element of a name moves.
    EXPECT_EQ(ElementText(document, "Position", 1), "1,2,3");
    const struct
    {
        const char* tag;
        const char* text;
    } bounds[] = {{"West", "116.0000000000"}, {"East", "117.0000000000"}, {"South", "38.2500000000"},
                  {"North", "39.2500000000"}, {"MinZ", "20.0000000000"},  {"MaxZ", "100.0000000000"}};
    for (const auto& bound : bounds) {
        SCOPED_TRACE(bound.tag);
        EXPECT_EQ(ElementText(document, bound.tag), bound.text);
    }
    EXPECT_EQ(ElementText(document, "Name"), "城区");
    // The input was indented by two spaces; four here show that the whole document is written
    // anew, with its XML declaration kept.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project>\n    <Name>"));
    // No temporary file is left beside the project.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"city.zfp"});
}

TEST(ZfpPosition, FailuresLeaveTheFileAndLogWhy)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QByteArray contents; // empty: no file
        const char* logged;
    };
    // The unclosed file holds a readable Position, so it shows that a parse error stops the change
    // even when the value could be found.
    const Case cases[] = {
        {"missing.zfp", QByteArray(), "zfp文件打开失败！"},
        {"text.zfp", "not <xml at all", "text.zfp读取失败！失败原因:"},
        {"unclosed.zfp", "<Project><Position>1,2,3</Position>", "unclosed.zfp读取失败！失败原因:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        if (!c.contents.isEmpty()) {
            ASSERT_TRUE(WriteFile(path, c.contents));
        }
        // Created anew for each case, so the count of 1 covers this file's message alone.
        QtMessageRecorder recorder;
        KVRLayerTool::ModifyZFPFile(path, KVRDiffInfo(1, 1, 1));
        EXPECT_EQ(recorder.CountContaining(QString::fromUtf8(c.logged)), 1) << recorder.Text().toStdString();
        // A failed open must not leave a new file behind.
        if (c.contents.isEmpty())
            EXPECT_FALSE(QFile::exists(path));
        else
            EXPECT_EQ(ReadFile(path), c.contents);
    }
}
