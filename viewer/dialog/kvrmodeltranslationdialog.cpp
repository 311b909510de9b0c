/*
 * Shifts a model in the plane or in height by rewriting its file on disk and moving the loaded
 * feature by the same amount. SetModelList supplies the models and notes where they stand, and
 * SetRenderWidget connects the map clicks that pick points. Two picked points give the plane
 * offset, and a typed value with a raise or lower button gives the height offset. Changes reach
 * the file at once, after a backup made before a model's first change. Saving deletes the backups,
 * and cancelling writes them back and resets the positions.
 */
#include "dialog/kvrmodeltranslationdialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrscreenpositiontool.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrrenderwidget.h"

#include "ekfeature.h"
#include "ekfeaturepagelod.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekiconpointstyle3d.h"
#include "eklayer.h"
#include "ekmemorylayer.h"
#include "ekpagelodfeaturelayer.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace KVR {

namespace {

const int kPageLODLayerType = 5;

// A file that cannot be opened gives the same empty array as an empty file, so callers that must
// tell them apart need their own check.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text is more than display: the preview slot splits it at the comma and parses both halves
// back. A point at 116.5, 39.25 becomes "116.5000000000,39.2500000000"; the height is dropped.
QString CoordinateText(const EKC::EKPoint3d& point)
{
    return QString::number(point.x, 'f', 10) + QLatin1Char(',') + QString::number(point.y, 'f', 10);
}

} // namespace

KVRModelTranslationDialog::KVRModelTranslationDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pModelBox(new KVRComboBox(this))
    , m_pModelCoordinate(new KVREnteredLineEdit(this))
    , m_pTargetCoordinate(new KVREnteredLineEdit(this))
    , m_pSelectModel(new KVRPushButton(QStringLiteral("选择"), this))
    , m_pSelectTarget(new KVRPushButton(QStringLiteral("选择"), this))
    , m_pPreview(new KVRPushButton(QStringLiteral("预览"), this))
    , m_pAdjustment(new KVREnteredLineEdit(this))
    , m_pRaise(new KVRPushButton(QStringLiteral("升高(↑)"), this))
    , m_pLower(new KVRPushButton(QStringLiteral("降低(↓)"), this))
    , m_pOk(new KVRPushButton(QStringLiteral("确定"), this))
    , m_pCancel(new KVRPushButton(QStringLiteral("取消"), this))
{
    SetTitle(QStringLiteral("      倾斜模型平移"));
    // Must stay non-modal, because the points are picked by clicking in the render widget while
    // this dialog is open.
    setModal(false);

    auto* modelRow = new QHBoxLayout;
    modelRow->setSpacing(10);
    modelRow->addSpacing(10);
    modelRow->addWidget(new QLabel(QStringLiteral("当前模型:"), this));
    modelRow->addWidget(m_pModelBox, 1);

    // Both fields are filled by picks and not by typing, and the preview button waits until both
    // hold a point. The preview slot relies on this when it parses them without checks.
    m_pModelCoordinate->setEnabled(false);
    m_pTargetCoordinate->setEnabled(false);
    m_pPreview->setEnabled(false);
    auto* plane = new QGroupBox(QStringLiteral("平面调整"), this);
    auto* planeGrid = new QGridLayout(plane);
    planeGrid->setHorizontalSpacing(10);
    planeGrid->setVerticalSpacing(5);
    planeGrid->addWidget(new QLabel(QStringLiteral("模型坐标:"), plane), 0, 0);
    planeGrid->addWidget(m_pModelCoordinate, 0, 1);
    planeGrid->addWidget(m_pSelectModel, 0, 2);
    planeGrid->addWidget(new QLabel(QStringLiteral("对应坐标:"), plane), 1, 0);
    planeGrid->addWidget(m_pTargetCoordinate, 1, 1);
    planeGrid->addWidget(m_pSelectTarget, 1, 2);
    planeGrid->addWidget(m_pPreview, 2, 2);

    // Accepts unsigned numbers such as "12" or "2.5"; the direction comes from the button pressed.
    // The field may still be empty, which SlotModifyHeight reads as 0.
    m_pAdjustment->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)?$")), m_pAdjustment));
    m_pRaise->setShortcut(QKeySequence(Qt::Key_Up));
    m_pLower->setShortcut(QKeySequence(Qt::Key_Down));
    auto* height = new QGroupBox(QStringLiteral("高度调整"), this);
    auto* heightRow = new QHBoxLayout(height);
    heightRow->setSpacing(10);
    heightRow->addWidget(new QLabel(QStringLiteral("调整值:"), height));
    heightRow->addSpacing(10);
    heightRow->addWidget(m_pAdjustment);
    heightRow->addWidget(new QLabel(QStringLiteral("米"), height));
    heightRow->addWidget(m_pRaise);
    heightRow->addWidget(m_pLower);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addSpacing(50);
    buttons->addWidget(m_pCancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(modelRow);
    layout->addWidget(plane);
    layout->addWidget(height);
    layout->addLayout(buttons);
    AddContentLayout(layout);
    setFixedSize(450, 295);
    const QRect desktop = QApplication::desktop()->availableGeometry(this);
    // Needs the fixed size set above. An available area 1040 high starting at 0 gives (1040 - 295)
    // / 2 = 372. The this-> is required because the group box named height hides
    // QWidget::height().
    move(25, desktop.top() + (desktop.height() - this->height()) / 2);

    connect(m_pSelectModel, &QPushButton::clicked, this, &KVRModelTranslationDialog::SlotSelectCoordinate);
    connect(m_pSelectTarget, &QPushButton::clicked, this, &KVRModelTranslationDialog::SlotSelectCoordinate);
    connect(m_pPreview, &QPushButton::clicked, this, &KVRModelTranslationDialog::SlotPreviewModelTranslation);
    connect(m_pOk, &QPushButton::clicked, this, &KVRModelTranslationDialog::SlotSaveChange);
    connect(m_pCancel, &QPushButton::clicked, this, &KVRModelTranslationDialog::SlotCancelChange);
    connect(m_pRaise, &QPushButton::clicked, this, &KVRModelTranslationDialog::SlotModifyHeight);
    connect(m_pLower, &QPushButton::clicked, this, &KVRModelTranslationDialog::SlotModifyHeight);
}

KVRModelTranslationDialog::~KVRModelTranslationDialog()
{
    // Sent on destruction rather than on closing. Connections still work at this point, since
    // QObject drops them later in its own destructor.
    emit SignalSetGUIEnabled(true);
}

void KVRModelTranslationDialog::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    // Call once per widget: connect() adds to earlier connections and does not replace them. With
    // null, no clicks arrive and no point can be picked.
    if (m_pRenderWidget)
        connect(m_pRenderWidget, &KVRRenderWidget::SignalSelectObject, this,
                &KVRModelTranslationDialog::SlotSelectObject);
}

void KVRModelTranslationDialog::SetModelList(QList<KVRObliqueModelInfo> modelList)
{
    // Stored before the box is refilled, because on a later call the box is already connected and
    // signals while it fills, and the slot then indexes this list. One item is added per entry in
    // the same order, so box index and list index match.
    m_listModel = std::move(modelList);
    m_pModelBox->clear();
    for (KVRObliqueModelInfo& info : m_listModel) {
        // Remembers where the loaded feature stands before any change; SlotCancelChange puts
        // exactly this position back. Entries of another layer type keep the position the caller
        // gave.
        if (auto* pageLOD = dynamic_cast<EKC::EKPageLODFeatureLayer*>(info.pLayer))
            if (pageLOD->GetType() == kPageLODLayerType && pageLOD->GetFeaturePageLOD())
                info.pntPosition = pageLOD->GetFeaturePageLOD()->GetPosition();
        EKC::EKString name;
        KVRLayerTool::GetShowName(info.pLayer, name);
        m_pModelBox->addItem(QString::fromUtf8(name.Cstr()));
    }
    m_pModelBox->setCurrentIndex(m_listModel.isEmpty() ? -1 : 0);
    // Set by hand because on the first call the box is not connected yet. An empty list leaves
    // null here and index -1 in the box, and BackupCurrentModelFile refuses both.
    m_pCurrentLayer = m_listModel.isEmpty() ? nullptr : m_listModel.first().pLayer;
    connect(m_pModelBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KVRModelTranslationDialog::SlotCurrentIndexChanged, Qt::UniqueConnection);
}

void KVRModelTranslationDialog::SlotCurrentIndexChanged(int nIndex)
{
    // Clearing the box can report -1, which is ignored here.
    if (nIndex >= 0 && nIndex < m_listModel.size())
        m_pCurrentLayer = m_listModel[nIndex].pLayer;
}

void KVRModelTranslationDialog::SetWindowAction(int nAction)
{
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(static_cast<EKC::EKEAction>(nAction));
}

void KVRModelTranslationDialog::Tell(const QString& text)
{
    KVRPrompt::Information(this, QStringLiteral("提示"), text);
}

void KVRModelTranslationDialog::SlotSelectCoordinate()
{
    auto* button = qobject_cast<KVRPushButton*>(sender());
    // Without a signal sender the cast gives null, which matches neither button, so a direct call
    // does nothing.
    if ((button != m_pSelectModel && button != m_pSelectTarget) || !m_pEngine || !m_pEngine->window)
        return;
    // While the window is already selecting, a press is ignored, so a new pick does not overlap
    // one that still waits for its click.
    if (int(m_pEngine->window->GetAction()) == EKC::EKEA_SELECT)
        return;
    // The disabled button doubles as the record of which point is being picked; SlotSelectObject
    // reads it to choose the field and the marker.
    button->setEnabled(false);
    SetWindowAction(EKC::EKEA_SELECT);
}

void KVRModelTranslationDialog::SlotSelectObject(EKC::EKPoint2i point2i)
{
    EKC::EKPoint3d position(0.0, 0.0, 0.0);
    GetGeoPositionAtScreenPoint(position, point2i, m_pEngine);
    // A marker is created on the first pick of its kind and moved on later ones, until
    // RemovePickMarkers resets the pointer.
    if (!m_pSelectModel->isEnabled() && !m_pSourceMarker)
        CreatePickMarker(m_pSourceMarker, 0);
    else if (!m_pSelectTarget->isEnabled() && !m_pTargetMarker)
        CreatePickMarker(m_pTargetMarker, 1);

    const auto place = [&](EKC::EKFeature* marker, KVREnteredLineEdit* field, KVRPushButton* button) {
        // The marker is null when there was no memory layer to hold it. The field is filled all
        // the same, so the move works without a visible marker.
        if (marker && marker->GetGeometry()) {
            marker->GetGeometry()->SetPosition(position.x, position.y, position.z);
            marker->SetNeedRebuildRenderer(true);
        }
        field->setText(CoordinateText(position));
        button->setEnabled(true);
        SetWindowAction(0);
    };
    // With both buttons enabled no pick is pending, and the click changes neither field nor
    // marker.
    if (!m_pSelectModel->isEnabled())
        place(m_pSourceMarker, m_pModelCoordinate, m_pSelectModel);
    else if (!m_pSelectTarget->isEnabled())
        place(m_pTargetMarker, m_pTargetCoordinate, m_pSelectTarget);
    if (!m_pModelCoordinate->text().isEmpty() && !m_pTargetCoordinate->text().isEmpty())
        m_pPreview->setEnabled(true);
}

void KVRModelTranslationDialog::CreatePickMarker(EKC::EKFeature*& pMarker, int nKind)
{
    EKC::EKMemoryLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    if (!layer)
        return;
    auto* marker = new EKC::EKGeoMarker();
    marker->SetAltitudeMode(2);
    marker->SetText(nKind == 0 ? EKC::EKString("起点") : EKC::EKString("终点"));
    EKC::EKMarkerStyle3D style;
    style.SetIconPath(EKC::EKFile::GetModulePath("Common") + "Resource/image/CrossIcon.png");
    marker->SetStyleCopy(&style);
    auto* feature = new EKC::EKFeature();
    feature->SetName(nKind == 0 ? "SourceFeature" : "DestFeature");
    feature->SetGeometryDirectly(marker);
    // A feature the layer did not accept still belongs to this method and is deleted. The caller's
    // pointer is set only after success, so it stays null and the next pick tries again.
    if (!layer->AddFeature(feature)) {
        delete feature;
        return;
    }
    pMarker = feature;
}

void KVRModelTranslationDialog::RemovePickMarkers()
{
    EKC::EKMemoryLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    // Loops over the addresses of the members so that the members themselves become null. That
    // makes repeated calls harmless, which matters because both this dialog's end slots and
    // BeforeClose call it.
    for (EKC::EKFeature** marker : {&m_pSourceMarker, &m_pTargetMarker}) {
        if (*marker && layer)
            layer->RemoveFeature(*marker);
        *marker = nullptr;
    }
}

// Null when the current layer is null, of another class or of another type. Callers then still
// change the file but have no loaded feature to shift.
EKC::EKFeaturePageLOD* KVRModelTranslationDialog::CurrentPageLOD() const
{
    auto* layer = dynamic_cast<EKC::EKPageLODFeatureLayer*>(m_pCurrentLayer);
    return layer && layer->GetType() == kPageLODLayerType ? layer->GetFeaturePageLOD() : nullptr;
}

bool KVRModelTranslationDialog::BackupCurrentModelFile()
{
    const int index = m_pModelBox->currentIndex();
    if (index < 0 || index >= m_listModel.size() || !m_pCurrentLayer)
        return false;
    KVRObliqueModelInfo& info = m_listModel[index];
    // One backup per model: later changes keep the first copy. After raising by 5 twice and one
    // plane move, cancelling therefore returns to the state before the first raise.
    if (!info.strBackupPath.isEmpty())
        return true;
    const QString path = QString::fromUtf8(m_pCurrentLayer->GetName().Cstr());
    // Without a copy 取消 could not undo the change, so there is no change.
    const QString backup = KVRFileTool::BackupFile(path, KVRFileTool::GetFileDir(path));
    if (backup.isEmpty()) {
        Tell(QStringLiteral("倾斜模型文件备份失败：%1").arg(path));
        return false;
    }
    info.strBackupPath = backup;
    return true;
}

// Call it only after BackupCurrentModelFile returned true, since that call checks the box index
// and the current layer used here without a test.
bool KVRModelTranslationDialog::ModifyCurrentModelFile(const KVRDiffInfo& diff)
{
    const QString path = QString::fromUtf8(m_pCurrentLayer->GetName().Cstr());
    const QByteArray before = FileBytes(path);
    KVRLayerTool::ModifyZFPFile(path, diff);
    // The rewrite leaves the file as it was on any failure and says so only in the log.
    const bool moves = diff.dx != 0.0 || diff.dy != 0.0 || diff.dz != 0.0;
    // Equal bytes count as failure only if a shift was asked for. Picking the same point twice
    // gives dx = dy = 0, and an unchanged file is then no error.
    if (moves && FileBytes(path) == before) {
        Tell(QStringLiteral("倾斜模型文件修改失败：%1").arg(path));
        return false;
    }
    // Marks the entry for SlotCancelChange, which skips entries without a modified layer.
    m_listModel[m_pModelBox->currentIndex()].pModifiedLayer = m_pCurrentLayer;
    return true;
}

void KVRModelTranslationDialog::SlotPreviewModelTranslation()
{
    if (!BackupCurrentModelFile())
        return;
    const QStringList model = m_pModelCoordinate->text().split(QLatin1Char(','));
    const QStringList target = m_pTargetCoordinate->text().split(QLatin1Char(','));
    // The offset is target minus model: from 116.5,39.25 to 116.75,39.5 it is dx = 0.25 and dy =
    // 0.25. The first part is x and the last is y.
    const double dx = target.first().toDouble() - model.first().toDouble();
    const double dy = target.last().toDouble() - model.last().toDouble();
    // The file is changed before the scene. If that fails, the shown position and both picked
    // points stay as they were, so the preview can be tried again.
    if (!ModifyCurrentModelFile(KVRDiffInfo(dx, dy, 0.0)))
        return;
    if (EKC::EKFeaturePageLOD* pageLOD = CurrentPageLOD()) {
        EKC::EKPoint3d position = pageLOD->GetPosition();
        position.x += dx;
        position.y += dy;
        pageLOD->SetPosition(position);
    }
    // The picked model point no longer fits once the model has moved, so the next move needs two
    // new picks.
    m_pModelCoordinate->clear();
    m_pTargetCoordinate->clear();
    m_pPreview->setEnabled(false);
    RemovePickMarkers();
    emit SignalRecordUserOperation(QStringLiteral("0121"), QString(), QStringLiteral("zfp"));
}

void KVRModelTranslationDialog::SlotModifyHeight()
{
    EKC::EKFeaturePageLOD* pageLOD = CurrentPageLOD();
    // Mode 0 follows the ground, so a height offset is refused before any file is touched. Without
    // a page LOD feature there is no mode to test and the change goes on.
    if (pageLOD && pageLOD->GetAltitudeMode() == 0) {
        Tell(QStringLiteral("当前高度模式为紧贴地表，不支持高度调整"));
        return;
    }
    double h = m_pAdjustment->text().toDouble();
    // Zero is tested first, so an empty or zero value does not even create a backup.
    if (h == 0.0 || !BackupCurrentModelFile())
        return;
    // With "2.5" typed, the lower button gives h = -2.5 and takes a feature at z = 10 to 7.5; the
    // raise button gives 12.5.
    const bool lower = sender() == m_pLower;
    if (lower)
        h = -h;
    if (!ModifyCurrentModelFile(KVRDiffInfo(0.0, 0.0, h)))
        return;
    if (pageLOD) {
        EKC::EKPoint3d position = pageLOD->GetPosition();
        position.z += h;
        pageLOD->SetPosition(position);
    }
    emit SignalRecordUserOperation(lower ? QStringLiteral("0123") : QStringLiteral("0122"), QString(),
                                   QStringLiteral("zfp"));
}

void KVRModelTranslationDialog::SlotSaveChange()
{
    // The model files already hold the changes, so keeping them means just deleting the copies.
    for (const KVRObliqueModelInfo& info : m_listModel)
        if (!info.strBackupPath.isEmpty())
            QFile::remove(info.strBackupPath);
    RemovePickMarkers();
    close();
}

void KVRModelTranslationDialog::SlotCancelChange()
{
    for (KVRObliqueModelInfo& info : m_listModel) {
        if (!info.pModifiedLayer)
            continue;
        const QString path = QString::fromUtf8(info.pModifiedLayer->GetName().Cstr());
        // Written over the changed file in one step, so no moment leaves the model without one.
        QFile backup(info.strBackupPath);
        // Kept apart from the bytes because an unreadable backup also gives an empty array, which
        // would otherwise be written over the model file.
        const bool readable = backup.open(QIODevice::ReadOnly);
        const QByteArray bytes = readable ? backup.readAll() : QByteArray();
        backup.close();
        if (!readable || !EKC::EKFile::WriteReplacing(EKC::EKString(path.toUtf8().constData()), bytes.constData(),
                                                      size_t(bytes.size()))) {
            Tell(QStringLiteral("恢复倾斜模型文件失败：%1").arg(path));
            // One failed model does not stop the others from being restored, and its backup stays
            // on disk because the removal comes after a successful write.
            continue;
        }
        QFile::remove(info.strBackupPath);
        auto* layer = dynamic_cast<EKC::EKPageLODFeatureLayer*>(info.pModifiedLayer);
        // Sets the remembered position outright instead of subtracting the shifts, so any number
        // of moves is undone in one step.
        if (layer && layer->GetType() == kPageLODLayerType && layer->GetFeaturePageLOD())
            layer->GetFeaturePageLOD()->SetPosition(info.pntPosition);
    }
    RemovePickMarkers();
    close();
}

bool KVRModelTranslationDialog::BeforeClose()
{
    // Ends a pick that still waits for its click, so the window does not stay in select mode after
    // the dialog has gone.
    SetWindowAction(0);
    RemovePickMarkers();
    return true;
}

} // namespace KVR
