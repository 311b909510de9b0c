// "导出坐标点" of the property dialog: the feature's points as CSV, committed whole, and the user told
// whether the file was written.
#include "propertydialogfixture.h"

#include "qtmessagerecorder.h"
#include "tool/kvrlastopenfilepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace PropertyDialogTest;

namespace {

class PropertyDialogExport : public PropertyDialogTest::PropertyDialogTest
{
protected:
    // Answers the save dialog with the path (empty: cancelled) and every box with its first button.
    void ExportTo(const QString& target)
    {
        // The target is captured by value because reply is a fixture member and outlives this
        // call's parameter.
        reply = [target](const KVR::KVRPromptRequest& request) {
            if (request.kind == KVR::KVRPromptRequest::SaveFile)
                return target.isEmpty() ? QVariant() : QVariant(target);
            return QVariant(0);
        };
        // Makes prompts[0] the save dialog of this export, whatever was asked while the property
        // dialog opened.
        prompts.clear();
        // Emits the signal directly instead of simulating a mouse click. The tests read the file
        // and the prompts right afterwards, so the handler has to finish within the emit.
        emit Child<QPushButton>("导出坐标点")->released();
    }
    // A missing or unreadable file gives empty bytes, so a comparison with the expected text fails
    // instead of the test crashing.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The texts of the boxes shown after the save dialog.
    QStringList Messages() const
    {
        QStringList texts;
        for (const KVR::KVRPromptRequest& request : prompts)
            if (request.kind != KVR::KVRPromptRequest::SaveFile)
                texts << request.text;
        return texts;
    }
};

} // namespace

TEST_F(PropertyDialogExport, AMarkerWritesTheHeaderAndOneLineOfTenDecimals)
{
    auto* marker = new EKC::EKGeoMarker();
    marker->SetPosition(116.3, 39.9, 50);
    OpenExisting(marker);
    ASSERT_FALSE(dialog.isNull());
    // The folder is made for this test alone, so its listing at the end shows exactly what the
    // export left behind.
    ASSERT_TRUE(QDir().mkpath(Path("out")));
    ExportTo(Path("out/marker.csv"));

    // The header ends with a comma but the data lines do not. Values have ten decimals, so 116.3
    // becomes 116.3000000000.
    EXPECT_EQ("Longitude,Latitude,Elevation,\n116.3000000000,39.9000000000,50.0000000000\n",
              Read(Path("out/marker.csv")));
    ASSERT_EQ(2, prompts.size());
    EXPECT_EQ("导出点的坐标点", prompts[0].text);
    EXPECT_EQ("文本数据 (*.csv)", prompts[0].filter);
    EXPECT_EQ("提示", prompts[1].title);
    EXPECT_EQ("保存成功！", prompts[1].text);
    EXPECT_EQ(QStringList{"确定"}, prompts[1].buttons);
    // The remembered path is the folder, not the file; both sides are made absolute so that
    // different spellings of it compare equal.
    EXPECT_EQ(QFileInfo(Path("out")).absoluteFilePath(), QFileInfo(KVR::GetLastOpenFilePath()).absoluteFilePath());
    // Nothing but the target may remain, so a temporary file used while writing must be gone.
    EXPECT_EQ(QStringList{"marker.csv"}, QDir(Path("out")).entryList(QDir::Files));
}

TEST_F(PropertyDialogExport, ALineGivesItsPointsInOrder)
{
    // The elevations cover a fraction, a negative value and zero; -2 has to appear as
    // -2.0000000000.
    OpenExisting(Line({{116, 39, 1.5}, {116.25, 39.5, -2}, {117, 40, 0}}));
    ASSERT_FALSE(dialog.isNull());
    ExportTo(Path("line.csv"));
    EXPECT_EQ("Longitude,Latitude,Elevation,\n"
              "116.0000000000,39.0000000000,1.5000000000\n"
              "116.2500000000,39.5000000000,-2.0000000000\n"
              "117.0000000000,40.0000000000,0.0000000000\n",
              Read(Path("line.csv")));
    EXPECT_EQ("导出线的坐标点", prompts[0].text);
    EXPECT_EQ(QStringList{"保存成功！"}, Messages());
}

TEST_F(PropertyDialogExport, ACancelledSaveDialogWritesAndShowsNothing)
{
    OpenExisting(Square());
    ASSERT_FALSE(dialog.isNull());
    // Listed beforehand because the folder may already hold files; only a difference counts.
    const QStringList before = QDir(Path("")).entryList(QDir::Files);
    ExportTo(QString());
    // Just the save dialog: a cancel is neither a success nor a failure, so no message box
    // follows.
    ASSERT_EQ(1, prompts.size());
    EXPECT_EQ("导出面的坐标点", prompts[0].text);
    EXPECT_EQ(before, QDir(Path("")).entryList(QDir::Files));
}

TEST_F(PropertyDialogExport, AnUnwritableTargetIsReportedAndLeavesNoFile)
{
    OpenExisting(Line({{116, 39, 0}, {116.1, 39, 0}}));
    ASSERT_FALSE(dialog.isNull());
    ASSERT_TRUE(QDir().mkpath(Path("kept")));
    // "kept" exists but "missing" does not, so opening the file fails without relying on
    // permissions, which would not stop an administrator.
    const QString target = Path("kept/missing/line.csv");
    // Has to exist before the export starts in order to catch the warning it logs.
    TestSupport::QtMessageRecorder recorder;
    ExportTo(target);

    EXPECT_EQ(QStringList{"保存失败！"}, Messages());
    EXPECT_EQ(1, recorder.CountContaining("Cannot open file for writing: ")) << recorder.Text().toStdString();
    // The count above finds the text anywhere in a message; this also demands that a warning
    // begins with it.
    bool startsWithReason = false;
    for (const TestSupport::QtMessage& message : recorder.Messages())
        startsWithReason |= message.type == QtWarningMsg && message.text.startsWith("Cannot open file for writing: ");
    EXPECT_TRUE(startsWithReason);
    EXPECT_FALSE(QFileInfo::exists(target));
    // Hidden entries and folders are listed too, so neither a leftover temporary file nor a newly
    // created "missing" folder would go unnoticed.
    EXPECT_TRUE(QDir(Path("kept")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
