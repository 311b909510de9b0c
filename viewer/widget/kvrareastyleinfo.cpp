/*
 * Edits the fill, opacity, outline and texture settings of a polygon and writes them to the
 * feature given to SlotGetFeature(). The constructor connects the page's value signals to the
 * slots that write the style, while ConnectSignals() connects the input fields to the slots that
 * emit those signals. An edit thus runs from field to signal to feature, and ends with a scene
 * refresh. The outline's values live in the embedded line page and come back through its own
 * signal. The custom style box decides whether the geometry carries a style of its own at all.
 */
#include "widget/kvrareastyleinfo.h"

#include "dialog/kvrprompt.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrstylepagetool.h"
#include "widget/kvrtexturepictureinfo.h"

#include "ekfeature.h"
#include "ekgeometry.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace KVR {

using namespace KVRStylePageTool;

KVRAreaStyleInfo::KVRAreaStyleInfo(KVREngine* engine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(engine)
{
    m_pCustomStyleCheckBox = new QCheckBox(QStringLiteral("自定义面样式"), this);
    m_pSwitchLine = new QFrame(this);
    m_pSwitchLine->setFrameShape(QFrame::HLine);
    m_pSwitchLine->setFrameShadow(QFrame::Sunken);

    m_pColorEdit = CreateColorField(this);
    m_pOpacitySpinBox = CreateOpacityBox(this, QStringLiteral("%"));
    m_pTextureButton = new QPushButton(QStringLiteral("纹理贴图"), this);
    m_pFillCheckBox = new QCheckBox(QStringLiteral("是否填充"), this);
    m_pOutlineCheckBox = new QCheckBox(QStringLiteral("是否显示轮廓线"), this);
    m_pOutlinePage = new KVRLineStyleInfo(engine, this);
    // Not placed in the layout; SlotTexturePictureChanged() opens it as a window.
    m_pTexturePictureInfo = new KVRTexturePictureInfo(this);
    m_pTexturePictureInfo->hide();

    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(m_pCustomStyleCheckBox);
    switchRow->addItem(new QSpacerItem(15, 5, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* grid = new QGridLayout;
    AddColorOpacityRow(
        grid, QStringLiteral("填充颜色："), m_pColorEdit, QStringLiteral("面不透明度："), m_pOpacitySpinBox);
    grid->addWidget(m_pTextureButton, 1, 0, 1, 2);
    grid->addWidget(m_pFillCheckBox, 1, 3);
    grid->addWidget(m_pOutlineCheckBox, 1, 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(switchRow);
    layout->addWidget(m_pSwitchLine);
    layout->addLayout(grid);
    layout->addWidget(m_pOutlinePage);
    layout->addLayout(CreateHeightModeRow(this));

    // The string form is matched at run time, so the spelling and argument types must equal the
    // declarations. The last two arguments are outline, then fill; both are bool, so swapping them
    // would go unnoticed by the compiler.
    connect(this, SIGNAL(SignalAreaStyleVauleChanged(QColor, int, bool, bool)), this,
        SLOT(SlotUpdateAreaFeatureByValue(QColor, int, bool, bool)));
    // Connected before the slot added in ConnectSignals(), so on a change the geometry is updated
    // first and the fields are enabled or disabled afterwards.
    connect(m_pCustomStyleCheckBox, &QCheckBox::stateChanged, this, &KVRAreaStyleInfo::SlotIsCustomStyleCheckeChange);
    connect(m_pOutlinePage, SIGNAL(SignalLineStyleVauleChanged(QColor, int, double, int)), this,
        SLOT(SlotUpDateAreaOutLineFeatureByValue(QColor, int, double, int)));
}

// Call it once: a second call would connect the slots again and run them twice per change. Until
// it is called, changes in the fill fields do not reach the feature.
void KVRAreaStyleInfo::ConnectSignals()
{
    connect(m_pCustomStyleCheckBox, &QCheckBox::stateChanged, this, &KVRAreaStyleInfo::SlotCustomStyleCheckedChanged);
    connect(m_pColorEdit, &KVRClickedLineEdit::clicked, this, &KVRAreaStyleInfo::SlotAreaColorChanged);
    connect(m_pOpacitySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &KVRAreaStyleInfo::SlotAreaOpacityChanged);
    connect(m_pOutlineCheckBox, &QCheckBox::stateChanged, this, &KVRAreaStyleInfo::SlotOutLineIsVisibleCheckedChanged);
    connect(m_pFillCheckBox, &QCheckBox::stateChanged, this, &KVRAreaStyleInfo::SlotAreaIsFillCheckedChanged);
    connect(m_pTextureButton, &QPushButton::released, this, &KVRAreaStyleInfo::SlotTexturePictureChanged);
}

// Fill comes before outline here, the reverse of SignalAreaStyleVauleChanged.
void KVRAreaStyleInfo::SetAreaStyleValue(QColor fillColour, int opacity, bool fill, bool outline, QColor lineColour,
    int lineOpacity, double lineWide, int lineStyle)
{
    // Set before the other fields because, once ConnectSignals() has run, a changed spin box or
    // check box emits at once with the colour held here.
    m_areaColor = fillColour;
    m_pColorEdit->setStyleSheet(ColorFieldSheet(m_areaColor));
    m_pOpacitySpinBox->setValue(opacity);
    m_pFillCheckBox->setCheckState(fill ? Qt::Checked : Qt::Unchecked);
    m_pOutlineCheckBox->setCheckState(outline ? Qt::Checked : Qt::Unchecked);
    m_pOutlinePage->SetLineStyleValue(lineColour, lineOpacity, lineWide, lineStyle);
}

QColor KVRAreaStyleInfo::GetAreaColor() const
{
    return m_areaColor;
}

int KVRAreaStyleInfo::GetAreaOpacity() const
{
    return m_pOpacitySpinBox->value();
}

bool KVRAreaStyleInfo::IsAreaFill() const
{
    return m_pFillCheckBox->isChecked();
}

bool KVRAreaStyleInfo::IsOutlineVisible() const
{
    return m_pOutlineCheckBox->isChecked();
}

// The outline getters read the line page directly, so no second copy has to be kept in step.
QColor KVRAreaStyleInfo::GetOutlineColor() const
{
    return m_pOutlinePage->GetLineColor();
}

int KVRAreaStyleInfo::GetOutlineOpacity() const
{
    return m_pOutlinePage->GetLineOpacity();
}

double KVRAreaStyleInfo::GetOutlineWide() const
{
    return m_pOutlinePage->GetLineWide();
}

int KVRAreaStyleInfo::GetOutlineStyle() const
{
    return m_pOutlinePage->GetLineStyle();
}

void KVRAreaStyleInfo::SetCustomStyleSwitchVisible(bool visible)
{
    m_pCustomStyleCheckBox->setVisible(visible);
    m_pSwitchLine->setVisible(visible);
}

QCheckBox* KVRAreaStyleInfo::GetCustomStyleCheckBox() const
{
    return m_pCustomStyleCheckBox;
}

KVRLineStyleInfo* KVRAreaStyleInfo::GetOutlinePage() const
{
    return m_pOutlinePage;
}

KVRTexturePictureInfo* KVRAreaStyleInfo::GetTexturePictureInfo() const
{
    return m_pTexturePictureInfo;
}

void KVRAreaStyleInfo::SlotCustomStyleCheckedChanged(int areaStyleChecked)
{
    // A partly checked box leaves the fields as they are, but the signal below is still emitted.
    if (areaStyleChecked != Qt::PartiallyChecked) {
        const bool enabled = areaStyleChecked == Qt::Checked;
        // The element type is spelled out because the pointers have different types and none could
        // be deduced from them.
        for (QWidget* widget : std::initializer_list<QWidget*>{m_pColorEdit, m_pOpacitySpinBox, m_pOutlinePage,
                 m_pTextureButton, m_pOutlineCheckBox, m_pFillCheckBox})
            widget->setEnabled(enabled);
    }
    emit SignalIsCustomStyleCheckedChanged();
}

// Keeps just the pointer, so the feature must stay alive while the page edits it. A later call
// redirects the edits that follow.
void KVRAreaStyleInfo::SlotGetFeature(EKC::EKFeature* pFeature)
{
    m_pFeature = pFeature;
}

void KVRAreaStyleInfo::SlotAreaColorChanged()
{
    const QColor kept = m_areaColor;
    const QColor chosen = KVRPrompt::GetColor(Qt::white, this, QString());
    // An invalid colour from the prompt keeps the old one; the signal is emitted in either case.
    m_areaColor = chosen.isValid() ? chosen : kept;
    m_pColorEdit->setStyleSheet(ColorFieldSheet(m_areaColor));
    emit SignalAreaStyleVauleChanged(
        m_areaColor, m_pOpacitySpinBox->value(), m_pOutlineCheckBox->isChecked(), m_pFillCheckBox->isChecked());
}

void KVRAreaStyleInfo::SlotAreaOpacityChanged(int opacity)
{
    emit SignalAreaStyleVauleChanged(m_areaColor, opacity, m_pOutlineCheckBox->isChecked(), m_pFillCheckBox->isChecked());
}

void KVRAreaStyleInfo::SlotTexturePictureChanged()
{
    // Sent before exec() blocks, so a directly connected receiver can save the texture settings
    // before they are edited.
    emit SignalNeedBackUpTextureParam();
    m_pTexturePictureInfo->setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    m_pTexturePictureInfo->exec();
}

void KVRAreaStyleInfo::SlotOutLineIsVisibleCheckedChanged(int outlineChecked)
{
    m_bOutline = FlagOfState(outlineChecked, m_bOutline);
    emit SignalAreaStyleVauleChanged(m_areaColor, m_pOpacitySpinBox->value(), m_bOutline, m_pFillCheckBox->isChecked());
}

void KVRAreaStyleInfo::SlotAreaIsFillCheckedChanged(int areafillChecked)
{
    m_bFill = FlagOfState(areafillChecked, m_bFill);
    emit SignalAreaStyleVauleChanged(m_areaColor, m_pOpacitySpinBox->value(), m_pOutlineCheckBox->isChecked(), m_bFill);
}

// Writes the fill, its colour and the outline's visibility. The outline's line style is left to
// SlotUpDateAreaOutLineFeatureByValue().
void KVRAreaStyleInfo::SlotUpdateAreaFeatureByValue(QColor areaColor, int areaOpacity, bool outline, bool areafill)
{
    if (EKC::EKGeometry* geometry = GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_POLYGON)) {
        // A style of another kind on a polygon is replaced, not written through the wrong type.
        auto* style =
            static_cast<EKC::EKSimplePolygonStyle3D*>(StyleOfType(geometry, EKC::EKStyle::STYLE_SIMPLE_POLYGON));
        if (!style)
            style = new EKC::EKSimplePolygonStyle3D;
        style->SetFill(areafill);
        style->SetOutlineVisible(outline);
        style->SetFillColor(ToEngineColor(areaColor, OpacityToAlpha(areaOpacity)));
        geometry->SetStyleDirectly(style);
    }
    RefreshScene(m_pEngine);
}

// Unchecked removes the style from the geometry. Checked writes the page's values into the
// existing style or a new one. Partly checked sets that style without writing the values into it.
void KVRAreaStyleInfo::SlotIsCustomStyleCheckeChange(int stylechecked)
{
    EKC::EKGeometry* geometry = GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_POLYGON);
    if (!geometry)
        return;
    auto* existing =
        static_cast<EKC::EKSimplePolygonStyle3D*>(StyleOfType(geometry, EKC::EKStyle::STYLE_SIMPLE_POLYGON));
    // Owns a new style until it is handed over, so the unchecked branch, which does not use it,
    // frees it on return.
    std::unique_ptr<EKC::EKSimplePolygonStyle3D> created;
    if (!existing)
        created.reset(new EKC::EKSimplePolygonStyle3D);
    EKC::EKSimplePolygonStyle3D* style = existing ? existing : created.get();

    if (stylechecked == Qt::Unchecked) {
        geometry->SetStyleDirectly(nullptr);
    } else {
        if (stylechecked == Qt::Checked) {
            // The values are read from the fields, because edits made earlier may not have reached
            // this style. Opacity goes through OpacityToAlphaCeil() here, but through
            // OpacityToAlpha() in the by-value slots.
            style->SetFillColor(ToEngineColor(m_areaColor, OpacityToAlphaCeil(m_pOpacitySpinBox->value())));
            style->SetFill(m_pFillCheckBox->isChecked());
            style->SetOutlineVisible(m_pOutlineCheckBox->isChecked());
            auto* outline = new EKC::EKSimpleLineStyle3D;
            FillLineStyle(*outline, m_pOutlinePage->GetLineColor(), OpacityToAlphaCeil(m_pOutlinePage->GetLineOpacity()),
                m_pOutlinePage->GetLineWide(), m_pOutlinePage->GetLineStyle());
            style->SetOutlineStyleDirectly(outline);
        }
        // release() gives up ownership as the new style passes to the geometry; otherwise it would
        // be deleted at the end of this function while still in use.
        geometry->SetStyleDirectly(existing ? existing : created.release());
    }
    RefreshScene(m_pEngine);
}

// Creates no polygon style, unlike SlotUpdateAreaFeatureByValue(), so without one an outline edit
// ends in a refresh alone.
void KVRAreaStyleInfo::SlotUpDateAreaOutLineFeatureByValue(
    QColor lineColor, int lineOpacity, double lineWide, int lineStyle)
{
    EKC::EKGeometry* geometry = m_pFeature ? m_pFeature->GetGeometry() : nullptr;
    if (!geometry)
        return;
    // Only a polygon style takes an outline; any other kind, or none, is left as it is.
    if (auto* style = static_cast<EKC::EKPolygonStyle3D*>(StyleOfType(geometry, EKC::EKStyle::STYLE_SIMPLE_POLYGON))) {
        // A new line style is built from the four values for each edit, so nothing of the former
        // outline style is carried over.
        auto* outline = new EKC::EKSimpleLineStyle3D;
        FillLineStyle(*outline, lineColor, OpacityToAlpha(lineOpacity), lineWide, lineStyle);
        style->SetOutlineStyleDirectly(outline);
        geometry->SetStyleDirectly(style);
    }
    RefreshScene(m_pEngine);
}

} // namespace KVR
