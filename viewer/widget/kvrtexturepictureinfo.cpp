/*
 * Edits a polygon's texture parameters and writes them into the style of the feature given to
 * SlotGetFeature. A user edit runs ReadWidgets, which copies the widgets into members, and then
 * ApplyToFeature, which carries the members into the style, so the feature changes while the
 * dialog is still open. The OK button reads the widgets once more, emits the values and closes,
 * without applying them itself. ApplyToFeature relies on ReadWidgets having run just before it.
 */
#include "widget/kvrtexturepictureinfo.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrstylepagetool.h"

#include "ekfeature.h"
#include "ekgeometry.h"
#include "ekpolygonstyle3d.h"
#include "ektextureparam.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

#include <memory>

namespace KVR {

namespace {

QComboBox* SizeTypeBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // Index 0 is a repeat count and 1 a texture length in metres; ApplyToFeature passes the index
    // on as the size type, so the order matters.
    box->addItems({QStringLiteral("重复次数"), QStringLiteral("纹理长度（米）")});
    return box;
}

QLineEdit* NumberField(QWidget* parent, QValidator* validator, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setValidator(validator);
    return field;
}

QString SixDecimals(double value)
{
    // Fixed notation keeps the text within what the validator accepts: 0.00001 becomes 0.000010,
    // where the default format would give 1e-05.
    return QString::number(value, 'f', 6);
}

} // namespace

KVRTexturePictureInfo::KVRTexturePictureInfo(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("纹理参数设置"));

    // An optional minus, 0 or up to six digits without a leading zero, up to six decimals; or empty.
    auto* validator = new QRegExpValidator(
        QRegExp(QStringLiteral("^(-?[0]|-?[1-9][0-9]{0,5})(?:\\.\\d{1,6})?$|(^\\t?$)"), Qt::CaseSensitive), this);

    m_pUSizeTypeComboBox = SizeTypeBox(this, "uSizeTypeBox");
    // The five number fields share one validator, which belongs to the dialog and not to a field.
    m_pUSizeEdit = NumberField(this, validator, "uSizeField");
    m_pVSizeTypeComboBox = SizeTypeBox(this, "vSizeTypeBox");
    m_pVSizeEdit = NumberField(this, validator, "vSizeField");
    m_pUStartEdit = NumberField(this, validator, "uStartField");
    m_pVStartEdit = NumberField(this, validator, "vStartField");
    m_pRotationEdit = NumberField(this, validator, "rotationField");
    m_pPathButton = new QPushButton(QStringLiteral("纹理路径："), this);
    m_pPathEdit = new QLineEdit(this);
    m_pPathEdit->setObjectName(QStringLiteral("pathField"));

    auto* grid = new QGridLayout;
    const QList<QPair<QString, QWidget*>> rows{{QStringLiteral("横向尺寸类型："), m_pUSizeTypeComboBox},
        {QStringLiteral("值："), m_pUSizeEdit}, {QStringLiteral("纵向尺寸类型："), m_pVSizeTypeComboBox},
        {QStringLiteral("值："), m_pVSizeEdit}, {QStringLiteral("横向起始偏移量："), m_pUStartEdit},
        {QStringLiteral("纵向起始偏移量："), m_pVStartEdit}, {QStringLiteral("纹理旋转："), m_pRotationEdit}};
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(new QLabel(rows[row].first, this), row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    // The seven rows above fill grid rows 0 to 6, so the path lands in row 7 and moves down by
    // itself if a row is added.
    grid->addWidget(m_pPathButton, rows.size(), 0);
    grid->addWidget(m_pPathEdit, rows.size(), 1);

    m_pOkButton = new QPushButton(QStringLiteral("确定"), this);
    m_pCancelButton = new QPushButton(QStringLiteral("取消"), this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addItem(new QSpacerItem(15, 5, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonRow->addWidget(m_pOkButton);
    buttonRow->addWidget(m_pCancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow);
    resize(400, 250);

    connect(m_pOkButton, &QPushButton::released, this, &KVRTexturePictureInfo::SlotSaveTexturePictureValue);
    for (QComboBox* box : {m_pUSizeTypeComboBox, m_pVSizeTypeComboBox})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KVRTexturePictureInfo::SlotTexturePictureValueChanged);
    // textEdited reports typing only, so text set by code does not reach the feature. The combo
    // boxes above differ: an index changed by code fires their signal too.
    for (QLineEdit* field : {m_pUSizeEdit, m_pVSizeEdit, m_pUStartEdit, m_pVStartEdit, m_pRotationEdit, m_pPathEdit})
        connect(field, &QLineEdit::textEdited, this, &KVRTexturePictureInfo::SlotTexturePictureValueChanged);
    connect(m_pPathButton, &QPushButton::released, this, &KVRTexturePictureInfo::SlotTexturedirChanged);
}

void KVRTexturePictureInfo::SetTextureValue(int uSizeType, double uSize, int vSizeType, double vSize, double uStart,
    double vStart, double rotation, QString path)
{
    // If this changes a combo box while a feature is set, the slot applies at once, with the
    // fields below still holding old values. Filling the dialog before handing over the feature
    // avoids that. The texts set here are not applied by themselves.
    m_pUSizeTypeComboBox->setCurrentIndex(uSizeType);
    m_pUSizeEdit->setText(SixDecimals(uSize));
    m_pVSizeTypeComboBox->setCurrentIndex(vSizeType);
    m_pVSizeEdit->setText(SixDecimals(vSize));
    m_pUStartEdit->setText(SixDecimals(uStart));
    m_pVStartEdit->setText(SixDecimals(vStart));
    m_pRotationEdit->setText(SixDecimals(rotation));
    m_pPathEdit->setText(path);
}

// The button has no connection in this class, so the host decides what cancelling does. Edits
// already applied to the feature are not undone here.
QPushButton* KVRTexturePictureInfo::GetCancelButton() const
{
    return m_pCancelButton;
}

void KVRTexturePictureInfo::SlotGetFeature(EKC::EKFeature* feature)
{
    // Only the pointer is kept, so the feature must outlive its use by this dialog. With null,
    // edits still update the members but are written nowhere.
    m_pFeature = feature;
}

void KVRTexturePictureInfo::ReadWidgets()
{
    // toFloat gives 0 for an empty field or a lone minus, so a half-typed number is applied as 0.
    // It keeps about seven significant digits: 123456.789012 is read as roughly 123456.789.
    m_nUSizeType = m_pUSizeTypeComboBox->currentIndex();
    m_fUSize = m_pUSizeEdit->text().toFloat();
    m_nVSizeType = m_pVSizeTypeComboBox->currentIndex();
    m_fVSize = m_pVSizeEdit->text().toFloat();
    m_fUStart = m_pUStartEdit->text().toFloat();
    m_fVStart = m_pVStartEdit->text().toFloat();
    m_fRotation = m_pRotationEdit->text().toFloat();
    m_strTexturePath = m_pPathEdit->text();
}

void KVRTexturePictureInfo::ApplyToFeature()
{
    using namespace KVRStylePageTool;
    EKC::EKGeometry* geometry = GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_POLYGON);
    // Only a polygon's own simple polygon style takes a texture; none is created here.
    auto* style = static_cast<EKC::EKSimplePolygonStyle3D*>(StyleOfType(geometry, EKC::EKStyle::STYLE_SIMPLE_POLYGON));
    if (!style)
        return;
    // Starts from the style's present parameter, so settings this dialog does not show are kept;
    // without one, a default parameter is filled in.
    EKC::EKTextureParam param = style->GetTextureParam() ? *style->GetTextureParam() : EKC::EKTextureParam();
    // With nothing selected the index is -1, and the parameter keeps the size type it had.
    if (m_nUSizeType == 0 || m_nUSizeType == 1)
        param.SetUSizeType(m_nUSizeType);
    param.SetUSize(m_fUSize);
    if (m_nVSizeType == 0 || m_nVSizeType == 1)
        param.SetVSizeType(m_nVSizeType);
    param.SetVSize(m_fVSize);
    param.SetStartU(m_fUStart);
    param.SetStartV(m_fVStart);
    param.SetRotation(m_fRotation);
    // The path goes over in the local 8-bit encoding; characters that encoding lacks are lost.
    param.SetTexturePath(EKC::EKString(m_strTexturePath.toLocal8Bit().constData()));
    // The style has to take the parameter before it is set on the geometry again, or the geometry
    // would be given the old texture.
    style->SetTextureParamCopy(&param);
    geometry->SetStyleCopy(style);
}

void KVRTexturePictureInfo::SlotTexturedirChanged()
{
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("纹理路径"), GetLastOpenFilePath(),
        QStringLiteral("Files(*.png *.jpg *.jpeg *.bmp *.gif *.tga);;(*.png);;(*.jpg);;(*.jpeg);;(*.bmp);;(*.gif);;"
                       "(*.tga);;All files(*.*)"));
    // Without a chosen file, the remembered folder, the path field and the feature stay as they
    // were.
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    m_pPathEdit->setText(path);
    // setText does not fire textEdited, so the new path has to be read and applied by hand.
    ReadWidgets();
    ApplyToFeature();
}

// Values that were only filled in by SetTextureValue and never edited reach the outside through
// this signal, not through the feature.
void KVRTexturePictureInfo::SlotSaveTexturePictureValue()
{
    ReadWidgets();
    emit SignalTexturePictureValueChanged(m_nUSizeType, m_fUSize, m_nVSizeType, m_fVSize, m_fUStart, m_fVStart,
        m_fRotation, m_strTexturePath);
    close();
}

void KVRTexturePictureInfo::SlotTexturePictureValueChanged()
{
    ReadWidgets();
    ApplyToFeature();
}

} // namespace KVR
