// The oblique index dialog's tile scans and the ".zfp" file it writes.
#include "dialog/kvrqingxiedatadialog.h"

#include "dialog/kvrprompt.h"
#include "model/kvrtreewidgetmodelnotice.h"

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgraphicsdevice.h"
#include "ekmaterial.h"
#include "ektexturemanager.h"
#include "ekworkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>
#include <QXmlStreamWriter>

#include <algorithm>

namespace KVR {

namespace {

// Folders with this suffix are left out of both the range scan and the node list, so the two loops
// must keep the same test. It respects case: "Tile_001_bak" is skipped, "Tile_001_BAK" is not.
const char kBackupSuffix[] = "_bak";
const char kIndexSuffix[] = ".zfp";

// File paths reach the engine in the system's local 8-bit encoding, so a character that encoding
// can't hold doesn't survive the conversion.
EKC::EKString Local8Bit(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

// Fixed notation keeps very small and very large values out of exponent form: 113.5 becomes
// "113.5000000000".
QString Fixed10(double value)
{
    return QString::number(value, 'f', 10);
}

// Expects an array of at least three edits. The three-argument arg() fills all places in one pass,
// so a "%1" typed into a field isn't itself replaced.
QString Triple(QLineEdit* const* edits)
{
    return QStringLiteral("%1,%2,%3").arg(edits[0]->text(), edits[1]->text(), edits[2]->text());
}

} // namespace

QFileInfoList KVRQingXieDataDialog::ListTileFolders(const QString& folder)
{
    const QDir dir(folder);
    // The empty path needs its own test: QDir takes it as the current directory, which exists and
    // would be listed.
    if (folder.isEmpty() || !dir.exists())
        return {};
    return dir.entryInfoList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Leaves extent untouched when loading fails, so callers must check the result before using it.
// The unloaded model object stays in m_pProbeModel until the next measurement replaces it.
bool KVRQingXieDataDialog::MeasureModel(const QString& path, Extent& extent)
{
    m_pProbeModel = std::make_unique<EKC::EKGeoModel>();
    EKC::EKGeoModel& model = *m_pProbeModel;
    model.SetFilePath(Local8Bit(path));
    // Loading has to finish inside Load(), because the bounds are read straight after it.
    model.SetAsynLoaded(false);
    // The model is placed by the same fields that ComposeIndex writes as "Position", so the range
    // belongs to that position. Text that isn't a number counts as 0 here.
    model.SetPosition(m_pLongitudeEdit->text().toDouble(), m_pLatitudeEdit->text().toDouble(),
                      m_pHeightEdit->text().toDouble());
    model.SetOrg(0.0, 0.0, 0.0);
    const bool loaded = model.Load();
    if (loaded) {
        const EKC::EKRect2d bounds = model.GetGeoBounds();
        extent.west = bounds.left;
        extent.north = bounds.top;
        extent.east = bounds.right;
        extent.south = bounds.bottom;
        extent.z = model.GetProCoordPos().z;
    }
    // The texture paths are read from the model's materials, so this has to come before UnLoad().
    // Both steps also run after a failed load.
    RemoveModelTextures(model);
    model.UnLoad();
    return loaded;
}

void KVRQingXieDataDialog::RemoveModelTextures(const EKC::EKGeoModel& model) const
{
    EKC::EKWorkSpace* workspace = EKC::EKWorkSpace::Instance();
    EKC::EKGraphicsDevice* device = workspace ? workspace->GetGraphicsDevice() : nullptr;
    EKC::EKTextureManager* textures = device ? device->GetTextureManager() : nullptr;
    if (!textures)
        return;
    const EKC::EKArray<EKC::EKMaterial*>& materials = model.GetMaterialArray();
    for (int i = 0; i < materials.GetSize(); ++i) {
        const EKC::EKMaterial* material = materials[i];
        // Materials without a texture path are passed over. For the others, the path is resolved
        // against the model's texture folder before the manager is asked to drop it.
        if (material && !material->GetTexPath().IsEmpty())
            textures->RemoveTexture(EKC::EKFile::GetFttpAbsolutePath(model.GetTexRelativePath(), material->GetTexPath()));
    }
}

void KVRQingXieDataDialog::ResetRange()
{
    m_dWest = m_dEast = m_dSouth = m_dNorth = m_dMinZ = m_dMaxZ = 0.0;
}

void KVRQingXieDataDialog::TakeRange(const Extent& extent, bool first)
{
    // The first extent must replace the zeros left by ResetRange, as min(0, 113.2) would hold the
    // west side at 0. From then on the range only grows: a west of 113.2 followed by 113.1 gives
    // 113.1, an east of 113.3 followed by 113.4 gives 113.4.
    if (first) {
        m_dWest = extent.west;
        m_dEast = extent.east;
        m_dSouth = extent.south;
        m_dNorth = extent.north;
        // A model contributes a single z, so with one model the minimum and maximum are equal.
        m_dMinZ = m_dMaxZ = extent.z;
        return;
    }
    m_dWest = std::min(m_dWest, extent.west);
    m_dSouth = std::min(m_dSouth, extent.south);
    m_dEast = std::max(m_dEast, extent.east);
    m_dNorth = std::max(m_dNorth, extent.north);
    m_dMinZ = std::min(m_dMinZ, extent.z);
    m_dMaxZ = std::max(m_dMaxZ, extent.z);
}

void KVRQingXieDataDialog::ScanTileFolders(const QString& folder)
{
    ResetRange();
    bool first = true;
    for (const QFileInfo& tile : ListTileFolders(folder)) {
        const QString name = tile.fileName();
        if (name.endsWith(QLatin1String(kBackupSuffix)))
            continue;
        // The tile file bears the name of its folder: "Tile_001" leads to "Tile_001/Tile_001" plus
        // an extension. The extensions are tried in the order listed and the first existing file
        // wins.
        const QString stem = tile.filePath() + '/' + name;
        QString path;
        for (const char* extension : {".osgb", ".osg", ".zop"}) {
            if (EKC::EKFile::IsExist(Local8Bit(stem + QLatin1String(extension)))) {
                path = stem + QLatin1String(extension);
                break;
            }
        }
        Extent extent;
        // A tile that reads nothing stays out of the range instead of pulling it towards 0.
        if (path.isEmpty() || !MeasureModel(path, extent))
            continue;
        // The flag drops only after a successful measurement, so unreadable tiles at the head of
        // the list don't use up the step that replaces the zeros.
        TakeRange(extent, first);
        first = false;
    }
}

// One file makes up the whole range here, so it's taken as the first extent. If the folder is
// missing or the model can't be read, the range stays at 0.
void KVRQingXieDataDialog::ScanTerraModel(const QString& folder)
{
    ResetRange();
    Extent extent;
    if (QDir(folder).exists() && MeasureModel(folder + QStringLiteral("/Model.osgb"), extent))
        TakeRange(extent, true);
}

void KVRQingXieDataDialog::WriteNodes(QXmlStreamWriter& writer) const
{
    if (IsTerraFolder()) {
        // The path is relative to the index file, which IndexPath places one level above the
        // source folder in this case.
        writer.writeTextElement(QStringLiteral("Node"), QStringLiteral("./terra_osgbs/Model.osgb"));
        return;
    }
    for (const QFileInfo& tile : ListTileFolders(m_strSourceFolder)) {
        const QString name = tile.fileName();
        if (!name.endsWith(QLatin1String(kBackupSuffix)))
            writer.writeTextElement(QStringLiteral("Node"), name + '/' + name + QStringLiteral(".osgb"));
    }
}

QByteArray KVRQingXieDataDialog::ComposeIndex()
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("DataDefine"));
    writer.writeTextElement(QStringLiteral("Version"), QStringLiteral("0"));
    writer.writeTextElement(QStringLiteral("Name"), QStringLiteral("model"));
    writer.writeComment(QStringLiteral("数据放置的坐标位置x,y,z"));
    writer.writeTextElement(QStringLiteral("Position"), QStringLiteral("%1,%2,%3").arg(
        m_pLongitudeEdit->text(), m_pLatitudeEdit->text(), m_pHeightEdit->text()));
    writer.writeComment(QStringLiteral("依地模式 ：0, 紧贴地表  1, 相对地表, 2, 海拔高度"));
    writer.writeTextElement(QStringLiteral("AltitudeMode"), QStringLiteral("2"));
    writer.writeComment(QStringLiteral("数据偏移量，以米为单位"));
    writer.writeTextElement(QStringLiteral("OffsetMeters"), QStringLiteral("%1,%2,%3").arg(0).arg(0).arg(0));
    writer.writeTextElement(QStringLiteral("Rotation"), Triple(m_pRotationEdits));
    writer.writeTextElement(QStringLiteral("Scale"), Triple(m_pScaleEdits));
    writer.writeComment(QStringLiteral("本地路径"));
    writer.writeTextElement(QStringLiteral("LocalPath"), QStringLiteral("./"));
    writer.writeComment(QStringLiteral("网络路径"));
    writer.writeStartElement(QStringLiteral("NetPath"));
    writer.writeTextElement(QStringLiteral("Type"), QStringLiteral("path"));
    writer.writeEmptyElement(QStringLiteral("Url"));
    writer.writeEndElement();

    // The scan fills the range members written just below, so it can't move after "Range". Models
    // load one after another within this call.
    if (IsTerraFolder())
        ScanTerraModel(m_strSourceFolder);
    else
        ScanTileFolders(m_strSourceFolder);
    const double height = m_pHeightEdit->text().toDouble();
    writer.writeStartElement(QStringLiteral("Range"));
    writer.writeTextElement(QStringLiteral("West"), Fixed10(m_dWest));
    writer.writeTextElement(QStringLiteral("East"), Fixed10(m_dEast));
    writer.writeTextElement(QStringLiteral("South"), Fixed10(m_dSouth));
    writer.writeTextElement(QStringLiteral("North"), Fixed10(m_dNorth));
    // The measured z is added to the height field: a height of 50 with z from 2 to 8 gives 52 and
    // 58. If nothing was measured, both equal the height while the four sides are 0.
    writer.writeTextElement(QStringLiteral("MinZ"), Fixed10(height + m_dMinZ));
    writer.writeTextElement(QStringLiteral("MaxZ"), Fixed10(height + m_dMaxZ));
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("NodeList"));
    WriteNodes(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    // Exactly one line break ends the file.
    while (bytes.endsWith('\n'))
        bytes.chop(1);
    bytes.append('\n');
    return bytes;
}

QString KVRQingXieDataDialog::IndexPath() const
{
    QString name = m_pOutputNameEdit->text();
    // The suffix is added only when absent: "site" and "site.zfp" both give "site.zfp". The test
    // respects case, so "site.ZFP" becomes "site.ZFP.zfp".
    if (!name.endsWith(QLatin1String(kIndexSuffix)))
        name += QLatin1String(kIndexSuffix);
    QDir folder(m_strSourceFolder);
    if (IsTerraFolder())
        folder.cdUp();
    return folder.path() + '/' + name;
}

void KVRQingXieDataDialog::SlotDoQingXieDataChange()
{
    if (m_pOutputNameEdit->text().isEmpty()) {
        ShowTreeModelNotice(this, QStringLiteral("请输入导出文件名称！"));
        return;
    }
    if (m_strSourceFolder.isEmpty()) {
        ShowTreeModelNotice(this, QStringLiteral("请选择倾斜摄影数据所在文件夹!"));
        return;
    }
    const QByteArray index = ComposeIndex();
    // The path is derived from m_strSourceFolder, so it must be taken before that member is
    // overwritten below.
    const QString path = IndexPath();
    // A failed write leaves the dialog open with m_strSourceFolder still naming the folder, so the
    // command can be run again.
    if (!EKC::EKFile::WriteReplacing(Local8Bit(path), index.constData(), size_t(index.size())))
        return;
    m_strSourceFolder = path;
    emit SignalRecordUserOperation(QStringLiteral("0119"), QString(), m_strSourceFolderName);
    // The slider counts transparency, so it's inverted for the signal: 30 gives an opacity of 0.7.
    // The dialog closes whichever answer is given.
    if (KVRPrompt::Confirm(this, QStringLiteral("提示"), QStringLiteral("倾斜摄影数据转换成功,\n是否预览处理结果？")) ==
        QMessageBox::Yes)
        emit SignalAddQingxieDataToLayer(path, float((100 - m_pOpacitySlider->value()) * 0.01),
                                         m_pMaxHeightEdit->text().toDouble(), m_pMinHeightEdit->text().toDouble());
    close();
}

} // namespace KVR
