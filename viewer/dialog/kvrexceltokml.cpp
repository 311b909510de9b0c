/*
 * Turns the rows of a spreadsheet into a KML file that holds either one marker per point read or a
 * single line or polygon through all of them. Opening a workbook fills the table, rebuilds the
 * column choices from its size and enables the three conversion buttons. Each conversion reads the
 * chosen columns through ReadSheetPoints, puts its features into a temporary layer, saves that
 * layer and removes it again. The user is then told of a failure or asked about a preview, and
 * agreeing only emits a signal for a listener to load the file. Marker colours and the icon path
 * are members that carry over from one conversion to the next.
 */
#include "dialog/kvrexceltokml.h"

#include <QColor>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "dialog/kvrmarkiconselectdialog.h"
#include "dialog/kvrprompt.h"
#include "ekdataset.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "eklayer.h"
#include "ektextstyle.h"
#include "engine/kvrengine.h"
#include "tool/kvrkmloutput.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrpointlist.h"
#include "tool/kvrsheetpoints.h"
#include "tool/kvrworkbooktable.h"

namespace KVR {

namespace {

// The extra last entry of the height, name and description combos. InitColumnComboBoxes adds it
// and ColumnOf compares against it, so both have to use this one constant.
const char* const kNone = "无";

// Text goes to the EKC classes as UTF-8, the reverse of the fromUtf8 call that builds the default
// icon path in the constructor. Chinese names and paths depend on both directions using the same
// encoding.
EKC::EKString ToEK(const QString& text)
{
    return EKC::EKString(text.toUtf8().constData());
}

// Captions come in as narrow literals, so they read correctly only while the compiler stores those
// literals as UTF-8.
QLabel* Caption(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

QSpinBox* NewSpin(int low, int high, int value, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    spin->setSingleStep(1);
    spin->setValue(value);
    return spin;
}

// The column a combo names; -1 for the trailing "无" or no choice.
int ColumnOf(const QComboBox* combo)
{
    // With 4 columns the entries 0 to 3 are columns and entry 4 is "无". Choosing the third column
    // gives 2, while "无" gives -1 instead of 4, which would lie past the last column.
    const int index = combo->currentIndex();
    return index < 0 || combo->currentText() == QString::fromUtf8(kNone) ? -1 : index;
}

// Red, green, blue and the alpha scaled by the opacity percentage, truncated.
EKC::EKColor3 ColourAt(const QComboBox* combo, const QSpinBox* opacity)
{
    // The combo entries have no text, so the index is the only link to a colour. It works because
    // FillColorComboBox walks this same list in the same order; sorting or filtering one side
    // alone would give wrong colours. An index outside the list falls back to white.
    const QStringList names = QColor::colorNames();
    const int index = combo->currentIndex();
    const QColor colour(index >= 0 && index < names.size() ? names[index] : QStringLiteral("white"));
    EKC::EKColor3 result;
    // Multiplying before dividing matters in integer arithmetic: 255 * 50 / 100 gives 127, whereas
    // 50 / 100 on its own would already be 0.
    result.SetValue4i(colour.red(), colour.green(), colour.blue(), colour.alpha() * opacity->value() / 100);
    return result;
}

} // namespace

KVRExcelToKML::KVRExcelToKML(QWidget* parent)
    : QDialog(parent)
    , m_strIconPath(QString::fromUtf8((EKC::EKFile::GetModulePath("Common") + "Resource/image/DefaultIcon.png").Cstr()))
{
    // Both colours stay opaque white until the user picks an entry, since filling a combo does not
    // emit activated.
    m_textColor.SetValue4i(255, 255, 255, 255);
    m_iconColor.SetValue4i(255, 255, 255, 255);
    // Has to come before the connects, which need the buttons and combos to exist. It ends by
    // showing the icon, so m_strIconPath is already set in the initializer list.
    CreateWidgets();
    connect(m_pOpenButton, &QPushButton::released, this, &KVRExcelToKML::SlotOpenExcel);
    connect(m_pPointButton, &QPushButton::released, this, &KVRExcelToKML::SlotMakePoint);
    connect(m_pLineButton, &QPushButton::released, this, &KVRExcelToKML::SlotMakeLine);
    connect(m_pPolygonButton, &QPushButton::released, this, &KVRExcelToKML::SlotMakePolygon);
    connect(m_pIconButton, &QPushButton::released, this, &KVRExcelToKML::SlotGetMarkerIcon);
    // activated is emitted for a choice made by the user, even of the entry already current, and
    // not for index changes made in code.
    connect(m_pTextColorCombo, QOverload<int>::of(&QComboBox::activated), this,
            &KVRExcelToKML::SlotGetMarkerFontColor);
    connect(m_pIconColorCombo, QOverload<int>::of(&QComboBox::activated), this,
            &KVRExcelToKML::SlotGetMarkerIconColor);
}

void KVRExcelToKML::CreateWidgets()
{
    m_pTable = new QTableWidget(this);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pOpenButton = new QPushButton(QStringLiteral("打开XLS"), this);
    m_pPointButton = new QPushButton(QStringLiteral("生成点"), this);
    m_pLineButton = new QPushButton(QStringLiteral("生成线"), this);
    m_pPolygonButton = new QPushButton(QStringLiteral("生成面"), this);
    auto* buttons = new QVBoxLayout();
    for (QPushButton* button : {m_pOpenButton, m_pPointButton, m_pLineButton, m_pPolygonButton}) {
        buttons->addWidget(button);
        // Conversions stay disabled until SlotOpenExcel has read a workbook, because before that
        // the column combos are empty.
        if (button != m_pOpenButton)
            button->setEnabled(false);
    }
    buttons->addStretch();
    auto* top = new QHBoxLayout();
    top->addWidget(m_pTable);
    top->addLayout(buttons);

    // Where the coordinates are.
    auto* coordinates = new QWidget();
    auto* coordinateGrid = new QGridLayout(coordinates);
    m_pStartRowCombo = new QComboBox(coordinates);
    m_pFormatCombo = new QComboBox(coordinates);
    m_pLonCombo = new QComboBox(coordinates);
    m_pLatCombo = new QComboBox(coordinates);
    m_pHeightCombo = new QComboBox(coordinates);
    m_pNameCombo = new QComboBox(coordinates);
    m_pDescCombo = new QComboBox(coordinates);
    // Pairs each caption with its combo so that the loop below can lay them out. The order of the
    // entries is the order of the grid rows.
    const struct
    {
        const char* caption;
        QComboBox* combo;
    } rows[] = {{"经纬度开始行：", m_pStartRowCombo}, {"经纬度显示格式：", m_pFormatCombo},
                {"经度所在列：", m_pLonCombo},         {"纬度所在列：", m_pLatCombo},
                {"高度所在列：", m_pHeightCombo},       {"标注名称所在列：", m_pNameCombo},
                {"描述内容所在列：", m_pDescCombo}};
    int row = 0;
    for (const auto& r : rows) {
        coordinateGrid->addWidget(Caption(r.caption, coordinates), row, 0);
        coordinateGrid->addWidget(r.combo, row++, 1);
    }
    auto* coordinateTabs = new QTabWidget(this);
    coordinateTabs->addTab(coordinates, QStringLiteral("经纬度"));

    // Icon and text of the markers.
    auto* single = new QWidget();
    auto* iconBox = new QGroupBox(QStringLiteral("图标"), single);
    auto* iconGrid = new QGridLayout(iconBox);
    m_pIconLabel = new QLabel(iconBox);
    m_pIconButton = new QPushButton(QStringLiteral("..."), iconBox);
    m_pIconColorCombo = new QComboBox(iconBox);
    FillColorComboBox(m_pIconColorCombo);
    m_pIconScaleSpin = NewSpin(0, 100, 1, iconBox);
    // The range starts at 1, so the opacity alone can't bring the alpha of an opaque colour down
    // to 0: 255 * 1 / 100 still gives 2.
    m_pIconOpacitySpin = NewSpin(1, 100, 100, iconBox);
    iconGrid->addWidget(Caption("样式：", iconBox), 0, 0);
    iconGrid->addWidget(m_pIconLabel, 0, 1);
    iconGrid->addWidget(m_pIconButton, 0, 2);
    iconGrid->addWidget(Caption("颜色：", iconBox), 0, 3);
    iconGrid->addWidget(m_pIconColorCombo, 0, 4);
    iconGrid->addWidget(Caption("比例：", iconBox), 1, 0);
    iconGrid->addWidget(m_pIconScaleSpin, 1, 1);
    iconGrid->addWidget(Caption("不透明度：", iconBox), 1, 3);
    iconGrid->addWidget(m_pIconOpacitySpin, 1, 4);

    auto* textBox = new QGroupBox(QStringLiteral("文字"), single);
    auto* textGrid = new QGridLayout(textBox);
    m_pFontSizeEdit = new QLineEdit(QStringLiteral("12"), textBox);
    m_pTextColorCombo = new QComboBox(textBox);
    FillColorComboBox(m_pTextColorCombo);
    m_pAlignCombo = new QComboBox(textBox);
    // SlotMakePoint passes the index of the chosen entry straight to SetAlign, so the order of
    // these entries is part of the meaning. Index 2, the initial choice, is "右上".
    m_pAlignCombo->addItems({QStringLiteral("左上"), QStringLiteral("中上"), QStringLiteral("右上"),
                             QStringLiteral("左中"), QStringLiteral("中间"), QStringLiteral("右中"),
                             QStringLiteral("左下"), QStringLiteral("中下"), QStringLiteral("右下")});
    m_pAlignCombo->setCurrentIndex(2);
    m_pTextOpacitySpin = NewSpin(1, 100, 100, textBox);
    m_pFontCombo = new QComboBox(textBox);
    // Here the text and not the index is used: the entry itself becomes the face name of the
    // marker text, so these strings must stay font names.
    m_pFontCombo->addItems({QStringLiteral("Arial Unicode MS"), QStringLiteral("黑体"), QStringLiteral("微软雅黑"),
                            QStringLiteral("宋体"), QStringLiteral("楷书"), QStringLiteral("仿宋"),
                            QStringLiteral("Arial"), QStringLiteral("Verdana"), QStringLiteral("Georgia"),
                            QStringLiteral("Times New Roman"), QStringLiteral("Trebuchet MS"),
                            QStringLiteral("Courier New"), QStringLiteral("Impact"), QStringLiteral("Comic Sans MS")});
    m_pFontCombo->setCurrentIndex(2);
    textGrid->addWidget(Caption("字体大小：", textBox), 0, 0);
    textGrid->addWidget(m_pFontSizeEdit, 0, 1);
    textGrid->addWidget(Caption("颜色：", textBox), 0, 2);
    textGrid->addWidget(m_pTextColorCombo, 0, 3);
    textGrid->addWidget(Caption("对齐方式：", textBox), 1, 0);
    textGrid->addWidget(m_pAlignCombo, 1, 1);
    textGrid->addWidget(Caption("不透明度：", textBox), 1, 2);
    textGrid->addWidget(m_pTextOpacitySpin, 1, 3);
    textGrid->addWidget(Caption("字体：", textBox), 2, 0);
    textGrid->addWidget(m_pFontCombo, 2, 1);
    auto* singleLayout = new QVBoxLayout(single);
    singleLayout->addWidget(iconBox);
    singleLayout->addWidget(textBox);

    auto* singleTabs = new QTabWidget();
    singleTabs->addTab(single, QStringLiteral("单一风格"));
    auto* pointTabs = new QTabWidget();
    pointTabs->addTab(singleTabs, QStringLiteral("点风格"));
    auto* styleGroup = new QGroupBox(QStringLiteral("设置对象的风格"), this);
    auto* styleLayout = new QVBoxLayout(styleGroup);
    styleLayout->addWidget(pointTabs);

    auto* bottom = new QHBoxLayout();
    bottom->addWidget(coordinateTabs, 1);
    bottom->addWidget(styleGroup, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);

    setFixedSize(800, 550);
    setWindowTitle(QStringLiteral("Excel转KML"));
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));
    // Needs m_pIconLabel, so it can only run once the style group has been built.
    ShowIcon();
}

// Adds one 70 by 20 swatch per Qt colour name, with empty text. ColourAt later maps the index back
// to a name.
void KVRExcelToKML::FillColorComboBox(QComboBox* pCombo)
{
    const QSize size(70, 20);
    for (const QString& name : QColor::colorNames()) {
        QPixmap swatch(size);
        swatch.fill(QColor(name));
        pCombo->addItem(QIcon(swatch), QString());
    }
    pCombo->setIconSize(size);
    pCombo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
}

// Stretches the picture to 32 by 32 whatever its proportions. If the file can't be loaded, the
// label is left without a picture.
void KVRExcelToKML::ShowIcon()
{
    m_pIconLabel->setPixmap(QPixmap(m_strIconPath).scaled(32, 32, Qt::IgnoreAspectRatio));
}

// Only fills the table. The column combos and the conversion buttons are brought up to date by
// SlotOpenExcel, so a direct caller doesn't get that part.
bool KVRExcelToKML::ReadExcelToTable(const QString& strPath)
{
    return ReadWorkbookToTable(m_excelEngine, strPath, m_pTable);
}

void KVRExcelToKML::SlotOpenExcel()
{
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开"), GetLastOpenFilePath(),
                                                    QStringLiteral("Excel Files(*.xls *.xlsx *.csv)"));
    if (path.isEmpty())
        return;
    // Stored before the read, so the next file dialog starts from this path even when the workbook
    // can't be opened.
    SetLastOpenFilePath(path);
    if (!ReadExcelToTable(path)) {
        KVRPrompt::Information(this, QStringLiteral("提示"),
                               QStringLiteral("打开Excel失败，请确认是否正确安装Microsoft Office！"));
        return;
    }
    // Reached only after a successful read; a failed one leaves the combos and buttons as they
    // were.
    InitColumnComboBoxes();
    for (QPushButton* button : {m_pPointButton, m_pLineButton, m_pPolygonButton})
        button->setEnabled(true);
}

void KVRExcelToKML::InitColumnComboBoxes()
{
    // Without clearing, a second workbook would append its rows and columns to those of the first.
    for (QComboBox* combo : {m_pStartRowCombo, m_pFormatCombo, m_pLonCombo, m_pLatCombo, m_pHeightCombo,
                             m_pNameCombo, m_pDescCombo})
        combo->clear();
    for (int row = 0; row < m_pTable->rowCount(); ++row)
        m_pStartRowCombo->addItem(QStringLiteral("第%1行").arg(row + 1));
    for (QComboBox* combo : {m_pLonCombo, m_pLatCombo, m_pHeightCombo, m_pNameCombo, m_pDescCombo})
        for (int column = 0; column < m_pTable->columnCount(); ++column)
            combo->addItem(QStringLiteral("第%1列").arg(column + 1));
    // Adding the first item to an empty combo selects it, so the choice is taken back here.
    // HasCoordinateChoice can then tell that the user hasn't chosen yet.
    for (QComboBox* combo : {m_pStartRowCombo, m_pLonCombo, m_pLatCombo})
        combo->setCurrentIndex(-1);
    // These columns are optional and start on "无", which is added last so that the index of every
    // real column stays equal to its table column.
    for (QComboBox* combo : {m_pHeightCombo, m_pNameCombo, m_pDescCombo}) {
        combo->addItem(QString::fromUtf8(kNone));
        combo->setCurrentIndex(combo->count() - 1);
    }
    m_pFormatCombo->addItem(QStringLiteral("小数格式"));
}

// Checks just the three mandatory choices; height, name and description may be absent. The
// const_cast is there because the prompt takes this dialog as a non-const parent.
bool KVRExcelToKML::HasCoordinateChoice() const
{
    if (m_pStartRowCombo->currentIndex() >= 0 && m_pLonCombo->currentIndex() >= 0 && m_pLatCombo->currentIndex() >= 0)
        return true;
    KVRPrompt::Information(const_cast<KVRExcelToKML*>(this), QStringLiteral("提示"),
                           QStringLiteral("请选择经纬度所在行和列"));
    return false;
}

QString KVRExcelToKML::AskOutputPath()
{
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("打开保存路径"), GetLastOpenFilePath(),
                                                    QStringLiteral("Files(*.kml)"));
    if (!path.isEmpty())
        SetLastOpenFilePath(path);
    return path;
}

// Unlike the line and polygon path, this one asks for the output before it reads the sheet, so
// cancelling leaves m_nPointCount unchanged.
void KVRExcelToKML::SlotMakePoint()
{
    if (!HasCoordinateChoice())
        return;
    QString path = AskOutputPath();
    if (path.isEmpty())
        return;
    path = QDir::toNativeSeparators(path);
    // Without an engine nothing is written and no prompt appears, but the operation signal at the
    // end is still emitted.
    if (m_pEngine) {
        KVRLayerTool tool(m_pEngine, this);
        EKC::EKLayer* layer = tool.CreateTempKmlLayer();
        bool saved = false;
        if (layer) {
            KVRSheetColumns columns;
            columns.startRow = m_pStartRowCombo->currentIndex();
            columns.longitude = m_pLonCombo->currentIndex();
            columns.latitude = m_pLatCombo->currentIndex();
            columns.height = ColumnOf(m_pHeightCombo);
            columns.name = ColumnOf(m_pNameCombo);
            columns.description = ColumnOf(m_pDescCombo);
            const QList<KVRSheetPoint> rows = ReadSheetPoints(*m_pTable, columns);
            m_nPointCount = rows.size();

            // One text style and one marker style are filled from the widgets once and then
            // applied to every marker in the loop.
            EKC::EKTextStyle text;
            // toInt gives 0 for text that isn't a whole number, so both "abc" and "12.5" end up as
            // size 0.
            text.SetFontSize(m_pFontSizeEdit->text().toInt());
            text.SetForeColor(m_textColor);
            text.SetAlign(m_pAlignCombo->currentIndex());
            text.SetFaceName(ToEK(m_pFontCombo->currentText()));
            EKC::EKMarkerStyle3D style;
            style.SetTextStyleCopy(&text);
            style.SetIconPath(ToEK(m_strIconPath));
            style.SetIconColor(m_iconColor);
            style.SetIconScale(m_pIconScaleSpin->text().toFloat());
            std::vector<EKC::EKPoint3d> positions;
            positions.reserve(rows.size());
            for (const KVRSheetPoint& row : rows) {
                EKC::EKGeoMarker marker;
                marker.SetPosition(row.position);
                marker.SetText(ToEK(row.name));
                marker.SetName(ToEK(row.name));
                marker.SetStyleCopy(&style);
                marker.SetAltitudeMode(0);
                // On the heap because the layer keeps the features it accepts, while the marker is
                // a local that ends with each pass.
                auto* feature = new EKC::EKFeature();
                feature->SetGeometryCopy(&marker);
                feature->SetDescription(ToEK(row.description));
                layer->AddFeature(feature);
                // Still floating means the layer did not take the feature, so it has to be deleted
                // here.
                if (feature->IsFloating())
                    delete feature;
                positions.push_back(row.position);
            }
            // The box is computed from the collected positions and set before saving; a layer
            // without a dataset skips this step.
            if (EKC::EKDataset* dataset = layer->GetDataset())
                dataset->SetLatLonBBox(PointsLonLatBox(positions, 0.0, 0.0));
            saved = SaveKmlOutput(tool, layer, !positions.empty(), path);
            // Runs whether or not the save worked, so the temporary layer doesn't stay behind. The
            // layer pointer must not be used after this.
            tool.RemoveLayer(layer);
        }
        // saved is still false when no layer could be created, so that case also ends in the
        // failure message.
        AskPreview(saved, path);
    }
    emit SignalRecordUserOperation(QStringLiteral("0092"), QString(), QStringLiteral("生成点"));
}

void KVRExcelToKML::SlotMakeLine()
{
    MakeLineOrPolygon(false);
}

void KVRExcelToKML::SlotMakePolygon()
{
    MakeLineOrPolygon(true);
}

// Joins all positions read into one geometry. The sheet is read before the path is asked for, so
// m_nPointCount is updated even if the user then cancels. Name and description columns are not
// set, as only positions are used.
void KVRExcelToKML::MakeLineOrPolygon(bool bPolygon)
{
    if (!HasCoordinateChoice())
        return;
    KVRSheetColumns columns;
    columns.startRow = m_pStartRowCombo->currentIndex();
    columns.longitude = m_pLonCombo->currentIndex();
    columns.latitude = m_pLatCombo->currentIndex();
    columns.height = ColumnOf(m_pHeightCombo);
    std::vector<EKC::EKPoint3d> points;
    for (const KVRSheetPoint& row : ReadSheetPoints(*m_pTable, columns))
        points.push_back(row.position);
    m_nPointCount = int(points.size());
    const QString path = AskOutputPath();
    if (path.isEmpty())
        return;
    // Polygon and polyline are handled through their common base from here on, so the flag matters
    // again only for the text of the operation signal.
    std::unique_ptr<EKC::EKGeoPartsGeometry> geometry;
    if (bPolygon)
        geometry.reset(new EKC::EKGeoPolygon3D());
    else
        geometry.reset(new EKC::EKGeoPolyline3D());
    geometry->AddPoints(points.data(), m_nPointCount, 0);
    // baseName stops at the first dot, so "route.v2.kml" names the geometry "route".
    geometry->SetName(ToEK(QFileInfo(path).baseName()));
    auto* feature = new EKC::EKFeature();
    feature->SetGeometryCopy(geometry.get());
    // Hands over the feature, which may already be deleted when the call returns.
    SaveFeatureToKml(feature, path);
    emit SignalRecordUserOperation(QStringLiteral("0092"), QString(),
                                   bPolygon ? QStringLiteral("生成面") : QStringLiteral("生成线"));
}

// Takes ownership of the feature on every path: it is deleted when there is no engine, no layer or
// the layer refuses it, and otherwise belongs to the layer. Without an engine it returns without a
// prompt.
void KVRExcelToKML::SaveFeatureToKml(EKC::EKFeature* pFeature, const QString& strPath)
{
    if (!m_pEngine) {
        delete pFeature;
        return;
    }
    KVRLayerTool tool(m_pEngine, this);
    EKC::EKLayer* layer = tool.CreateTempKmlLayer();
    bool saved = false;
    if (layer) {
        // The layer holds the feature from here on; one it refused is still ours.
        layer->AddFeature(pFeature);
        if (pFeature->IsFloating())
            delete pFeature;
        saved = SaveKmlOutput(tool, layer, true, strPath);
        tool.RemoveLayer(layer);
    } else {
        delete pFeature;
    }
    AskPreview(saved, strPath);
}

// A failed save ends here with a message, so the preview is offered only for a file that was
// written.
void KVRExcelToKML::AskPreview(bool bSaved, const QString& strPath)
{
    if (!bSaved) {
        KVRPrompt::Information(this, QStringLiteral("提示"), KmlSaveFailedText());
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("KML文件生成成功，是否预览生成结果？"),
                    QMessageBox::NoButton, this);
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    // Only the accept button emits the signal, with the one path in a list; any other outcome
    // leaves the written file in place and loads nothing.
    if (KVRPrompt::Exec(box) == ok)
        emit SignalAddDataToLayer(QStringList{strPath});
}

void KVRExcelToKML::SlotGetMarkerIcon()
{
    m_pIconSelectDialog = new KVRMarkIconSelectDialog(m_strIconPath, this);
    m_pIconSelectDialog->setWindowFlags(Qt::WindowFlags(0x8000007));
    m_pIconSelectDialog->exec();
    // Read whatever exec returned, so it is the selection dialog that decides which path remains
    // after a cancel.
    m_strIconPath = m_pIconSelectDialog->GetSelectedIconPath();
    ShowIcon();
}

// The opacity is read together with the colour at the moment of choosing, and the combined value
// is what SlotMakePoint gives to the text style.
void KVRExcelToKML::SlotGetMarkerFontColor()
{
    m_textColor = ColourAt(m_pTextColorCombo, m_pTextOpacitySpin);
}

void KVRExcelToKML::SlotGetMarkerIconColor()
{
    m_iconColor = ColourAt(m_pIconColorCombo, m_pIconOpacitySpin);
}

} // namespace KVR
