// The oblique index dialog's widgets, the folder choice, the position choices and the links.
#include "dialog/kvrqingxiedatadialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodelnotice.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrobliquemetadata.h"
#include "tool/kvroptionsconfigtool.h"
#include "tool/kvrweblink.h"

#include "ekcamerastate.h"
#include "ekdatahubutility.h"
#include "ekgeomodel.h"
#include "ekglobe3dscene.h"
#include "ekprojmanager.h"
#include "ekspherecamera.h"

#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace KVR {

namespace {

// The inverse projection gives radians, while the position fields hold degrees.
constexpr double kRadiansToDegrees = 57.29577951308232;
// Serves both as the folder name that decides where metadata.xml is looked for and as the key of
// the help entry for kind 1.
const char kTerraFolderName[] = "terra_osgbs";
const char kContextCaptureKey[] = "vivov3a_osgbs";

// The default number format keeps six significant digits and would turn 116.3912345 into 116.391,
// far too coarse for a coordinate. This one gives 116.3912345000.
QString Fixed10(double value)
{
    return QString::number(value, 'f', 10);
}

// A line edit in the grid's row after its label.
QLineEdit* AddField(QGridLayout* grid, int row, const QString& label, const QString& text, const char* name,
                    bool enabled = true)
{
    // Created without a parent: once added to a grid that is installed on a group, the edit
    // belongs to that group and is freed with it. The returned pointer is for access only.
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QLatin1String(name));
    edit->setEnabled(enabled);
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// A group of two fields; the disabled ones are shown and not used.
QGroupBox* PairGroup(const QString& title, const QString& first, const QString& second, const QString& secondText,
                     bool enabled, QLineEdit** edits = nullptr)
{
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    // Disabled pairs get empty object names, so a search for maxHeight or minHeight finds just the
    // pair that is used.
    QLineEdit* a = AddField(grid, 0, first, QStringLiteral("-1"), enabled ? "maxHeight" : "", enabled);
    QLineEdit* b = AddField(grid, 1, second, secondText, enabled ? "minHeight" : "", enabled);
    // When given, the array needs room for two pointers, the maximum first and the minimum second.
    if (edits) {
        edits[0] = a;
        edits[1] = b;
    }
    return group;
}

// A group of X, Y and Z fields in one row, with the same start text.
QGroupBox* AxisGroup(const QString& title, const QString& text, const char* prefix, QLineEdit** edits)
{
    auto* group = new QGroupBox(title);
    auto* row = new QHBoxLayout(group);
    const char* axes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        // The array must have room for three pointers, filled in the order X, Y, Z. The object
        // name joins prefix and axis, so "rotation" gives rotationX, rotationY and rotationZ.
        edits[i] = new QLineEdit(text);
        edits[i]->setObjectName(QLatin1String(prefix) + QLatin1String(axes[i]));
        row->addWidget(new QLabel(QStringLiteral("%1:").arg(QLatin1String(axes[i]))));
        row->addWidget(edits[i]);
    }
    return group;
}

} // namespace

// Kind 1 is the DJI Terra form; any other value gives the ContextCapture form. The groups are
// built first and connected last, because the connections use the member pointers that the Create
// functions fill.
KVRQingXieDataDialog::KVRQingXieDataDialog(int nKind, KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
    , m_nKind(nKind)
{
    setWindowTitle(m_nKind == 1 ? QStringLiteral("生成大疆智图倾斜摄影数据索引文件")
                                : QStringLiteral("生成ContextCapture（原Vivov3A）倾斜摄影数据索引文件"));
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));

    auto* left = new QVBoxLayout();
    left->addWidget(CreateBasicGroup());
    left->addWidget(CreatePositionGroup());
    auto* columns = new QHBoxLayout();
    columns->addLayout(left, 3);
    columns->addWidget(CreateLayerGroups(), 1);

    auto* ok = new QPushButton(QStringLiteral("确定（O）"));
    auto* cancel = new QPushButton(QStringLiteral("取消（C）"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
    // could then press OK or Cancel.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(3);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addStretch(3);

    // The layouts must hang on the dialog before the loop below runs, as findChildren reaches only
    // layouts whose widgets already belong to it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // Every group fits the fixed 700 x 500 the Scene tab gives the dialog.
    for (QLayout* inner : findChildren<QLayout*>()) {
        inner->setSpacing(4);
        inner->setContentsMargins(6, 4, 6, 4);
    }

    connect(m_pSelectButton, &QPushButton::released, this, &KVRQingXieDataDialog::SlotGetSelectPath);
    // Connected only now on purpose of order: adding the first items to a combo box moves its
    // index from -1 to 0 and emits the change, which would run the slot on a half-built dialog and
    // could show the notice about missing coordinates.
    connect(m_pPositionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KVRQingXieDataDialog::SlotsLayerLocationChanged);
    connect(m_pOpacitySlider, &QSlider::valueChanged, this, &KVRQingXieDataDialog::SlotLayerOpacityChanged);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(ok, &QPushButton::clicked, this, &KVRQingXieDataDialog::SlotDoQingXieDataChange);
    connect(m_pOpenFolderButton, &QPushButton::clicked, this, &KVRQingXieDataDialog::SlotOpenFileFolder);
    connect(m_pDetailButton, &QPushButton::clicked, this, &KVRQingXieDataDialog::SlotOpenDetailWebpage);
}

KVRQingXieDataDialog::~KVRQingXieDataDialog() = default;

// The group is returned without a parent; the constructor's layout takes it over. The same holds
// for the other two Create functions.
QWidget* KVRQingXieDataDialog::CreateBasicGroup()
{
    auto* group = new QGroupBox(QStringLiteral("基本信息"));
    auto* grid = new QGridLayout(group);
    m_pSourceEdit = new QLineEdit();
    m_pSourceEdit->setObjectName(QStringLiteral("source"));
    m_pSelectButton = new QPushButton(QStringLiteral("选择文件夹"));
    m_pSelectButton->setAutoDefault(false);
    m_pSelectButton->setToolTip(QStringLiteral("范例：D:/Demo/Tile_002_001/Tile_002_001.osgb中选定到D:/Demo"));
    grid->addWidget(new QLabel(QStringLiteral("倾斜摄影数据所在文件夹：")), 0, 0);
    grid->addWidget(m_pSourceEdit, 0, 1);
    grid->addWidget(m_pSelectButton, 0, 2);

    auto* hint = new QLabel(m_nKind == 1
        ? QStringLiteral("一般选择大疆智图倾斜摄影项目数据<font color=#FAAD25> terra_osgbs </font>文件夹！")
        : QStringLiteral("一般选择ContextCapture倾斜摄影项目数据<font color=#FAAD25> Data </font>文件夹！"));
    hint->setStyleSheet(QStringLiteral(
        "QLabel{font-size:12px;;font-weight:normal;font-family:'Microsoft YaHei';border: 0px;color:#bcbcbc}"));
    m_pDetailButton = new QPushButton(QStringLiteral("了解详情"));
    m_pDetailButton->setFlat(true);
    m_pDetailButton->setStyleSheet(QStringLiteral("QPushButton{border: 0px;color:#43A8F6;}"));
    m_pDetailButton->setCursor(Qt::PointingHandCursor);
    grid->addWidget(hint, 1, 0, 1, 2);
    grid->addWidget(m_pDetailButton, 1, 2);

    m_pOutputNameEdit = AddField(grid, 2, QStringLiteral("输出文件名："), QStringLiteral("未命名标题1.zfp"), "outputName");
    m_pOpenFolderButton = new QPushButton(QStringLiteral("打开所在文件夹"));
    m_pOpenFolderButton->setObjectName(QStringLiteral("openFolder"));
    // Stays disabled until SlotGetSelectPath has a folder to open.
    m_pOpenFolderButton->setEnabled(false);
    grid->addWidget(m_pOpenFolderButton, 2, 2);
    // SRS and SRSOrigin are for display only: ReadModelMetadata fills them and the user cannot
    // edit them.
    m_pSRSEdit = AddField(grid, 3, QStringLiteral("SRS："), QString(), "srs", false);
    m_pSRSOriginEdit = AddField(grid, 4, QStringLiteral("SRSOrigin："), QString(), "srsOrigin", false);
    return group;
}

QWidget* KVRQingXieDataDialog::CreatePositionGroup()
{
    auto* group = new QGroupBox(QStringLiteral("位置信息"));
    auto* layout = new QVBoxLayout(group);

    auto* centre = new QGroupBox(QStringLiteral("中心点"));
    auto* grid = new QGridLayout(centre);
    m_pPositionCombo = new QComboBox();
    m_pPositionCombo->setObjectName(QStringLiteral("position"));
    // The order is a contract: 0 is the source data's position, 1 the scene centre, 2 a custom
    // one. SlotsLayerLocationChanged, ApplyModelMetadata and SetMetadataPosition use these
    // numbers, so a new entry belongs at the end.
    m_pPositionCombo->addItems({QStringLiteral("原数据"), QStringLiteral("场景中心点"), QStringLiteral("自定义")});
    grid->addWidget(new QLabel(QStringLiteral("投影位置：")), 0, 0);
    grid->addWidget(m_pPositionCombo, 0, 1);
    const QString zero = Fixed10(0.0);
    // Longitude and latitude start locked and the height open, which matches index 0, since no
    // change signal has set the fields yet.
    m_pLongitudeEdit = AddField(grid, 1, QStringLiteral("经度："), zero, "longitude", false);
    m_pHeightEdit = AddField(grid, 2, QStringLiteral("高度："), zero, "height");
    m_pLatitudeEdit = new QLineEdit(zero);
    m_pLatitudeEdit->setObjectName(QStringLiteral("latitude"));
    m_pLatitudeEdit->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("纬度：")), 1, 2);
    grid->addWidget(m_pLatitudeEdit, 1, 3);
    layout->addWidget(centre);

    // The start values are neutral: no rotation, and a scale of one on each axis.
    layout->addWidget(AxisGroup(QStringLiteral("旋转"), QStringLiteral("0.00"), "rotation", m_pRotationEdits));
    layout->addWidget(AxisGroup(QStringLiteral("缩放"), QStringLiteral("1.000000"), "scale", m_pScaleEdits));
    return group;
}

QWidget* KVRQingXieDataDialog::CreateLayerGroups()
{
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* opacity = new QGroupBox(QStringLiteral("图层不透明度"));
    auto* row = new QHBoxLayout(opacity);
    m_pOpacitySlider = new QSlider(Qt::Horizontal);
    m_pOpacitySlider->setObjectName(QStringLiteral("opacity"));
    m_pOpacitySlider->setRange(0, 100);
    // Has to match the slider's start value of 0, because valueChanged is not emitted until the
    // slider moves.
    m_pOpacityEdit = new QLineEdit(QStringLiteral("0"));
    m_pOpacityEdit->setObjectName(QStringLiteral("opacityPercent"));
    m_pOpacityEdit->setFixedWidth(40);
    row->addWidget(m_pOpacitySlider);
    row->addWidget(m_pOpacityEdit);
    row->addWidget(new QLabel(QStringLiteral("%")));
    layout->addWidget(opacity);

    // The distance and pixel pairs are disabled and no pointers to them are kept; only the height
    // pair below is stored in members.
    layout->addWidget(PairGroup(QStringLiteral("图层可见距离"), QStringLiteral("最大可见距离："),
                                QStringLiteral("最小可见距离："), QStringLiteral("-1"), false));
    QLineEdit* heights[2] = {};
    layout->addWidget(PairGroup(QStringLiteral("图层可见高度"), QStringLiteral("最大可见高度："),
                                QStringLiteral("最小可见高度："), QStringLiteral("-1"), true, heights));
    m_pMaxHeightEdit = heights[0];
    m_pMinHeightEdit = heights[1];
    layout->addWidget(PairGroup(QStringLiteral("图层可见像素"), QStringLiteral("最大可见像素："),
                                QStringLiteral("最小可见像素："), QStringLiteral("5"), false));
    return column;
}

QString KVRQingXieDataDialog::GetDataFolderName() const
{
    return m_nKind == 1 ? QString::fromLatin1(kTerraFolderName) : QStringLiteral("Data");
}

// Judged by the folder that was chosen, not by m_nKind, so a terra_osgbs folder picked in the
// ContextCapture form is still searched for metadata in the right place. The comparison is
// case-sensitive.
bool KVRQingXieDataDialog::IsTerraFolder() const
{
    return m_strSourceFolderName == QLatin1String(kTerraFolderName);
}

void KVRQingXieDataDialog::SlotGetSelectPath()
{
    const QString chosen = KVRPrompt::GetExistingDirectory(this, QStringLiteral("选择倾斜摄影数据文件夹"),
                                                           GetLastOpenFilePath(), QFileDialog::ShowDirsOnly);
    // cleanPath drops a trailing slash and doubled separators. Both the folder name and the cut at
    // the last slash below depend on that.
    m_strSourceFolder = chosen.isEmpty() ? QString() : QDir::cleanPath(chosen);
    if (m_strSourceFolder.isEmpty())
        return;
    SetLastOpenFilePath(m_strSourceFolder);
    m_pOpenFolderButton->setEnabled(true);
    m_pSourceEdit->setText(m_strSourceFolder);
    // Must be set before the metadata path is built, as IsTerraFolder() reads it.
    // D:/Demo/terra_osgbs leads to D:/Demo/terra_osgbs/metadata.xml, while D:/Demo/Data leads to
    // D:/Demo/metadata.xml.
    m_strSourceFolderName = QDir(m_strSourceFolder).dirName();
    // DJI Terra keeps metadata.xml inside its model folder, ContextCapture beside "Data".
    const QString metadata = IsTerraFolder()
        ? m_strSourceFolder + QStringLiteral("/metadata.xml")
        : m_strSourceFolder.left(m_strSourceFolder.lastIndexOf('/')) + QStringLiteral("/metadata.xml");
    ApplyModelMetadata(metadata);
}

// Fills the display fields and returns which kind of origin was found. A geographic origin goes
// straight into m_metadataPosition; a projected one goes out through point, because
// ApplyModelMetadata still has to convert it. With any other result point is left as it came.
int KVRQingXieDataDialog::ReadModelMetadata(const QString& path, EKC::EKPoint3d& point)
{
    KVRObliqueMetadata metadata;
    const int origin = metadata.Read(path);
    m_pSRSOriginEdit->setText(metadata.GetSRSOrigin());
    if (!metadata.GetSRS().isEmpty())
        m_pSRSEdit->setText(metadata.GetSRS());
    m_strEPSGCode = metadata.GetEPSGCode();
    if (origin == KVRObliqueMetadata::GeographicOrigin)
        m_metadataPosition = metadata.GetPoint();
    else if (origin == KVRObliqueMetadata::ProjectedOrigin)
        point = metadata.GetPoint();
    return origin;
}

void KVRQingXieDataDialog::ApplyModelMetadata(const QString& path)
{
    EKC::EKPoint3d point;
    const int origin = ReadModelMetadata(path, point);
    // A geographic origin is usable as it stands; a projected one counts only after the conversion
    // below succeeds.
    bool position = origin == KVRObliqueMetadata::GeographicOrigin;
    bool number = false;
    // number turns false for an empty code or one with other characters than digits, and the
    // conversion is then skipped. "4547" gives 4547.
    const uint code = m_strEPSGCode.toUInt(&number, 10);
    // The EPSG conversion takes an int, so a code above INT_MAX is refused here and not cast to a
    // wrong value.
    if (origin == KVRObliqueMetadata::ProjectedOrigin && number && code <= uint(INT_MAX)) {
        EKC::EKProjManager* projections = EKC::EKProjManager::Instance();
        m_nProjectId = projections->AddProject(EKC::EKDataHubUtility::ConvertEPSGToProj4(int(code)));
        // A code PROJ does not know gives no position rather than an infinite one.
        if (m_nProjectId != 0) {
            // The project has to be made current first, since Inverse() is given only the point
            // and no project id.
            projections->SetProject(m_nProjectId);
            const EKC::EKPoint2d lonLat = projections->Inverse(EKC::EKPoint2d(point.x, point.y));
            // For example, 2.0 and 0.5 radians become about 114.5916 and 28.6479 degrees. The
            // height is no angle and passes through unscaled.
            m_metadataPosition =
                EKC::EKPoint3d(lonLat.x * kRadiansToDegrees, lonLat.y * kRadiansToDegrees, point.z);
            // Points outside a projection's range can come back infinite or as NaN; they count as
            // no position, and the scene centre is used.
            position = std::isfinite(m_metadataPosition.x) && std::isfinite(m_metadataPosition.y);
        }
    }
    // Set before the combo box moves, because the index change runs SetMetadataPosition(), which
    // reads this flag.
    m_bHasMetadataPosition = position;
    if (position) {
        m_pPositionCombo->setCurrentIndex(0);
        // Needed besides setCurrentIndex, which emits nothing when the index is already 0, as it
        // is when the dialog opens. If the index did change, the same values are written twice
        // without harm. The other branch works the same way.
        SetMetadataPosition();
    } else {
        m_pPositionCombo->setCurrentIndex(1);
        SetSceneCenterPosition();
    }
}

void KVRQingXieDataDialog::SetSceneCenterPosition()
{
    // Without an engine, scene or camera the fields keep what they show.
    if (!m_pEngine || !m_pEngine->scene || !m_pEngine->scene->GetSphereCamera())
        return;
    EKC::EKCameraState state;
    m_pEngine->scene->GetSphereCamera()->GetCameraState(state);
    m_pLongitudeEdit->setText(Fixed10(state.m_dLongitude));
    m_pLatitudeEdit->setText(Fixed10(state.m_dLatitude));
    // The height is set to 0 and not taken from the camera, whose own height says nothing about
    // where the model should stand.
    m_pHeightEdit->setText(Fixed10(0.0));
}

void KVRQingXieDataDialog::SetMetadataPosition()
{
    if (!m_bHasMetadataPosition) {
        ShowTreeModelNotice(this, QStringLiteral("当前数据没有原始坐标，请自定义位置"));
        // Moving to index 2 calls SlotsLayerLocationChanged again from within, which opens all
        // three fields for typing. The numbers in them stay as they were.
        m_pPositionCombo->setCurrentIndex(2);
        return;
    }
    m_pLongitudeEdit->setText(Fixed10(m_metadataPosition.x));
    m_pLatitudeEdit->setText(Fixed10(m_metadataPosition.y));
    m_pHeightEdit->setText(Fixed10(m_metadataPosition.z));
}

void KVRQingXieDataDialog::SlotsLayerLocationChanged(int index)
{
    switch (index) {
    case 0:
        m_pLongitudeEdit->setEnabled(false);
        m_pLatitudeEdit->setEnabled(false);
        m_pHeightEdit->setEnabled(true);
        // Has to follow the three setEnabled calls: without source coordinates it switches to
        // index 2, and the nested call must have the last word on which fields are open.
        SetMetadataPosition();
        break;
    case 1:
        m_pLongitudeEdit->setEnabled(false);
        m_pLatitudeEdit->setEnabled(false);
        // At the scene centre the height is locked too, unlike at index 0, where it can still be
        // adjusted.
        m_pHeightEdit->setEnabled(false);
        SetSceneCenterPosition();
        break;
    case 2:
        // No values are written here, so the user starts from the position last shown.
        m_pLongitudeEdit->setEnabled(true);
        m_pLatitudeEdit->setEnabled(true);
        m_pHeightEdit->setEnabled(true);
        break;
    default:
        break;
    }
}

void KVRQingXieDataDialog::SlotLayerOpacityChanged(int value)
{
    // The constructor connects only this direction: the field follows the slider, not the reverse.
    m_pOpacityEdit->setText(QString::number(value));
}

// The path is taken from the edit, so a typed one counts as well as a chosen one.
// absoluteFilePath() resolves a relative path against the current directory, as the file address
// needs a full one.
void KVRQingXieDataDialog::SlotOpenFileFolder()
{
    // The folder goes to the desktop's handler as a file address, never through a command line.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_pSourceEdit->text()).absoluteFilePath()));
}

void KVRQingXieDataDialog::SlotOpenDetailWebpage()
{
    const QString key = m_nKind == 1 ? QString::fromLatin1(kTerraFolderName) : QString::fromLatin1(kContextCaptureKey);
    QList<KVRWebUrlItem> entries;
    KVROptionsConfigTool().GetHelpUrlConfig(entries);
    QString address;
    bool found = false;
    for (const KVRWebUrlItem& entry : entries) {
        // The loop runs on after a match, so of several entries with the same name the last one is
        // used.
        if (entry.Name == key) {
            address = entry.URL;
            found = true;
        }
    }
    // The flag tells a missing entry from one whose address is empty; only the missing one is
    // logged here and ends the call.
    if (!found) {
        qWarning().noquote() << QStringLiteral("帮助地址列表中没有%1的条目").arg(key);
        return;
    }
    // Only web addresses leave the program; KVRWebLink logs a refused one without it.
    KVRWebLink::OpenAddress(KVRWebLink::PageAddress(address));
}

} // namespace KVR
