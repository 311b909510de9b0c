/*
 * Lets the user choose how a model is drawn and moves these choices to and from an entity style.
 * SetModelStyleValue loads the widgets from a style, and ApplyToEntityStyle writes them into one;
 * between the two, edits stay in the panel. The colour lives in m_color, with the read-only field
 * merely showing it, while the opacity box supplies the alpha that is written. The draw-mode box
 * is tied to the engine's values by index through kPolygonModeOfIndex.
 */
#include "widget/kvrmodelstyleinfo.h"

#include "dialog/kvrprompt.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrstylepagetool.h"

#include "ekentitystyle3d.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace KVR {

namespace {

// Draw-mode box index to the engine's polygon mode: points, solid, wireframe.
const int kPolygonModeOfIndex[] = {EKC::EKEntityStyle3D::POLYGON_POINTS, EKC::EKEntityStyle3D::POLYGON_SOLID,
    EKC::EKEntityStyle3D::POLYGON_WIREFRAME};

} // namespace

KVRModelStyleInfo::KVRModelStyleInfo(QWidget* parent)
    : QWidget(parent)
{
    m_pCustomStyleGroup = new QGroupBox(QStringLiteral("使用自定义风格"), this);
    m_pCustomStyleGroup->setCheckable(true);
    // An unchecked checkable group disables its children, so none of the options below can be
    // edited until the user ticks it or a style is loaded.
    m_pCustomStyleGroup->setChecked(false);

    // Nested in the custom group, so the colour and opacity are editable only when both boxes are
    // ticked.
    m_pSingleColorGroup = new QGroupBox(QStringLiteral("使用单一颜色"), m_pCustomStyleGroup);
    m_pSingleColorGroup->setCheckable(true);
    m_pSingleColorGroup->setChecked(false);
    m_pColorEdit = new KVRClickedLineEdit(m_pSingleColorGroup);
    m_pColorEdit->setReadOnly(true);
    m_pOpacitySpinBox = KVRStylePageTool::CreateOpacityBox(m_pSingleColorGroup, QStringLiteral("%"));
    m_pOpacitySpinBox->setValue(100);
    auto* opacityLabel = new QLabel(QStringLiteral("不透明度:"), m_pSingleColorGroup);
    opacityLabel->setFixedWidth(55);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("颜色:"), m_pSingleColorGroup));
    colorRow->addWidget(m_pColorEdit);
    auto* opacityRow = new QHBoxLayout;
    opacityRow->addWidget(opacityLabel);
    opacityRow->addWidget(m_pOpacitySpinBox);
    auto* colorLayout = new QVBoxLayout(m_pSingleColorGroup);
    colorLayout->addLayout(colorRow);
    colorLayout->addLayout(opacityRow);

    auto* drawModeGroup = new QGroupBox(QStringLiteral("绘制方式"), m_pCustomStyleGroup);
    m_pDrawModeComboBox = new QComboBox(drawModeGroup);
    // The entries must stay in the order of kPolygonModeOfIndex, because only the index links a
    // label to its mode.
    m_pDrawModeComboBox->addItems({QStringLiteral("点模式"), QStringLiteral("实体模式"), QStringLiteral("线框模式")});
    m_pDrawModeComboBox->setCurrentIndex(1);
    auto* drawModeLayout = new QVBoxLayout(drawModeGroup);
    drawModeLayout->addWidget(m_pDrawModeComboBox);

    m_pBothFaceCheckBox = new QCheckBox(QStringLiteral("启用双面渲染"), m_pCustomStyleGroup);
    m_pLightCheckBox = new QCheckBox(QStringLiteral("支持光照效果"), m_pCustomStyleGroup);
    m_pTextureCheckBox = new QCheckBox(QStringLiteral("支持贴图效果"), m_pCustomStyleGroup);

    auto* customLayout = new QVBoxLayout(m_pCustomStyleGroup);
    customLayout->addWidget(m_pSingleColorGroup);
    customLayout->addWidget(drawModeGroup);
    customLayout->addWidget(m_pBothFaceCheckBox);
    customLayout->addWidget(m_pLightCheckBox);
    customLayout->addWidget(m_pTextureCheckBox);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pCustomStyleGroup);
    layout->addStretch();

    // The colour field is the only widget with a handler; the others are read when the style is
    // applied.
    connect(m_pColorEdit, &KVRClickedLineEdit::clicked, this, &KVRModelStyleInfo::SlotColorLineEditChanged);
}

void KVRModelStyleInfo::SlotColorLineEditChanged()
{
    const QColor kept = m_color;
    const QColor chosen = KVRPrompt::GetColor(Qt::white, this, QString());
    // An invalid colour means the dialog was cancelled, so the previous one stays. The new colour
    // reaches a style only with the next ApplyToEntityStyle.
    m_color = chosen.isValid() ? chosen : kept;
    m_pColorEdit->setStyleSheet(KVRStylePageTool::ColorFieldSheet(m_color));
}

void KVRModelStyleInfo::ApplyToEntityStyle(EKC::EKEntityStyle3D* style)
{
    if (!style)
        return;
    style->SetUsingSingleColor(m_pSingleColorGroup->isChecked());
    // The colour is written even when single colour is off, so the style carries it if the option
    // is enabled later. Alpha comes from the opacity box alone; the one inside m_color is not
    // used.
    style->SetSingleColor(
        KVRStylePageTool::ToEngineColor(m_color, KVRStylePageTool::OpacityToAlphaCeil(m_pOpacitySpinBox->value())));
    const int index = m_pDrawModeComboBox->currentIndex();
    // An empty selection has index -1 and leaves the style's mode as it was. The bound 3 is the
    // length of kPolygonModeOfIndex and must grow with it, as must the loop in SetModelStyleValue.
    if (index >= 0 && index < 3)
        style->SetPolygonMode(kPolygonModeOfIndex[index]);
    style->SetUsingBothFace(m_pBothFaceCheckBox->isChecked());
    style->SetUsingLight(m_pLightCheckBox->isChecked());
    style->SetUsingTexture(m_pTextureCheckBox->isChecked());
}

void KVRModelStyleInfo::SetModelStyleValue(EKC::EKEntityStyle3D* style)
{
    if (!style)
        return;
    // Loading a style ticks the outer group, which also enables the options for editing.
    m_pCustomStyleGroup->setChecked(true);
    if (style->IsUsingSingleColor()) {
        int red = 0, green = 0, blue = 0, alpha = 0;
        style->GetSingleColor().GetRGBA(red, green, blue, alpha);
        m_color = QColor(red, green, blue, alpha);
        m_pColorEdit->setStyleSheet(KVRStylePageTool::ColorFieldSheet(m_color));
        // The cast cuts off the fraction: alpha 128 gives 50.19 and shows 50, while 127 gives 49.8
        // and shows 49. Rounding the alpha up when writing offsets this cut, so a percentage does
        // not drift down over repeated loading and applying.
        m_pOpacitySpinBox->setValue(static_cast<int>(alpha / 255.0 * 100.0));
        m_pSingleColorGroup->setChecked(true);
    } else {
        // The colour and opacity keep their earlier values here, so ticking the group again brings
        // those back rather than anything from this style.
        m_pSingleColorGroup->setChecked(false);
    }
    // Reverse lookup of the table: a solid style selects index 1. A mode that is not in the table
    // leaves the current selection in place.
    for (int index = 0; index < 3; ++index)
        if (kPolygonModeOfIndex[index] == style->GetPolygonMode())
            m_pDrawModeComboBox->setCurrentIndex(index);
    m_pBothFaceCheckBox->setChecked(style->IsUsingBothFace());
    m_pTextureCheckBox->setChecked(style->IsUsingTexture());
    m_pLightCheckBox->setChecked(style->IsUsingLight());
}

} // namespace KVR
