// Spreadsheet rows to KML markers, a line or a polygon: the rows taken, the styles written, the
// preview and the failures.
#include "scenetreefixture.h"

#include "dialog/kvrexceltokml.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

using namespace KVR;

namespace {

// Three parallel lists: entry i of each describes the i-th feature read, across all layers in
// order.
struct Read
{
    QStringList names;
    QList<OGRwkbGeometryType> types;
    QList<QList<QPointF>> vertices;
};

// Appends to out without clearing it, so each caller passes a fresh Read. False means GDAL could
// not open the path as vector data; an opened file without features still returns true.
bool ReadKml(const QString& path, Read& out)
{
    std::unique_ptr<GDALDataset> ds(
        GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return false;
    for (int l = 0; l < ds->GetLayerCount(); ++l)
        for (auto& feature : *ds->GetLayer(l)) {
            // GetFieldIndex gives -1 for a layer without the field. An empty name is then stored
            // so that the lists stay aligned.
            const int name = feature->GetFieldIndex("Name");
            out.names << (name >= 0 ? QString::fromUtf8(feature->GetFieldAsString(name)) : QString());
            const OGRGeometry* g = feature->GetGeometryRef();
            // wkbFlatten drops the Z flag, so a marker with a height still compares equal to
            // wkbPoint.
            out.types << (g ? wkbFlatten(g->getGeometryType()) : wkbUnknown);
            // Stays empty for geometry other than points and lines. A polygon can therefore be
            // checked by its type but not by its vertices.
            QList<QPointF> points;
            if (g && wkbFlatten(g->getGeometryType()) == wkbPoint)
                points << QPointF(g->toPoint()->getX(), g->toPoint()->getY());
            else if (g && wkbFlatten(g->getGeometryType()) == wkbLineString)
                for (const OGRPoint& p : *g->toLineString())
                    points << QPointF(p.getX(), p.getY());
            out.vertices << points;
        }
    return true;
}

// Runs the dialog without a user: buttons are clicked in code, and the reply handler answers the
// file choosers and questions from input, output and previewAnswer. A test sets those members
// before the click that needs them.
class ExcelToKmlTest : public SceneTreeTest::StartedTreeTest
{
protected:
    void SetUp() override
    {
        StartedTreeTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it is checked
        // here before the engine is used.
        if (HasFatalFailure())
            return;
        GDALAllRegister();
        reply = [this](const KVRPromptRequest& request) -> QVariant {
            if (request.kind == KVRPromptRequest::OpenFile)
                return input;
            // An empty output path stands for a cancelled save dialog, which is answered with an
            // invalid QVariant.
            if (request.kind == KVRPromptRequest::SaveFile)
                return output.isEmpty() ? QVariant() : QVariant(output);
            // Only requests that offer buttons count as the preview question. A plain message gets
            // the same answer but leaves the counter alone.
            if (!request.buttons.isEmpty())
                ++previewQuestions;
            return previewAnswer;
        };
        dialog = new KVRExcelToKML(nullptr);
        dialog->SetEngine(&engine);
        QObject::connect(dialog.data(), &KVRExcelToKML::SignalRecordUserOperation,
                         [this](QString code, QString, QString target) { recorded << code + " " + target; });
    }
    void TearDown() override
    {
        // The dialog was handed the engine's address, so it is deleted before the base fixture is
        // torn down.
        delete dialog.data();
        StartedTreeTest::TearDown();
    }

    // A title row, then the rows; columns: name, longitude, latitude, height, note.
    void Open(const QByteArray& rows)
    {
        // Every call rewrites the same file and opens it in the same dialog, so a test can call
        // Open again to replace its rows.
        input = Path("sheet.csv");
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name,lon,lat,height,note\n" + rows);
        // Closing flushes the rows to disk before the click makes the dialog read them.
        file.close();
        dialog->GetOpenButton()->click();
        // A failed ASSERT only leaves this helper, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(dialog->GetPointButton()->isEnabled());
        // Indexes count from zero: start row 1 is the second row, past the titles, and columns 1
        // and 2 are lon and lat.
        dialog->GetStartRowCombo()->setCurrentIndex(1);
        dialog->GetLongitudeCombo()->setCurrentIndex(1);
        dialog->GetLatitudeCombo()->setCurrentIndex(2);
    }

    // Keeps message texts only, so file choosers opened by the same click do not disturb a
    // comparison. Tests clear prompts first to see one click's messages.
    QStringList Messages() const
    {
        QStringList texts;
        for (const KVRPromptRequest& r : prompts)
            if (r.kind == KVRPromptRequest::Message)
                texts << r.text;
        return texts;
    }

    QPointer<KVRExcelToKML> dialog;
    QString input;
    QString output;
    QVariant previewAnswer = 1;
    int previewQuestions = 0;
    QStringList recorded;
};

} // namespace

TEST_F(ExcelToKmlTest, OneMarkerPerUsableRowWithItsBox)
{
    // B is dropped because 181 exceeds the longitude range and D because its longitude is empty. C
    // stays, and E's missing height does not cost it its marker.
    ASSERT_NO_FATAL_FAILURE(Open("A,116,39,10,first\n"
                                 "B,181,40,0,off the globe\n"
                                 "C,abc,40,0,not a number\n"
                                 "D,,40,0,no longitude\n"
                                 "E,117,41,,no height\n"));
    // The trailing "无" entries are chosen after a read.
    EXPECT_EQ(dialog->GetHeightCombo()->currentText(), QString::fromUtf8("无"));
    EXPECT_EQ(dialog->GetStartRowCombo()->itemText(0), QString::fromUtf8("第1行"));
    EXPECT_EQ(dialog->GetLongitudeCombo()->itemText(4), QString::fromUtf8("第5列"));
    dialog->GetNameCombo()->setCurrentIndex(0);
    output = Path("points.kml");
    dialog->GetPointButton()->click();

    Read read;
    ASSERT_TRUE(ReadKml(output, read));
    EXPECT_EQ(read.names, (QStringList{"A", "C", "E"}));
    ASSERT_EQ(read.vertices.size(), 3);
    // Text that is not a number is read as 0, so row C lands at longitude 0 and keeps its latitude
    // of 40.
    EXPECT_EQ(read.vertices[1][0], QPointF(0.0, 40.0));
    EXPECT_EQ(previewQuestions, 1);
    EXPECT_EQ(recorded, QStringList{QString::fromUtf8("0092 生成点")});
    // Both colours stay white and opaque without a pick.
    QFile kml(output);
    ASSERT_TRUE(kml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(kml.readAll());
    // The lookahead matches any label colour other than ffffffff, so a single differing marker
    // fails the check.
    EXPECT_FALSE(text.contains(QRegularExpression("<LabelStyle>\\s*<color>(?!ffffffff)")));
}

TEST_F(ExcelToKmlTest, PickedColoursCarryTheirOpacity)
{
    ASSERT_NO_FATAL_FAILURE(Open("A,116,39,0,x\n"));
    dialog->GetTextOpacitySpin()->setValue(50);
    // The colour combo lists its entries in the order of QColor::colorNames(), so a position there
    // serves as the combo index.
    const int red = QColor::colorNames().indexOf("red");
    dialog->GetTextColorCombo()->setCurrentIndex(red);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the pick is
    // completed by hand.
    emit dialog->GetTextColorCombo()->activated(red);
    // 50 percent of 255 is 127.5, cut to 127 or 0x7f in the top byte; red sits in the lowest byte.
    // That matches KML's aabbggrr order, so the same digits appear in the file.
    EXPECT_EQ(dialog->GetTextColor().GetAsRGBA(), 0x7f0000ffu);
    EXPECT_EQ(dialog->GetIconColor().GetAsRGBA(), 0xffffffffu);
    output = Path("red.kml");
    dialog->GetPointButton()->click();
    QFile kml(output);
    ASSERT_TRUE(kml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(kml.readAll());
    EXPECT_TRUE(text.contains(QRegularExpression("<LabelStyle>\\s*<color>7f0000ff</color>"))) << text.toStdString();
}

TEST_F(ExcelToKmlTest, LineAndPolygonAreNamedAfterTheFile)
{
    ASSERT_NO_FATAL_FAILURE(Open("A,116,39,0,x\nB,117,40,0,y\nC,116.5,41,0,z\n"));
    output = Path("route.kml");
    dialog->GetLineButton()->click();
    Read line;
    ASSERT_TRUE(ReadKml(output, line));
    EXPECT_EQ(line.names, QStringList{"route"});
    // The three rows become three vertices of one feature, not three features.
    ASSERT_EQ(line.vertices.size(), 1);
    EXPECT_EQ(line.vertices[0].size(), 3);
    EXPECT_EQ(dialog->GetPointCount(), 3);

    output = Path("area.kml");
    dialog->GetPolygonButton()->click();
    Read area;
    ASSERT_TRUE(ReadKml(output, area));
    EXPECT_EQ(area.names, QStringList{"area"});
    ASSERT_EQ(area.types.size(), 1);
    EXPECT_EQ(area.types[0], wkbPolygon);
    EXPECT_EQ(recorded, (QStringList{QString::fromUtf8("0092 生成线"), QString::fromUtf8("0092 生成面")}));

    // One usable row: a line of one vertex.
    ASSERT_NO_FATAL_FAILURE(Open("A,116,39,0,x\nB,,40,0,y\n"));
    output = Path("single.kml");
    dialog->GetLineButton()->click();
    EXPECT_EQ(dialog->GetPointCount(), 1);
    EXPECT_TRUE(QFile::exists(output));
}

TEST_F(ExcelToKmlTest, FailuresAndCancelsAreTold)
{
    ASSERT_NO_FATAL_FAILURE(Open("A,116,39,0,x\n"));
    QSignalSpy added(dialog.data(), SIGNAL(SignalAddDataToLayer(QStringList)));

    // Nothing chosen yet.
    dialog->GetLongitudeCombo()->setCurrentIndex(-1);
    prompts.clear();
    dialog->GetPointButton()->click();
    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8("请选择经纬度所在行和列")});
    // Puts the column back so that the next failure comes from the path alone.
    dialog->GetLongitudeCombo()->setCurrentIndex(1);

    // Tests run as root: a path below a regular file is what cannot be written.
    QFile blocker(Path("f.txt"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    output = Path("f.txt") + "/out.kml";
    prompts.clear();
    dialog->GetPointButton()->click();
    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8("KML文件保存失败，请检查输出路径！")});
    // The preview is offered only after a successful save, so neither the question nor the layer
    // signal may follow this failure.
    EXPECT_EQ(previewQuestions, 0);
    EXPECT_EQ(added.size(), 0);

    // A cancelled save dialog writes and records nothing.
    recorded.clear();
    output.clear();
    dialog->GetLineButton()->click();
    EXPECT_TRUE(recorded.isEmpty());

    // An unreadable file keeps what was read before.
    input = Path("broken.xlsx");
    QFile broken(input);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Begins with the zip signature an xlsx file has, but what follows is no zip archive.
    broken.write("PK\x03\x04 not a workbook");
    broken.close();
    prompts.clear();
    dialog->GetOpenButton()->click();
    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8("打开Excel失败，请确认是否正确安装Microsoft Office！")});
    // Still the title row and row A from the earlier read.
    EXPECT_EQ(dialog->GetTable()->rowCount(), 2);
}

TEST_F(ExcelToKmlTest, PreviewLoadsTheResultIntoTheTree)
{
    ASSERT_NO_FATAL_FAILURE(Open("A,116,39,0,x\n"));
    QObject::connect(dialog.data(), &KVRExcelToKML::SignalAddDataToLayer, tree.get(),
                     &KVRSceneDataTreeWidget::SlotAddDataToLayer);
    const int before = tree->GetLayerRootItem()->childCount();
    // Answer 0 accepts the preview, which sends the saved path to the tree; the fixture's default
    // of 1 declines it.
    previewAnswer = 0;
    output = Path("loaded.kml");
    dialog->GetPointButton()->click();
    EXPECT_EQ(tree->GetLayerRootItem()->childCount(), before + 1);
}
