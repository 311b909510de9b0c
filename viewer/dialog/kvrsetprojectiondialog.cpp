/*
 * Lets the user choose a coordinate system and projection from combo boxes, a .prj file or an EPSG
 * code, and shows the resulting parameters. IsSidecarMode() splits the work: in that mode each
 * choice is written at once to a .prj beside the data file, otherwise it is kept as text in
 * m_strProjection until OK emits it. In sidecar mode SetFilePath() must come before the first
 * choice, as it records the earlier .prj that cancelling puts back. Successful choices end in
 * ShowProjectionInfo(), which refills the combos with their signals blocked so that it does not
 * call itself again through their slots.
 */
#include "dialog/kvrsetprojectiondialog.h"

#include "dialog/kvrinputepsgcodedialog.h"
#include "dialog/kvrprompt.h"
#include "ekdatamanager.h"
#include "ekfeaturedataset.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "engine/kvrengine.h"
#include "tool/kvrepsgparsetool.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrtablewidget.h"
#include "widget/kvrtextedit.h"

#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace KVR {

namespace {

const QString kNone = QStringLiteral("无");
const QString kXian1980 = QStringLiteral("Xian 1980");
const QString kBeijing1954 = QStringLiteral("Beijing 1954");
const QString kCGCS2000 = QStringLiteral("CGCS2000");
// Features above this make the control-point rectification too slow to be usable.
const qint64 kMaxRectifyFeatureID = 5000;

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The names of one projection family, its number running from first to last by step.
QStringList Family(const char* pattern, int first, int last, int step)
{
    // Both ends are included and the sign of the step gives the direction: 75, 135, 6 yields
    // eleven names for 75, 81 and so on up to 135, while 135, 75, -6 yields the same in reverse.
    // The step must not be zero.
    QStringList names;
    for (int n = first; step > 0 ? n <= last : n >= last; n += step)
        names << QString::fromLatin1(pattern).arg(n);
    return names;
}

QStringList Zones6(bool up = true) { return up ? Family("Gauss-Kruger zone %1", 13, 23, 1) : Family("Gauss-Kruger zone %1", 23, 13, -1); }
QStringList Meridians6(bool up = true) { return up ? Family("Gauss-Kruger CM %1E", 75, 135, 6) : Family("Gauss-Kruger CM %1E", 135, 75, -6); }
QStringList Zones3(bool up = true) { return up ? Family("3-degree Gauss-Kruger zone %1", 25, 45, 1) : Family("3-degree Gauss-Kruger zone %1", 45, 25, -1); }
QStringList Meridians3(bool up = true) { return up ? Family("3-degree Gauss-Kruger CM %1E", 75, 135, 3) : Family("3-degree Gauss-Kruger CM %1E", 135, 75, -3); }
QStringList NorthZones6() { return Family("Gauss-Kruger %1N", 13, 23, 1); }

KVRPushButton* SizedButton(const QString& text, int width, QWidget* parent)
{
    auto* button = new KVRPushButton(text, parent);
    button->setFixedSize(width, 23);
    return button;
}

} // namespace

// The order of each list matters. A combo selects its first entry when it is filled, so picking a
// system applies that entry at once: Gauss-Kruger zone 13 for Xian 1980, 3-degree Gauss-Kruger
// zone 25 for Beijing 1954 and 3-degree Gauss-Kruger CM 135E for CGCS2000.
KVRSetProjectionDialog::KVRSetProjectionDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_xian1980Projections(Zones6() + Meridians6() + Zones3() + Meridians3() + QStringList{kNone})
    , m_beijing1954Projections(Zones3() + Meridians3() + QStringList{kNone} + Zones6() + Meridians6() + NorthZones6())
    , m_cgcs2000Projections(Meridians3(false) + Zones3(false) + Meridians6(false) + Zones6(false))
    , m_pLoadPrjButton(SizedButton(QStringLiteral("导入PRJ文件"), 130, this))
    , m_pInputEPSGButton(SizedButton(QStringLiteral("输入EPSG"), 130, this))
    , m_pRectifyButton(SizedButton(QStringLiteral("多点配准"), 130, this))
    , m_pCoordinateCombo(new KVRComboBox(this))
    , m_pProjectionCombo(new KVRComboBox(this))
    , m_pParameterTable(new KVRTableWidget(this))
    , m_pOkButton(SizedButton(QStringLiteral("确定"), 75, this))
    , m_pCancelButton(SizedButton(QStringLiteral("取消"), 75, this))
{
    SetTitle(QStringLiteral("  坐标投影配置"));
    setFixedSize(360, 525);

    auto* note = new KVRTextEdit(
        QStringLiteral("说明:\n可以手工选择坐标系和投影，或通过使用现有的PRJ文件或EPSG编号来加载CAD。"), this);
    note->setReadOnly(true);
    note->setFixedHeight(63);
    m_pCoordinateCombo->addItems({kNone, kBeijing1954, kXian1980, kCGCS2000});
    m_pProjectionCombo->addItem(kNone);
    m_pParameterTable->setColumnCount(2);
    m_pParameterTable->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    m_pParameterTable->setColumnWidth(0, 140);
    m_pParameterTable->setFixedHeight(177);
    m_pParameterTable->setEnabled(false);
    m_pParameterTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pParameterTable->verticalHeader()->setVisible(false);
    m_pParameterTable->horizontalHeader()->setStretchLastSection(true);

    auto* actionRow = new QHBoxLayout;
    actionRow->addStretch();
    for (KVRPushButton* button : {m_pLoadPrjButton, m_pInputEPSGButton, m_pRectifyButton}) {
        actionRow->addWidget(button);
        actionRow->addStretch();
    }
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(note, row++, 0);
    grid->addWidget(new KVRLabel(QStringLiteral("坐标系："), this), row++, 0);
    grid->addWidget(m_pCoordinateCombo, row++, 0);
    grid->addWidget(new KVRLabel(QStringLiteral("投影分带："), this), row++, 0);
    grid->addWidget(m_pProjectionCombo, row++, 0);
    grid->addWidget(new KVRLabel(QStringLiteral("参数："), this), row++, 0);
    grid->addWidget(m_pParameterTable, row++, 0);
    grid->addLayout(actionRow, row++, 0);
    auto* group = new QGroupBox(QStringLiteral("投影信息"), this);
    group->setLayout(grid);

    m_pOkButton->setAutoDefault(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_pOkButton);
    buttonRow->addWidget(m_pCancelButton);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(8, 8, 8, 16);
    layout->setSpacing(10);
    layout->addWidget(group);
    layout->addLayout(buttonRow);
    AddContentLayout(layout);

    connect(m_pLoadPrjButton, &QPushButton::released, this, &KVRSetProjectionDialog::SlotLoadPrjFile);
    connect(m_pInputEPSGButton, &QPushButton::released, this, &KVRSetProjectionDialog::SlotShowInputEPSGCodeDialog);
    connect(m_pOkButton, &QPushButton::released, this, &KVRSetProjectionDialog::SlotSaveChanges);
    connect(m_pCancelButton, &QPushButton::released, this, &KVRSetProjectionDialog::SlotCancelChanges);
    connect(m_pRectifyButton, &QPushButton::released, this, &KVRSetProjectionDialog::SlotOpenCADRectifyDialog);
    // Connected after the combos got their first entries, so that filling them does not already
    // apply a selection.
    connect(m_pCoordinateCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KVRSetProjectionDialog::SlotCoordinateChanged);
    connect(m_pProjectionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KVRSetProjectionDialog::SlotProjectionChanges);
}

void KVRSetProjectionDialog::SetDialogMode(int nMode)
{
    m_nMode = nMode;
    m_pRectifyButton->setHidden(nMode == 1);
}

bool KVRSetProjectionDialog::IsRectifyOffered() const
{
    // isHidden() reports the explicit hiding done by SetDialogMode(), while isVisible() would also
    // be false as long as the dialog itself is not shown.
    return !m_pRectifyButton->isHidden();
}

void KVRSetProjectionDialog::SetFilePath(const QString& strPath)
{
    m_strFilePath = strPath;
    // A drawing a.dwg gets a.prj in the same folder. Its present state is captured before a choice
    // can write to it, because RestoreSidecar() needs to know whether it existed and what it held.
    // Another call starts a new snapshot and drops the old one.
    m_strPrjPath = KVRFileTool::GetPathWithoutSuffix(strPath) + QStringLiteral(".prj");
    QFile sidecar(m_strPrjPath);
    m_bSidecarExisted = sidecar.exists();
    m_sidecarBytes = m_bSidecarExisted && sidecar.open(QIODevice::ReadOnly) ? sidecar.readAll() : QByteArray();
    m_bSidecarWritten = false;
}

void KVRSetProjectionDialog::SetEPSGCode(const QString& strCode)
{
    // The order matters: the slot also serves codes entered by the user and clears the flag, so
    // the flag is set afterwards.
    SlotInputedEPSGCode(strCode);
    m_bDefaultEPSGShown = true;
}

// Returns null for a system without a built-in list, which callers treat as one with a single
// remembered projection. The pointer refers to a member of the dialog and must not be deleted.
const QStringList* KVRSetProjectionDialog::ProjectionsOf(const QString& strSystem) const
{
    if (SameName(strSystem, kXian1980))
        return &m_xian1980Projections;
    if (SameName(strSystem, kBeijing1954))
        return &m_beijing1954Projections;
    if (SameName(strSystem, kCGCS2000))
        return &m_cgcs2000Projections;
    return nullptr;
}

void KVRSetProjectionDialog::ShowProjectionInfo(const KVRProjectionInfo& info)
{
    // Clearing and filling the combos changes their current index. Unblocked, the first change
    // would run ApplyComboSelection() on half-filled boxes, which could write the .prj and call
    // back into this method.
    const QSignalBlocker coordinateBlocker(m_pCoordinateCombo);
    const QSignalBlocker projectionBlocker(m_pProjectionCombo);
    ShowCoordinateSystems(info.m_strCoordinateSystem);
    ShowProjections(info);
    ShowProjectionParameters(info);
}

void KVRSetProjectionDialog::ShowCoordinateSystems(const QString& strSystem)
{
    m_pCoordinateCombo->clear();
    m_pCoordinateCombo->addItem(strSystem);
    if (SameName(strSystem, kXian1980)) {
        m_pCoordinateCombo->addItems({kBeijing1954, kCGCS2000});
    } else if (SameName(strSystem, kBeijing1954)) {
        m_pCoordinateCombo->addItems({kXian1980, kCGCS2000});
    } else if (SameName(strSystem, kCGCS2000)) {
        m_pCoordinateCombo->addItems({kXian1980, kBeijing1954});
    } else {
        m_pCoordinateCombo->addItems({kBeijing1954, kXian1980, kCGCS2000});
        // Remembered beyond this call: after a file in a system named WGS 84, choosing Xian 1980
        // gives Xian 1980, Beijing 1954, CGCS2000 and WGS 84. A second unlisted system replaces
        // the first.
        m_strExtraCoordinateSystem = strSystem;
    }
    // A system once shown from a file or a code stays selectable.
    if (!m_strExtraCoordinateSystem.isEmpty() && !SameName(m_strExtraCoordinateSystem, strSystem))
        m_pCoordinateCombo->addItem(m_strExtraCoordinateSystem);
}

void KVRSetProjectionDialog::ShowProjections(const KVRProjectionInfo& info)
{
    m_pProjectionCombo->clear();
    const QStringList* projections = ProjectionsOf(info.m_strCoordinateSystem);
    if (!projections) {
        m_pProjectionCombo->addItem(info.m_strProjection);
        // SlotCoordinateChanged() offers this entry again when the user returns to a system
        // without a built-in list.
        m_strExtraProjection = info.m_strProjection;
        return;
    }
    m_pProjectionCombo->addItems(*projections);
    const int index = projections->indexOf(info.m_strProjection);
    if (index >= 0)
        m_pProjectionCombo->setCurrentIndex(index);
    else
        m_pProjectionCombo->insertItem(0, info.m_strProjection);
}

void KVRSetProjectionDialog::ShowProjectionParameters(const KVRProjectionInfo& info)
{
    static const char* const names[] = {"latitude_of_origin", "central_meridian", "scale_factor", "false_easting",
                                        "false_northing"};
    const QString values[] = {info.m_strLatitudeOfOrigin, info.m_strCentralMeridian, info.m_strScaleFactor,
                              info.m_strFalseEasting, info.m_strFalseNorthing};
    // Going through zero rows drops the old items, and the table takes ownership of the new ones.
    // The two arrays above run in parallel, so another parameter needs an entry in both and a
    // larger row count.
    m_pParameterTable->setRowCount(0);
    m_pParameterTable->setRowCount(5);
    for (int row = 0; row < 5; ++row) {
        const QString texts[] = {QString::fromLatin1(names[row]), values[row]};
        for (int column = 0; column < 2; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setTextAlignment(Qt::AlignCenter);
            m_pParameterTable->setItem(row, column, item);
        }
    }
}

void KVRSetProjectionDialog::SlotCoordinateChanged(int)
{
    {
        // The projection signal stays blocked only while the list is swapped, so a change of
        // system is applied once, by the call below, and not also for the steps of the refill.
        const QSignalBlocker blocker(m_pProjectionCombo);
        m_pProjectionCombo->clear();
        if (const QStringList* projections = ProjectionsOf(m_pCoordinateCombo->currentText()))
            m_pProjectionCombo->addItems(*projections);
        else
            m_pProjectionCombo->addItem(m_strExtraProjection);
    }
    ApplyComboSelection();
}

void KVRSetProjectionDialog::SlotProjectionChanges(int)
{
    ApplyComboSelection();
}

void KVRSetProjectionDialog::ApplyComboSelection()
{
    const QString system = m_pCoordinateCombo->currentText();
    QString projection = m_pProjectionCombo->currentText();
    // The entry 无 stands for no projection, so the system's name is looked up alone. Otherwise
    // both are joined, as in Xian 1980 / Gauss-Kruger zone 13.
    if (projection == kNone)
        projection.clear();
    const QString name = projection.isEmpty() ? system : system + QStringLiteral(" / ") + projection;

    bool found = false;
    KVRProjectionInfo info;
    if (IsSidecarMode()) {
        // Set before the attempt, since a failed one may already have touched the file; cancelling
        // then still puts the old state back.
        m_bSidecarWritten = true;
        found = KVREPSGParseTool::CreatePrjFileByName(name, m_strPrjPath)
            && KVREPSGParseTool::ParsePrjFile(m_strPrjPath, info);
    } else {
        const QString wkt = KVREPSGParseTool::UpdateProjection(name);
        found = !wkt.isEmpty();
        if (found) {
            m_strProjection = wkt;
            KVREPSGParseTool::ParseProjection(wkt, info);
        }
    }
    // On success the combos are rebuilt from the parsed names. On failure they keep the user's
    // pick, and the table keeps the earlier parameters.
    if (found)
        ShowProjectionInfo(info);
    else
        KVRPrompt::Information(this, QStringLiteral("注意"), QStringLiteral("请重新选择坐标系或者投影分带"));
}

void KVRSetProjectionDialog::SlotInputedEPSGCode(const QString& strEPSGCode)
{
    if (strEPSGCode.isEmpty())
        return;
    m_strEPSGCode = strEPSGCode;
    m_bDefaultEPSGShown = false;
    if (IsSidecarMode()) {
        m_bSidecarWritten = true;
        // A failure ends here, before the display, m_strProjection and the operation record are
        // touched.
        if (!KVREPSGParseTool::CreatePrjFileByEPSG(strEPSGCode, m_strPrjPath)) {
            KVRPrompt::Information(this, QStringLiteral("注意"),
                                   QStringLiteral("生成prj文件失败, 请确认EPSG代码：%1是否有误").arg(strEPSGCode));
            return;
        }
    }
    m_strProjection = KVREPSGParseTool::GetProjectionByEPSG(strEPSGCode);
    KVRProjectionInfo info;
    KVREPSGParseTool::ParseProjection(m_strProjection, info);
    ShowProjectionInfo(info);
    emit SignalRecordUserOperation(QStringLiteral("0217"), QString(), QString());
}

void KVRSetProjectionDialog::SlotLoadPrjFile()
{
    const QString chosen = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开"), GetLastOpenFilePath(),
                                                      QStringLiteral("支持格式(*.prj)"));
    if (chosen.isEmpty())
        return;
    SetLastOpenFilePath(chosen);
    if (IsSidecarMode()) {
        m_bSidecarWritten = true;
        // The chosen file is copied over the data file's own .prj and parsed from there; a failed
        // copy is only logged and the display stays as it was. In the other mode the file is read
        // where it lies, and m_strPrjPath follows it.
        if (!KVRFileTool::CopyFile(chosen, m_strPrjPath, true)) {
            qDebug() << QStringLiteral("拷贝并重命名prj文件失败：%1").arg(chosen);
            return;
        }
    } else {
        m_strPrjPath = chosen;
    }
    KVRProjectionInfo info;
    KVREPSGParseTool::ParsePrjFile(m_strPrjPath, info);
    ShowProjectionInfo(info);
    m_strProjection = KVREPSGParseTool::ReadPrjFile(chosen);
    emit SignalRecordUserOperation(QStringLiteral("0216"), QString(), QString());
}

void KVRSetProjectionDialog::SlotShowInputEPSGCodeDialog()
{
    auto* dialog = new KVRInputEPSGCodeDialog(this);
    connect(dialog, &KVRInputEPSGCodeDialog::SignalInputedEPSGCode, this,
            &KVRSetProjectionDialog::SlotInputedEPSGCode);
    dialog->show();
}

void KVRSetProjectionDialog::SlotSaveChanges()
{
    // Outside sidecar mode the projection text itself is handed over. In sidecar mode the choice
    // is already on disk, so only the data file's path is sent, and only if both files exist;
    // otherwise the dialog closes without a signal.
    if (!IsSidecarMode())
        emit SignalProjection(m_strProjection);
    else if (QFile::exists(m_strFilePath) && QFile::exists(m_strPrjPath))
        emit SignalAddLayerToScene({m_strFilePath});
    accept();
}

void KVRSetProjectionDialog::SlotCancelChanges()
{
    RestoreSidecar();
    accept();
}

bool KVRSetProjectionDialog::BeforeClose()
{
    RestoreSidecar();
    return true;
}

void KVRSetProjectionDialog::RestoreSidecar()
{
    if (!IsSidecarMode() || !m_bSidecarWritten)
        return;
    // Cleared first, so a further call, such as BeforeClose() after a cancel, does nothing.
    m_bSidecarWritten = false;
    // Without an earlier .prj the written one is deleted; otherwise the bytes read by
    // SetFilePath() go back.
    if (!m_bSidecarExisted) {
        QFile::remove(m_strPrjPath);
        return;
    }
    if (!EKC::EKFile::WriteReplacing(EKC::EKString(m_strPrjPath.toUtf8().constData()), m_sidecarBytes.constData(),
                                     size_t(m_sidecarBytes.size())))
        qWarning() << "cannot restore" << m_strPrjPath;
}

void KVRSetProjectionDialog::SlotOpenCADRectifyDialog()
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    EKC::EKDataManager* manager = m_pEngine->scene->GetDataManager();
    // Opened only to measure it: the features are loaded before the highest ID is asked for, and
    // the dataset is removed again before a message can appear.
    EKC::EKDataset* dataset = manager->Open(EKC::EKString(m_strFilePath.toLocal8Bit().constData()), EKC::EKString(), 0);
    auto* features = dynamic_cast<EKC::EKFeatureDataset*>(dataset);
    qint64 maxID = -1;
    if (features) {
        features->GetAllFeature();
        maxID = features->GetMaxFeatureID();
    }
    if (dataset)
        manager->GetDataSource()->RemoveDataset(dataset);
    // The dataset has been removed by now, so the pointer only serves to tell whether opening gave
    // a feature dataset; it must not be dereferenced.
    if (!features) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("CAD文件打开失败！"));
        return;
    }
    // The highest ID is taken as the measure of size: 5000 still passes, 5001 is refused.
    if (maxID > kMaxRectifyFeatureID) {
        KVRPrompt::Information(this, QStringLiteral("提示"),
                               QStringLiteral("CAD文件内要素数量大于5000，请减小要素数量再试！"));
        return;
    }
    emit SignalOpenCADRectifyDialog(m_strFilePath);
    close();
    emit SignalSetGUIEnabled(false);
}

} // namespace KVR
