// The coordinate-system dialog in its two modes, and the EPSG code input it opens.
#include "scriptedprompts.h"
#include "tempappdata.h"
#include "testfiles.h"

#include "dialog/kvrinputepsgcodedialog.h"
#include "dialog/kvrsetprojectiondialog.h"
#include "tool/kvrepsgparsetool.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrtablewidget.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using KVR::KVREPSGParseTool;
using KVR::KVRSetProjectionDialog;

namespace {

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList Column(const QTableWidget* table, int column)
{
    QStringList texts;
    // Items are read without a null check, so the table must have an item in every cell;
    // parameters with no value show up as empty texts.
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// The name of the coordinate system written to a ".prj" file.
QString PrjName(const QString& path)
{
    // The text is trimmed first, so a line end after the entry does not matter. The result is the
    // outermost name, such as WGS 84.
    return KVREPSGParseTool::EntryName(KVREPSGParseTool::ReadPrjFile(path).trimmed());
}

// A dialog on the generated table for the drawing "<temp>/a/b.c.dxf".
class ProjectionDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(appData.Path()).mkpath("a"));
        // The two dots are deliberate: just the last extension is replaced, so the sidecar is
        // b.c.prj and not b.prj.
        drawing = appData.Path() + "/a/b.c.dxf";
        sidecar = appData.Path() + "/a/b.c.prj";
        ASSERT_TRUE(TestSupport::WriteFile(drawing, "0\nEOF\n"));
    }
    // Does nothing when the test has already deleted its dialog, because the QPointer is null by
    // then.
    void TearDown() override { delete dialog.data(); }

    // Mode 0 edits the sidecar of a drawing and so needs a file path; mode 1 just chooses a system
    // and gets none. An earlier dialog is not deleted here, so a test that opens several deletes
    // each before the next.
    KVRSetProjectionDialog* Open(int mode)
    {
        dialog = new KVRSetProjectionDialog(nullptr);
        dialog->SetDialogMode(mode);
        if (mode == 0)
            dialog->SetFilePath(drawing);
        return dialog;
    }
    // Changes the combo as a user would, through its index. Choosing the entry that is already
    // current changes nothing and sends no signal.
    void Choose(const QString& system)
    {
        KVR::KVRComboBox* combo = dialog->GetCoordinateCombo();
        combo->setCurrentIndex(combo->findText(system));
    }

    TestSupport::TempAppData appData;
    ScriptedPrompts prompts;
    QString drawing;
    QString sidecar;
    QPointer<KVRSetProjectionDialog> dialog;
};

} // namespace

TEST_F(ProjectionDialogTest, SidecarFollowsEveryChoice)
{
    Open(0);
    EXPECT_EQ(dialog->GetPrjPath(), sidecar);
    EXPECT_TRUE(dialog->IsRectifyOffered());
    EXPECT_EQ(Items(dialog->GetCoordinateCombo()), QStringList({"无", "Beijing 1954", "Xian 1980", "CGCS2000"}));

    // The initial "无" names no system.
    dialog->SlotCoordinateChanged(0);
    EXPECT_EQ(prompts.Texts(), QStringList{"请重新选择坐标系或者投影分带"});
    EXPECT_EQ(prompts.Requests().value(0).title, "注意");
    EXPECT_FALSE(QFile::exists(sidecar));

    Choose("Xian 1980");
    // The file is written as soon as a system is chosen, together with a projection the dialog
    // picks itself, and not first on OK.
    EXPECT_EQ(PrjName(sidecar), "Xian 1980 / Gauss-Kruger zone 13");
    EXPECT_EQ(dialog->GetProjectionCombo()->currentText(), "Gauss-Kruger zone 13");
    // The chosen system moves to the top and the initial 无 entry disappears from the list.
    EXPECT_EQ(Items(dialog->GetCoordinateCombo()), QStringList({"Xian 1980", "Beijing 1954", "CGCS2000"}));
    EXPECT_EQ(Column(dialog->GetParameterTable(), 0),
              QStringList({"latitude_of_origin", "central_meridian", "scale_factor", "false_easting", "false_northing"}));
    // Zone 13 of the six-degree zones has its central meridian at 13 * 6 - 3 = 75, and its false
    // easting is the zone number in millions plus 500000, which gives 13500000.
    EXPECT_EQ(Column(dialog->GetParameterTable(), 1), QStringList({"0", "75", "1", "13500000", "0"}));

    dialog->GetProjectionCombo()->setCurrentIndex(dialog->GetProjectionCombo()->findText("无"));
    // Without a projection the file holds just the geographic system, so its name loses the part
    // after the slash.
    EXPECT_EQ(PrjName(sidecar), "Xian 1980");

    Choose("CGCS2000");
    EXPECT_EQ(PrjName(sidecar), "CGCS2000 / 3-degree Gauss-Kruger CM 135E");
    EXPECT_EQ(Column(dialog->GetParameterTable(), 1).value(1), "135");
    // Still the one prompt from the start: valid choices write the file without asking anything.
    EXPECT_EQ(prompts.Requests().size(), 1);

    QSignalSpy added(dialog.data(), &KVRSetProjectionDialog::SignalAddLayerToScene);
    dialog->SlotSaveChanges();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].toStringList(), QStringList{drawing});
    // OK keeps the sidecar and hands on the path of the drawing, not that of the sidecar.
    EXPECT_TRUE(QFile::exists(sidecar));
}

TEST_F(ProjectionDialogTest, GeographicCodeShowsItsNameFirstWithoutProjection)
{
    Open(0);
    QSignalSpy records(dialog.data(), &KVRSetProjectionDialog::SignalRecordUserOperation);
    dialog->SetEPSGCode("4326");
    EXPECT_TRUE(dialog->IsDefaultEPSGShown());
    EXPECT_EQ(dialog->GetEPSGCode(), "4326");
    EXPECT_EQ(Items(dialog->GetCoordinateCombo()), QStringList({"WGS 84", "Beijing 1954", "Xian 1980", "CGCS2000"}));
    // A geographic system has no projection, so the second combo offers nothing but 无.
    EXPECT_EQ(Items(dialog->GetProjectionCombo()), QStringList{"无"});
    EXPECT_EQ(PrjName(sidecar), "WGS 84");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][0].toString(), "0217");

    // The system shown from a code stays selectable after choosing another one.
    Choose("Beijing 1954");
    // The chosen entry comes first and the standard systems keep their order, with WGS 84 staying
    // at the end although it is not one of them.
    EXPECT_EQ(Items(dialog->GetCoordinateCombo()),
              QStringList({"Beijing 1954", "Xian 1980", "CGCS2000", "WGS 84"}));
    Choose("WGS 84");
    EXPECT_EQ(PrjName(sidecar), "WGS 84");
    EXPECT_TRUE(prompts.Requests().isEmpty());

    // An unknown code leaves the sidecar as it was.
    dialog->SlotInputedEPSGCode("99999");
    EXPECT_EQ(prompts.Texts(), QStringList{"生成prj文件失败, 请确认EPSG代码：99999是否有误"});
    EXPECT_EQ(PrjName(sidecar), "WGS 84");
    dialog->SlotInputedEPSGCode("");
    // An empty code is ignored without a message, so the count stays at one.
    EXPECT_EQ(prompts.Requests().size(), 1);
}

TEST_F(ProjectionDialogTest, EveryWayOutButOkLeavesTheSidecarAsItWas)
{
    // This text is not valid WKT and ends in CRLF. It can come back unchanged only if the old
    // bytes were kept, not if the file were written anew from a parsed system.
    const QByteArray original = "PROJCS[\"the user's own\",x]\r\n";
    const struct
    {
        const char* name;
        bool existed;
        // The dialog is passed in because each case opens its own inside the loop.
        std::function<void(KVRSetProjectionDialog*)> leave;
    } cases[] = {
        {"cancel, none before", false, [](KVRSetProjectionDialog* d) { d->SlotCancelChanges(); }},
        {"close, none before", false, [](KVRSetProjectionDialog* d) { d->close(); }},
        {"cancel, one before", true, [](KVRSetProjectionDialog* d) { d->SlotCancelChanges(); }},
        {"escape, one before", true, [](KVRSetProjectionDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(sidecar);
        if (c.existed)
            ASSERT_TRUE(TestSupport::WriteFile(sidecar, original));
        Open(0);
        Choose("Xian 1980");
        // A second write follows the first. Leaving must bring back what was there before the
        // first one, so a copy taken at every write would wrongly restore the Xian 1980 default.
        dialog->SetEPSGCode("2383");
        ASSERT_EQ(PrjName(sidecar), "Xian 1980 / 3-degree Gauss-Kruger CM 114E");
        c.leave(dialog);
        if (c.existed)
            EXPECT_EQ(TestSupport::ReadFile(sidecar), original);
        else
            EXPECT_FALSE(QFile::exists(sidecar));
        delete dialog.data();
    }
    // Without any lookup OK adds nothing: there is no sidecar.
    QFile::remove(sidecar);
    Open(0);
    QSignalSpy added(dialog.data(), &KVRSetProjectionDialog::SignalAddLayerToScene);
    dialog->SlotSaveChanges();
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(ProjectionDialogTest, LoadedPrjReplacesTheSidecarUntilCancel)
{
    const QString chosen = appData.Path() + "/chosen.prj";
    // Just two parameters, in mixed case. They fill the first two rows of the table and the other
    // three stay blank.
    const QByteArray esri = "PROJCS[\"Local_Grid\",PARAMETER[\"False_Easting\",500000.0],"
                            "PARAMETER[\"False_Northing\",0.0]]";
    ASSERT_TRUE(TestSupport::WriteFile(chosen, esri));
    // Just the file prompt gets an answer; other prompts receive an invalid QVariant.
    prompts.SetReply([&](const KVR::KVRPromptRequest& request) {
        return request.kind == KVR::KVRPromptRequest::OpenFile ? QVariant(chosen) : QVariant();
    });
    Open(0);
    QSignalSpy records(dialog.data(), &KVRSetProjectionDialog::SignalRecordUserOperation);
    dialog->SlotLoadPrjFile();
    EXPECT_EQ(prompts.Requests().value(0).filter, "支持格式(*.prj)");
    // The chosen file is copied byte for byte, so a system the EPSG table does not know survives
    // unchanged.
    EXPECT_EQ(TestSupport::ReadFile(sidecar), esri);
    EXPECT_EQ(dialog->GetProjectionText(), QString(esri));
    EXPECT_EQ(Items(dialog->GetCoordinateCombo()).value(0), "Local_Grid");
    EXPECT_EQ(Column(dialog->GetParameterTable(), 1), QStringList({"500000.0", "0.0", "", "", ""}));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][0].toString(), "0216");
    dialog->SlotCancelChanges();
    EXPECT_FALSE(QFile::exists(sidecar));
    EXPECT_EQ(TestSupport::ReadFile(chosen), esri);
}

TEST_F(ProjectionDialogTest, ChooserModeHandsOnTheWktAndWritesNothing)
{
    Open(1);
    EXPECT_FALSE(dialog->IsRectifyOffered());
    QSignalSpy chosen(dialog.data(), &KVRSetProjectionDialog::SignalProjection);
    Choose("Beijing 1954");
    EXPECT_EQ(dialog->GetProjectionCombo()->currentText(), "3-degree Gauss-Kruger zone 25");
    // In this mode an unknown code clears the current choice and shows no message, whereas the
    // sidecar mode reports it and keeps the last system.
    dialog->SlotInputedEPSGCode("99999");
    EXPECT_EQ(Items(dialog->GetProjectionCombo()), QStringList{"无"});
    EXPECT_EQ(dialog->GetProjectionText(), "");
    dialog->SlotInputedEPSGCode("2383");
    dialog->SlotSaveChanges();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), KVREPSGParseTool::GetProjectionByEPSG("2383"));
    EXPECT_TRUE(prompts.Requests().isEmpty());
    // The drawing is still alone in its folder, so neither the choices nor OK wrote a sidecar.
    EXPECT_EQ(QDir(appData.Path() + "/a").entryList(QDir::Files), QStringList{"b.c.dxf"});
}

TEST(EPSGCodeDialog, TakesUpToFiveDigitsAndSubmitsOnEnter)
{
    QPointer<KVR::KVRInputEPSGCodeDialog> dialog = new KVR::KVRInputEPSGCodeDialog(nullptr);
    KVR::KVREnteredLineEdit* edit = dialog->GetCodeEdit();
    // Letters and the comma are dropped and the sixth digit onwards is refused: 1, 2, 3, 4 and 5
    // get through, while 6, 7 and 8 do not.
    QTest::keyClicks(edit, "12ab3,45678");
    EXPECT_EQ(edit->text(), "12345");
    QSignalSpy codes(dialog.data(), &KVR::KVRInputEPSGCodeDialog::SignalInputedEPSGCode);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0][0].toString(), "12345");
    delete dialog.data();

    // Fewer digits can still be submitted; the projection dialog decides.
    dialog = new KVR::KVRInputEPSGCodeDialog(nullptr);
    QSignalSpy shortCodes(dialog.data(), &KVR::KVRInputEPSGCodeDialog::SignalInputedEPSGCode);
    QTest::keyClicks(dialog->GetCodeEdit(), "12");
    dialog->SlotSaveChanges();
    ASSERT_EQ(shortCodes.size(), 1);
    EXPECT_EQ(shortCodes[0][0].toString(), "12");
    delete dialog.data();
}
