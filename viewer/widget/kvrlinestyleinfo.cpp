/*
 * Turns edits of a line's colour, opacity, width and type into one signal that carries all four
 * values, and writes them into the geometry of the current feature. Each widget handler passes its
 * own new value and reads the other three from the panel's state. The panel is connected to its
 * own signal, so the write happens inside the emit. The feature has to be handed in before edits
 * can reach a geometry; until then they change only the panel.
 */
#include "widget/kvrlinestyleinfo.h"

#include "dialog/kvrprompt.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrstylepagetool.h"

#include "ekfeature.h"
#include "ekgeometry.h"
#include "eksimplelinestyle3d.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace KVR {

using namespace KVRStylePageTool;

KVRLineStyleInfo::KVRLineStyleInfo(KVREngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_pEngine(engine)
{
    m_pColorEdit = CreateColorField(this);
    m_pOpacitySpinBox = CreateOpacityBox(this, QStringLiteral("%"));
    m_pWideSpinBox = new QDoubleSpinBox(this);
    // The box keeps Qt's default range of 0 to 99.99 with two decimals, so one step is the
    // smallest change it can show.
    m_pWideSpinBox->setSingleStep(0.01);
    m_pStyleComboBox = new QComboBox(this);
    // The item's index is the line type passed on to FillLineStyle, so the order of these entries
    // carries meaning and must not change on its own.
    m_pStyleComboBox->addItems({QStringLiteral("实线"), QStringLiteral("虚线"), QStringLiteral("点线"),
        QStringLiteral("点划线"), QStringLiteral("双点划线")});

    auto* grid = new QGridLayout;
    AddColorOpacityRow(
        grid, QStringLiteral("线的颜色："), m_pColorEdit, QStringLiteral("线不透明度："), m_pOpacitySpinBox);
    grid->addWidget(new QLabel(QStringLiteral("线宽：")), 1, 0);
    grid->addWidget(m_pWideSpinBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("线的样式：")), 1, 3);
    grid->addWidget(m_pStyleComboBox, 1, 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addLayout(CreateHeightModeRow(this));

    // The connections come after the boxes are filled; otherwise addItems, which moves the index
    // from -1 to 0, would already emit during construction.
    connect(m_pColorEdit, &KVRClickedLineEdit::clicked, this, &KVRLineStyleInfo::SlotLineColorChanged);
    connect(m_pOpacitySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &KVRLineStyleInfo::SlotLineOpacityChanged);
    connect(m_pWideSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
        &KVRLineStyleInfo::SlotLineWideChanged);
    connect(m_pStyleComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &KVRLineStyleInfo::SlotLineStyleChanged);
    // String-based connect compares signatures as text at run time, so a change to the signal's or
    // slot's parameters must be repeated here. Being connected first, this slot runs before those
    // of hosts, which therefore find the geometry already updated.
    connect(this, SIGNAL(SignalLineStyleVauleChanged(QColor, int, double, int)), this,
        SLOT(SlotUpDateLineFeatureByValue(QColor, int, double, int)));
}

void KVRLineStyleInfo::SetLineStyleValue(const QColor& color, int opacity, double wide, int style)
{
    m_lineColor = color;
    m_pColorEdit->setStyleSheet(ColorFieldSheet(m_lineColor));
    m_pOpacitySpinBox->setValue(opacity);
    m_pWideSpinBox->setValue(wide);
    m_pStyleComboBox->setCurrentIndex(style);
}

QColor KVRLineStyleInfo::GetLineColor() const
{
    return m_lineColor;
}

int KVRLineStyleInfo::GetLineOpacity() const
{
    return m_pOpacitySpinBox->value();
}

double KVRLineStyleInfo::GetLineWide() const
{
    return m_pWideSpinBox->value();
}

int KVRLineStyleInfo::GetLineStyle() const
{
    // The index is -1 when SetLineStyleValue was given a type outside the list.
    return m_pStyleComboBox->currentIndex();
}

void KVRLineStyleInfo::SlotGetFeature(EKC::EKFeature* feature)
{
    // Only the pointer is stored: the widgets keep their values and nothing is written until the
    // next change. Pass null before the feature is destroyed, since later edits go through this
    // pointer.
    m_pFeature = feature;
}

void KVRLineStyleInfo::SlotLineColorChanged()
{
    const QColor kept = m_lineColor;
    const QColor chosen = KVRPrompt::GetColor(Qt::white, this, QString());
    // A cancelled colour dialog returns an invalid colour; the previous one is then kept, and the
    // signal below still goes out with it.
    m_lineColor = chosen.isValid() ? chosen : kept;
    m_pColorEdit->setStyleSheet(ColorFieldSheet(m_lineColor));
    emit SignalLineStyleVauleChanged(
        m_lineColor, m_pOpacitySpinBox->value(), m_pWideSpinBox->value(), m_pStyleComboBox->currentIndex());
}

void KVRLineStyleInfo::SlotLineOpacityChanged(int opacity)
{
    emit SignalLineStyleVauleChanged(m_lineColor, opacity, m_pWideSpinBox->value(), m_pStyleComboBox->currentIndex());
}

void KVRLineStyleInfo::SlotLineWideChanged(double wide)
{
    emit SignalLineStyleVauleChanged(m_lineColor, m_pOpacitySpinBox->value(), wide, m_pStyleComboBox->currentIndex());
}

void KVRLineStyleInfo::SlotLineStyleChanged(int style)
{
    emit SignalLineStyleVauleChanged(m_lineColor, m_pOpacitySpinBox->value(), m_pWideSpinBox->value(), style);
}

void KVRLineStyleInfo::SlotUpDateLineFeatureByValue(QColor lineColor, int lineOpacity, double lineWide, int lineStyle)
{
    EKC::EKGeometry* geometry = m_pFeature ? m_pFeature->GetGeometry() : nullptr;
    if (geometry) {
        // A line may carry a style of another kind (read from a file, or a pipe); it is
        // replaced rather than written through the wrong type.
        auto* style = static_cast<EKC::EKSimpleLineStyle3D*>(StyleOfType(geometry, EKC::EKStyle::STYLE_SIMPLE_LINE));
        // An existing simple line style is edited in place, so settings that FillLineStyle does
        // not touch survive; a new one is made only when there is none of that type.
        if (!style)
            style = new EKC::EKSimpleLineStyle3D;
        FillLineStyle(*style, lineColor, OpacityToAlpha(lineOpacity), lineWide, lineStyle);
        geometry->SetStyleDirectly(style);
    }
    // The redraw is requested even when there was no geometry to write to.
    RefreshScene(m_pEngine);
}

} // namespace KVR
