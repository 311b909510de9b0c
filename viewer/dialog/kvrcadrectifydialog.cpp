/*
 * Places a CAD drawing on the map from pairs of drawing coordinates and map positions. A pair is
 * typed and picked in the edit fields, then moved into the table, and from the fourth row on
 * preview and OK are enabled. Both run the same rectification over the table: preview shows the
 * result as a temporary layer, while OK saves it to a file and announces the path by signal. The
 * cross marker and the preview layer live in the scene, not in the dialog, so closing has to take
 * them out.
 */
#include "dialog/kvrcadrectifydialog.h"

#include "dialog/kvrprompt.h"
#include "ekdatamanager.h"
#include "ekfeature.h"
#include "ekfeaturedataset.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekiconpointstyle3d.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekrectify.h"
#include "engine/kvrengine.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrscreenpositiontool.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrtablewidget.h"
#include "widget/kvrtextedit.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace KVR {

namespace {

// Set when a pick starts and compared on each map click, so both places have to use the same
// action.
const EKC::EKEAction kPickAction = EKC::EKEA_SELECT;
// Decides in SlotTableChanged() when the buttons are enabled and is checked again in Rectify().
// The instructions and the prompt there spell out the number 4, so they have to change with it.
const int kMinControlPoints = 4;

// Read with fromUtf8(), so the literals have to be compiled as UTF-8. The adjacent strings form
// one text.
const char* const kInstructions =
    "1、请在CAD找到一个特征点或控制点的XY坐标，并输入在下面的控制点编辑框内的X/Y坐标区域；\n"
    "2、点击“获取经纬度”按钮；\n"
    "3、在地图点击该XY坐标点对应的实际位置；\n"
    "4、点击“添加控制点”按钮，该控制点对会添加到控制点列表中；\n"
    "5、重复步骤1~4，添加至少4个以上控制点；\n"
    "6、点击确定，则使用该控制点组，完成CAD的配准导入。\n"
    "\n"
    "注意：CAD多点配准有：偏移配准、矩形配准、线性配准、二次配准、立方配准等多种配准方式，"
    "此处提供的是线性配准。";

// Qt's filter syntax: two semicolons part the entries, and the pattern stands in brackets. Several
// entries share a label and differ in the pattern alone.
const char* const kSaveFilter =
    "KML数据(*.kml);;KMZ数据(*.kmz);;矢量数据(*.zgd);;矢量数据(*.shp);;矢量数据(*.dxf);;矢量数据(*.tab);;"
    "矢量数据(*.dgn);;矢量数据(*.gml)";

// Paths go to the engine in the local 8-bit encoding, both for opening the drawing and for saving
// the result.
EKC::EKString LocalPath(const QString& path)
{
    return EKC::EKString(path.toLocal8Bit().constData());
}

// Takes an optional minus, digits and an optional decimal part: -12 and 113.25 pass, while 1e5, +3
// and .5 don't. The range of the number isn't checked. The edit is the validator's parent and
// deletes it.
QLineEdit* NumberEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d+(\\.\\d+)?$")), edit));
    return edit;
}

KVRPushButton* RectifyButton(const QString& text, QWidget* parent)
{
    auto* button = new KVRPushButton(text, parent);
    // The buttons share one object name, so a style sheet can address them as a group, but a
    // search by name can't tell them apart.
    button->setObjectName(QStringLiteral("CADRectifyButton"));
    return button;
}

KVRLabel* RightLabel(const QString& text, QWidget* parent)
{
    auto* label = new KVRLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

KVRCADRectifyDialog::KVRCADRectifyDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pLayerTool(new KVRLayerTool(pEngine, this))
    , m_pCADXEdit(NumberEdit(this))
    , m_pCADYEdit(NumberEdit(this))
    , m_pLonEdit(NumberEdit(this))
    , m_pLatEdit(NumberEdit(this))
    , m_pPickButton(RectifyButton(QStringLiteral("获取经纬度"), this))
    , m_pAddButton(RectifyButton(QStringLiteral("添加控制点"), this))
    , m_pPointTable(new KVRTableWidget(this))
    , m_pCancelButton(RectifyButton(QStringLiteral("取消"), this))
    , m_pPreviewButton(RectifyButton(QStringLiteral("预览"), this))
    , m_pOkButton(RectifyButton(QStringLiteral("确定"), this))
{
    SetTitle(QStringLiteral("  多点配准"));
    setFixedSize(600, 550);
    // The map has to stay clickable while the dialog is open, since a control point is picked
    // there.
    setModal(false);

    auto* instructions = new KVRTextEdit(this);
    instructions->setPlainText(QString::fromUtf8(kInstructions));
    instructions->setReadOnly(true);
    instructions->setFixedHeight(165);

    auto* editGrid = new QGridLayout;
    editGrid->addWidget(RightLabel(QStringLiteral("X坐标"), this), 0, 0);
    editGrid->addWidget(m_pCADXEdit, 0, 1);
    editGrid->addWidget(RightLabel(QStringLiteral("经度"), this), 0, 2);
    editGrid->addWidget(m_pLonEdit, 0, 3);
    editGrid->addWidget(m_pPickButton, 0, 4, Qt::AlignCenter);
    editGrid->addWidget(RightLabel(QStringLiteral("Y坐标"), this), 1, 0);
    editGrid->addWidget(m_pCADYEdit, 1, 1);
    editGrid->addWidget(RightLabel(QStringLiteral("纬度"), this), 1, 2);
    editGrid->addWidget(m_pLatEdit, 1, 3);
    editGrid->addWidget(m_pAddButton, 1, 4, Qt::AlignCenter);
    auto* editGroup = new QGroupBox(QStringLiteral("控制点编辑"), this);
    editGroup->setLayout(editGrid);

    m_pPointTable->setColumnCount(4);
    m_pPointTable->setHorizontalHeaderLabels(
        {QStringLiteral("CAD-X"), QStringLiteral("CAD-Y"), QStringLiteral("经度"), QStringLiteral("纬度")});
    // Four columns of 140 make 560 of the dialog's 600; the last one stretches over whatever width
    // is left.
    for (int column = 0; column < 4; ++column)
        m_pPointTable->setColumnWidth(column, 140);
    m_pPointTable->horizontalHeader()->setStretchLastSection(true);
    // Cells can't be edited in place; a wrong point is deleted from the context menu and added
    // again.
    m_pPointTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pPointTable->verticalHeader()->setVisible(false);
    m_pPointTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pPointTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pPointTable->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* tableLayout = new QVBoxLayout;
    tableLayout->addWidget(m_pPointTable);
    auto* tableGroup = new QGroupBox(QStringLiteral("控制点列表"), this);
    tableGroup->setLayout(tableLayout);

    // Both stay off until SlotTableChanged() counts enough rows.
    m_pPreviewButton->setEnabled(false);
    m_pOkButton->setEnabled(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (KVRPushButton* button : {m_pCancelButton, m_pPreviewButton, m_pOkButton}) {
        buttonRow->addWidget(button);
        buttonRow->addStretch();
    }

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(instructions);
    layout->addWidget(editGroup);
    layout->addWidget(tableGroup);
    layout->addLayout(buttonRow);
    AddContentLayout(layout);

    connect(m_pPickButton, &QPushButton::clicked, this, &KVRCADRectifyDialog::SlotButtonStateChanged);
    connect(m_pAddButton, &QPushButton::clicked, this, &KVRCADRectifyDialog::SlotAddRow);
    connect(m_pPointTable, &QWidget::customContextMenuRequested, this, &KVRCADRectifyDialog::SlotShowMenu);
    // Fires for each cell that SlotAddRow() fills. Removing a row doesn't fire it, so
    // SlotDeleteRow() emits it by hand.
    connect(m_pPointTable, &QTableWidget::cellChanged, this, &KVRCADRectifyDialog::SlotTableChanged);
    connect(m_pPreviewButton, &QPushButton::clicked, this, &KVRCADRectifyDialog::SlotPreview);
    connect(m_pOkButton, &QPushButton::clicked, this, &KVRCADRectifyDialog::SlotCADRectify);
    connect(m_pCancelButton, &QPushButton::clicked, this, &KVRCADRectifyDialog::SlotCloseDialog);
}

// Leaves the scene alone; the marker and the preview layer are taken out by BeforeClose().
KVRCADRectifyDialog::~KVRCADRectifyDialog() = default;

// The order is that of the table columns: SlotAddRow() uses the list position as the column, and
// Rectify() reads columns 0 and 1 as the drawing point and 2 and 3 as the map point.
QList<QLineEdit*> KVRCADRectifyDialog::GetEdits() const
{
    return {m_pCADXEdit, m_pCADYEdit, m_pLonEdit, m_pLatEdit};
}

// Starts a pick. The pick button comes back with the next accepted map click, the preview button
// with the next table change that leaves enough rows.
void KVRCADRectifyDialog::SlotButtonStateChanged()
{
    m_pPickButton->setEnabled(false);
    m_pPreviewButton->setEnabled(false);
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(kPickAction);
}

void KVRCADRectifyDialog::SlotGetScreenPoint(EKPoint2i pntScreen)
{
    m_screenPoint = pntScreen;
    m_screenPoints.append(pntScreen);
    // Clicks made while the window is in another action don't move the marker or fill the fields.
    // The action isn't reset after a pick, so a further click replaces the position.
    if (!m_pEngine || !m_pEngine->window || m_pEngine->window->GetAction() != kPickAction)
        return;
    EKC::EKPoint3d position;
    GetGeoPositionAtScreenPoint(position, pntScreen, m_pEngine);
    MoveMarker(position);
    // Fixed notation with ten decimals gives no exponent, so the text fits the validator's
    // pattern: 113.25 becomes 113.2500000000.
    m_pLonEdit->setText(QString::number(position.x, 'f', 10));
    m_pLatEdit->setText(QString::number(position.y, 'f', 10));
    m_pPickButton->setEnabled(true);
}

void KVRCADRectifyDialog::MoveMarker(const EKC::EKPoint3d& position)
{
    EKC::EKGlobe3DScene* scene = m_pEngine->scene;
    if (!scene)
        return;
    // The marker is made on the first pick and just moved afterwards. The caller has already
    // checked the engine, so the scene alone is tested here.
    if (!m_pMarker) {
        EKC::EKMarkerStyle3D style;
        style.SetIconPath(EKC::EKFile::GetModulePath("Common") + "Resource/image/CrossIcon.png");
        EKC::EKGeoMarker marker;
        marker.SetAltitudeMode(2);
        // Style, marker and geometry are locals of this block, hence the calls that take copies.
        marker.SetStyleCopy(&style);
        auto feature = std::make_unique<EKC::EKFeature>();
        feature->SetGeometryCopy(&marker);
        feature->SetName("Point");
        feature->SetVisible(true);
        // The feature stays owned here until the layer has accepted it. On failure it is deleted,
        // m_pMarker stays null and the next pick tries again.
        if (!scene->GetMemoryLayer()->AddFeature(feature.get()))
            return;
        m_pMarker = feature.release();
    }
    m_pMarker->GetGeometry()->SetPosition(position);
    scene->Refresh();
}

void KVRCADRectifyDialog::SlotAddRow()
{
    const QList<QLineEdit*> edits = GetEdits();
    // All four fields are checked before the row is inserted, so a missing value leaves the table
    // and the typed text unchanged.
    for (QLineEdit* edit : edits) {
        if (edit->text().isEmpty()) {
            KVRPrompt::Information(this, QStringLiteral("提示"),
                                   QStringLiteral("坐标不可为空！请完整输入坐标对后再添加控制点。"));
            return;
        }
    }
    const int row = m_pPointTable->rowCount();
    m_pPointTable->insertRow(row);
    for (int column = 0; column < edits.size(); ++column) {
        auto* item = new QTableWidgetItem(edits[column]->text());
        item->setTextAlignment(Qt::AlignCenter);
        // The table takes ownership of the item and emits cellChanged. For the fourth point the
        // row count is already 4 at its first cell, so the buttons are enabled from there on.
        m_pPointTable->setItem(row, column, item);
        edits[column]->clear();
    }
}

void KVRCADRectifyDialog::SlotShowMenu(const QPoint& point)
{
    // No menu on the empty part of the table, as there is no row to delete.
    if (!m_pPointTable->itemAt(point))
        return;
    QMenu menu(m_pPointTable);
    connect(menu.addAction(QStringLiteral("删除")), &QAction::triggered, this, &KVRCADRectifyDialog::SlotDeleteRow);
    // The requested point is relative to the viewport, not to the table with its header, so it is
    // mapped from there.
    menu.exec(m_pPointTable->viewport()->mapToGlobal(point));
}

void KVRCADRectifyDialog::SlotDeleteRow()
{
    const int row = m_pPointTable->currentRow();
    if (row < 0)
        return;
    m_pPointTable->removeRow(row);
    // removeRow() doesn't emit cellChanged, so without this the buttons would stay enabled. Going
    // from 4 rows to 3 turns both off.
    emit m_pPointTable->cellChanged(row, m_pPointTable->currentColumn());
}

void KVRCADRectifyDialog::SlotTableChanged()
{
    const bool enough = m_pPointTable->rowCount() >= kMinControlPoints;
    m_pPreviewButton->setEnabled(enough);
    m_pOkButton->setEnabled(enough);
}

// Returns null for too few points, a missing engine or scene, a drawing that can't be opened or a
// rectification without a result; callers have to test for it. Otherwise the caller owns the
// dataset, which is in no layer yet.
std::unique_ptr<EKC::EKFeatureDataset> KVRCADRectifyDialog::Rectify()
{
    const int rows = m_pPointTable->rowCount();
    if (rows < kMinControlPoints) {
        KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("请选择最少4个点进行配准"));
        return nullptr;
    }
    if (!m_pEngine || !m_pEngine->scene)
        return nullptr;
    EKC::EKArray<EKC::EKPoint2d> origin;
    EKC::EKArray<EKC::EKPoint2d> target;
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = m_pPointTable->item(row, column);
        return item ? item->text().toDouble() : 0.0;
    };
    for (int row = 0; row < rows; ++row) {
        // The two arrays are matched by index, so each row has to add exactly one point to both.
        origin.Add(EKC::EKPoint2d(cell(row, 0), cell(row, 1)));
        target.Add(EKC::EKPoint2d(cell(row, 2), cell(row, 3)));
    }
    EKC::EKRectify rectify;
    rectify.SetOriginGCP(origin);
    rectify.SetTargetGCP(target);

    EKC::EKDataManager* manager = m_pEngine->scene->GetDataManager();
    EKC::EKDataset* opened = manager->Open(LocalPath(m_strFilePath), EKC::EKString(), 0);
    // Null when the file didn't open or holds another sort of dataset. In the second case opened
    // is still set and has to be removed from the data source below.
    auto* drawing = dynamic_cast<EKC::EKFeatureDataset*>(opened);
    std::unique_ptr<EKC::EKFeatureDataset> rectified(drawing ? rectify.RectifyVector(drawing, 1) : nullptr);
    // The rectified dataset holds its own references to the moved features.
    if (opened)
        manager->GetDataSource()->RemoveDataset(opened);
    if (!drawing)
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("CAD文件打开失败！"));
    return rectified;
}

// Needs a dataset and a scene, which a non-null result of Rectify() guarantees.
EKC::EKLayer* KVRCADRectifyDialog::AddRectifiedLayer(std::unique_ptr<EKC::EKFeatureDataset> dataset)
{
    // Ownership ends here, before the data source gets the pointer; from then on a failure is
    // undone through RemoveDataset() and not by a delete.
    EKC::EKDataset* adopted = dataset.release();
    m_pEngine->scene->GetDataManager()->GetDataSource()->AddDataset(adopted);
    EKC::EKLayer* layer = m_pEngine->scene->GetLayers()->AddLayer(adopted);
    if (!layer)
        m_pEngine->scene->GetDataManager()->GetDataSource()->RemoveDataset(adopted);
    return layer;
}

// Clears the pointer as well, so a repeated call does nothing and the same layer isn't removed
// twice.
void KVRCADRectifyDialog::RemovePreview()
{
    if (!m_pPreviewLayer)
        return;
    m_pLayerTool->RemoveLayer(m_pPreviewLayer);
    m_pPreviewLayer = nullptr;
}

void KVRCADRectifyDialog::SlotPreview()
{
    std::unique_ptr<EKC::EKFeatureDataset> dataset = Rectify();
    // Runs even if the rectification gave nothing, so a preview of older points doesn't stay on
    // the map. At most one preview layer exists at a time.
    RemovePreview();
    if (dataset)
        m_pPreviewLayer = AddRectifiedLayer(std::move(dataset));
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->Refresh();
}

void KVRCADRectifyDialog::SlotCADRectify()
{
    // Runs before the question, so a drawing that fails is reported without asking to save. If the
    // user declines, the dataset is deleted on return.
    std::unique_ptr<EKC::EKFeatureDataset> dataset = Rectify();
    if (!dataset)
        return;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"),
                    QStringLiteral("CAD多点配准需要另存为KML文档才可以编辑预览，是否另存为？"), QMessageBox::NoButton,
                    this);
    QPushButton* save = box.addButton(QStringLiteral("另存"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    if (KVRPrompt::Exec(box) != save)
        return;
    SaveRectified(std::move(dataset));
}

void KVRCADRectifyDialog::SaveRectified(std::unique_ptr<EKC::EKFeatureDataset> dataset)
{
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("保存文件"), GetLastOpenFilePath(),
                                                    QString::fromUtf8(kSaveFilter));
    // An empty path means that the file dialog was cancelled. This dialog stays open with its
    // control points.
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    bool saved = false;
    // Saving goes through a layer, so the result joins the scene for a moment. It is hidden first
    // and removed again whether or not the save worked.
    if (EKC::EKLayer* layer = AddRectifiedLayer(std::move(dataset))) {
        layer->SetVisible(false);
        saved = layer->SaveAs(LocalPath(path));
        m_pLayerTool->RemoveLayer(layer);
    }
    const QFileInfo written(path);
    // The result of SaveAs() isn't taken alone: the file must also exist and hold at least one
    // byte. On failure the dialog stays open for another try.
    if (!saved || !written.isFile() || written.size() == 0) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("CAD配准结果保存失败，请检查保存路径！"));
        return;
    }
    emit SignalAddLayerToScene({path});
    close();
}

// accept() sends no close event, so the clean-up that close() would trigger is called by hand.
void KVRCADRectifyDialog::SlotCloseDialog()
{
    BeforeClose();
    accept();
}

// Can run more than once: with marker and preview pointers already null it just repeats the
// signal, the refresh and the action reset.
bool KVRCADRectifyDialog::BeforeClose()
{
    emit SignalSetGUIEnabled(true);
    if (m_pEngine && m_pEngine->scene) {
        // Removed by ID while the pointer is still valid; it is cleared below and not used again.
        if (m_pMarker)
            m_pEngine->scene->GetMemoryLayer()->RemoveFeatureByID(m_pMarker->GetID());
        RemovePreview();
        m_pEngine->scene->Refresh();
    }
    m_pMarker = nullptr;
    // Ends a pick in progress, so later map clicks no longer pass the action check in
    // SlotGetScreenPoint().
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(EKC::EKEA_NONE);
    return true;
}

} // namespace KVR
