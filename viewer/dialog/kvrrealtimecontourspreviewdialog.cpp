/*
 * Lets the user tune the contour lines of the scene's grid and see each change at once. SetEngine
 * copies the current settings into the controls and keeps a second copy as the initial state.
 * Edits then go through ApplyEdits or SwitchClass, which update the working members and the grid
 * and refresh the scene. On closing, BeforeClose either stores the working members as user options
 * or puts the initial state back. The four contour classes share one index across the class table,
 * the member arrays and the grid setters, and a class is hidden by giving it m_hiddenColor.
 */
#include "dialog/kvrrealtimecontourspreviewdialog.h"

#include "engine/kvrengine.h"
#include "model/kvruseroptionsetmodel.h"
#include "tool/kvrcolortool.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrinputtextwidget.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrsetcolorwidget.h"
#include "window/kvrglobals.h"

#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekrenderargs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegExpValidator>
#include <QVBoxLayout>

#include <cmath>

namespace KVR {

namespace {

// One contour class: its texts, option keys and visibility flag.
struct ContourClass
{
    const char* colorLabel;
    const char* widthLabel;
    const char* colorKey;
    const char* widthKey;
    const char* visibleKey;
    bool* visible;
};

// The order is fixed by the setters below, which map 0 to index, 1 to intermediate, 2 to
// half-interval and the rest to extra contours. The same index also goes to the grid's
// GetContourWidth. The visibility pointers lead to globals, so a write through them outlives the
// dialog.
const ContourClass kClasses[KVRRealTimeContoursPreviewDialog::CLASS_COUNT] = {
    {"计曲线颜色：", "计曲线宽度：", "IndexContourColor", "IndexContourWidth", "IndexContourVisible",
     &g_bIndexContourVisible},
    {"首曲线颜色：", "首曲线宽度：", "IntermediateContourColor", "IntermediateContourWidth",
     "IntermediateContourVisible", &g_bIntermediateContourVisible},
    {"间曲线颜色：", "间曲线宽度：", "HalfIntervalContourColor", "HalfIntervalContourWidth",
     "HalfIntervalContourVisible", &g_bHalfIntervalContourVisible},
    {"助曲线颜色：", "助曲线宽度：", "ExtraContourColor", "ExtraContourWidth", "ExtraContourVisible",
     &g_bExtraContourVisible},
};

void SetClassColor(EKC::EKGGrid* grid, int nClass, const EKC::EKColor3& color)
{
    switch (nClass) {
    case 0: grid->SetIndexContourColor(color); break;
    case 1: grid->SetIntermediateContourColor(color); break;
    case 2: grid->SetHalfIntervalContourColor(color); break;
    default: grid->SetExtraContourColor(color); break;
    }
}

void SetClassWidth(EKC::EKGGrid* grid, int nClass, float width)
{
    switch (nClass) {
    case 0: grid->SetIndexContourWidth(width); break;
    case 1: grid->SetIntermediateContourWidth(width); break;
    case 2: grid->SetHalfIntervalContourWidth(width); break;
    default: grid->SetExtraContourWidth(width); break;
    }
}

// Gives null without an engine or a scene. A non-null result therefore also tells the callers that
// engine->scene can be used.
EKC::EKGGrid* Grid(KVREngine* engine)
{
    return engine && engine->scene ? engine->scene->GetRenderArgs()->GetGGrid() : nullptr;
}

// A non-negative number with at most one decimal and no leading zero.
KVRInputTextWidget* NumberInput(const QString& label, const QString& unit, QWidget* parent)
{
    auto* input = new KVRInputTextWidget(label, unit, parent);
    input->m_pLineEdit->setFixedWidth(40);
    // Accepts "0", "0.5", "12" and "12." but not "05" or "1.25". Zero has to be typeable as the
    // start of "0.5"; TakeNumber is what keeps a plain 0 away from the grid.
    input->m_pLineEdit->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("^(([1-9]{1}\\d*)|(0{1}))(\\.\\d{0,1})?$")), input->m_pLineEdit));
    return input;
}

// One decimal matches what the validator of NumberInput accepts.
QString OneDecimal(float value)
{
    return QString::number(value, 'f', 1);
}

EKC::EKColor3 ColorOf(const KVRSetColorWidget* widget)
{
    EKC::EKColor3 color;
    QColorToEKColor3(widget->m_color, color);
    return color;
}

// The typed value when it is above 0 and differs from current by 1e-6 or more.
bool TakeNumber(const KVRInputTextWidget* input, float& current)
{
    // Empty or unfinished text reads as 0 and is refused, so current keeps the last usable number:
    // with 2.5 in current, clearing the field changes nothing and typing "3" sets 3.0. Writing the
    // test as !(value > 0) refuses NaN too.
    const float value = input->m_pLineEdit->text().toFloat();
    if (!(value > 0.0f) || std::fabs(value - current) < 1e-6f)
        return false;
    current = value;
    return true;
}

} // namespace

// Only builds and connects the controls. The grid's values arrive with SetEngine, and the edit
// handlers return early while there is no grid.
KVRRealTimeContoursPreviewDialog::KVRRealTimeContoursPreviewDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pOptionModel(new KVRUserOptionSetModel(this))
    , m_pIntervalInput(NumberInput(QStringLiteral("等高距：  "), QStringLiteral("米"), this))
    , m_pSelectedColorWidget(new KVRSetColorWidget(QStringLiteral("选中线颜色："), true, this))
    , m_pSaveButton(new KVRPushButton(QStringLiteral("保存"), this))
    , m_pCancelButton(new KVRPushButton(QStringLiteral("取消"), this))
{
    SetTitle(QStringLiteral("等高线设置"));
    setFixedSize(420, 350);
    setModal(false);
    for (int i = 0; i < CLASS_COUNT; ++i) {
        m_apClassColorWidget[i] = new KVRSetColorWidget(QString::fromUtf8(kClasses[i].colorLabel), true, this);
        m_apWidthInput[i] = NumberInput(QString::fromUtf8(kClasses[i].widthLabel), QStringLiteral("像素"), this);
        m_apVisibleBox[i] = new KVRCheckBox(this);
        m_apVisibleBox[i]->setFixedHeight(25);
    }

    auto* intervalGroup = new QGroupBox(QStringLiteral("线距设置"), this);
    auto* intervalLayout = new QHBoxLayout(intervalGroup);
    intervalLayout->setContentsMargins(10, 10, 10, 10);
    intervalLayout->setSpacing(10);
    intervalLayout->addWidget(m_pIntervalInput);
    intervalLayout->addStretch();

    auto* colorGroup = new QGroupBox(QStringLiteral("颜色设置"), this);
    auto* colorLayout = new QGridLayout(colorGroup);
    colorLayout->setContentsMargins(10, 10, 10, 10);
    colorLayout->setHorizontalSpacing(5);
    colorLayout->setVerticalSpacing(10);
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    colorLayout->addWidget(m_pSelectedColorWidget, 0, 1, topLeft);
    // Row 0 belongs to the selected-line colour, so class i sits in row i + 1, with its box,
    // colour and width in columns 0 to 2.
    for (int i = 0; i < CLASS_COUNT; ++i) {
        const bool index = i == 0;
        colorLayout->addWidget(m_apVisibleBox[i], i + 1, 0, index ? Qt::AlignCenter : topLeft);
        colorLayout->addWidget(m_apClassColorWidget[i], i + 1, 1, index ? Qt::AlignVCenter : topLeft);
        colorLayout->addWidget(m_apWidthInput[i], i + 1, 2, index ? Qt::AlignVCenter : topLeft);
    }
    colorLayout->setColumnMinimumWidth(1, 185);
    colorLayout->setColumnMinimumWidth(2, 20);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_pSaveButton);
    buttons->addSpacing(60);
    buttons->addWidget(m_pCancelButton);
    buttons->addStretch();

    auto* content = new QVBoxLayout();
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(10);
    content->addWidget(intervalGroup);
    content->addWidget(colorGroup);
    content->addLayout(buttons);
    content->addStretch();
    AddContentLayout(content);

    connect(m_pSaveButton, &QPushButton::clicked, this, [this] {
        // The flag must be set before close(), because BeforeClose reads it to choose between
        // storing and restoring. Cancel closes without it.
        m_bSaved = true;
        close();
    });
    connect(m_pCancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_pIntervalInput, &KVRInputTextWidget::SignalTextChanged, this, [this] { ApplyEdits(); });
    connect(m_pSelectedColorWidget, &KVRSetColorWidget::SignalSelectedColor, this, [this] { ApplyEdits(); });
    // Colour and width edits need no class number, since ApplyEdits compares every control with
    // its kept value. The box handler captures i by value to know which class it switches.
    for (int i = 0; i < CLASS_COUNT; ++i) {
        connect(m_apWidthInput[i], &KVRInputTextWidget::SignalTextChanged, this, [this] { ApplyEdits(); });
        connect(m_apClassColorWidget[i], &KVRSetColorWidget::SignalSelectedColor, this, [this] { ApplyEdits(); });
        connect(m_apVisibleBox[i], &QCheckBox::stateChanged, this, [this, i] { SwitchClass(i); });
    }
}

// Fills each working member together with its initial twin, so that RestoreGrid can later undo
// whatever the edits changed. Without a grid only the engine pointer is kept.
void KVRRealTimeContoursPreviewDialog::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    EKC::EKGGrid* grid = Grid(pEngine);
    if (!grid)
        return;
    m_fInterval = m_fInitialInterval = grid->m_fContourInterval;
    m_pIntervalInput->m_pLineEdit->setText(OneDecimal(m_fInterval));
    m_selectedColor = m_initialSelectedColor = grid->m_SelectedContourColor;
    EKColor3ToQColor(m_selectedColor, m_pSelectedColorWidget);
    for (int i = 0; i < CLASS_COUNT; ++i) {
        m_afWidth[i] = m_afInitialWidth[i] = grid->GetContourWidth(i);
        m_apWidthInput[i]->m_pLineEdit->setText(OneDecimal(m_afWidth[i]));
    }
    for (int i = 0; i < CLASS_COUNT; ++i) {
        QString stored;
        // Class colours come from the stored options and not from the grid, which holds
        // m_hiddenColor for a hidden class. Text that isn't a number gives the value 0.
        m_pOptionModel->SelectUserOptionsValue(QString::fromUtf8(kClasses[i].colorKey), stored);
        // The colour must be in m_aClassColor before the box is set below, because SwitchClass
        // reads it from there.
        m_aClassColor[i] = m_aInitialClassColor[i] = EKC::EKColor3(uint32_t(stored.toUInt()));
        EKColor3ToQColor(m_aClassColor[i], m_apClassColorWidget[i]);
        const bool visible = *kClasses[i].visible;
        m_abInitialVisible[i] = visible;
        // A box that turns on gives the grid the stored colour through its switch.
        m_apVisibleBox[i]->setChecked(visible);
        // An unchecked box that stays unchecked emits no stateChanged, so SwitchClass doesn't run
        // and the hidden state is set up here.
        if (!visible) {
            m_apClassColorWidget[i]->setEnabled(false);
            m_apWidthInput[i]->setEnabled(false);
            SetClassColor(grid, i, m_hiddenColor);
        }
    }
}

// Serves all number and colour controls: each is compared with its working member, and only real
// differences reach the grid. The scene is refreshed once at the end, whether or not something
// changed.
void KVRRealTimeContoursPreviewDialog::ApplyEdits()
{
    EKC::EKGGrid* grid = Grid(m_pEngine);
    if (!grid)
        return;
    if (TakeNumber(m_pIntervalInput, m_fInterval))
        grid->m_fContourInterval = m_fInterval;
    const EKC::EKColor3 selected = ColorOf(m_pSelectedColorWidget);
    if (selected != m_selectedColor) {
        m_selectedColor = selected;
        grid->m_SelectedContourColor = selected;
    }
    for (int i = 0; i < CLASS_COUNT; ++i) {
        const EKC::EKColor3 color = ColorOf(m_apClassColorWidget[i]);
        // The comparison matters for hidden classes, as writing every picker's colour to the grid
        // would replace their m_hiddenColor and show them again.
        if (color != m_aClassColor[i]) {
            m_aClassColor[i] = color;
            SetClassColor(grid, i, color);
        }
    }
    for (int i = 0; i < CLASS_COUNT; ++i)
        if (TakeNumber(m_apWidthInput[i], m_afWidth[i]))
            SetClassWidth(grid, i, m_afWidth[i]);
    m_pEngine->scene->Refresh();
}

// Only the grid's colour changes. The chosen colour stays in m_aClassColor while the class is
// hidden, so checking the box again brings it back.
void KVRRealTimeContoursPreviewDialog::SwitchClass(int nClass)
{
    const bool checked = m_apVisibleBox[nClass]->isChecked();
    m_apClassColorWidget[nClass]->setEnabled(checked);
    m_apWidthInput[nClass]->setEnabled(checked);
    EKC::EKGGrid* grid = Grid(m_pEngine);
    if (!grid)
        return;
    SetClassColor(grid, nClass, checked ? m_aClassColor[nClass] : m_hiddenColor);
    m_pEngine->scene->Refresh();
}

// Numbers and colours are taken from the working members, not from the grid, so a hidden class
// keeps its own colour in the options instead of m_hiddenColor.
void KVRRealTimeContoursPreviewDialog::SaveOptions()
{
    // Six significant digits are stored, without trailing zeros: 2.5 gives "2.5" and 2.0 gives
    // "2". Colours are stored as the decimal text of their RGBA number, which SetEngine parses
    // with toUInt.
    const auto number = [](float value) { return QString::number(value, 'g', 6); };
    const auto color = [](const EKC::EKColor3& value) { return QString::number(value.GetAsRGBA()); };
    m_pOptionModel->UpdateUserOptionsSet(QStringLiteral("ContourInterval"), number(m_fInterval));
    m_pOptionModel->UpdateUserOptionsSet(QStringLiteral("SelectedContourColor"), color(m_selectedColor));
    for (int i = 0; i < CLASS_COUNT; ++i) {
        m_pOptionModel->UpdateUserOptionsSet(QString::fromUtf8(kClasses[i].colorKey), color(m_aClassColor[i]));
        m_pOptionModel->UpdateUserOptionsSet(QString::fromUtf8(kClasses[i].widthKey), number(m_afWidth[i]));
    }
    // Option and global flag are updated together. SetEngine reads the global, so a dialog opened
    // later starts from the visibility saved here.
    for (int i = 0; i < CLASS_COUNT; ++i) {
        const bool checked = m_apVisibleBox[i]->isChecked();
        m_pOptionModel->UpdateUserOptionsSet(QString::fromUtf8(kClasses[i].visibleKey),
                                             checked ? QStringLiteral("1") : QStringLiteral("0"));
        *kClasses[i].visible = checked;
    }
}

// Works from the initial copies taken in SetEngine, not from the controls, which keep showing the
// edited values.
void KVRRealTimeContoursPreviewDialog::RestoreGrid()
{
    // The flags come before the grid test, so they are put back even when the grid is gone.
    for (int i = 0; i < CLASS_COUNT; ++i)
        *kClasses[i].visible = m_abInitialVisible[i];
    EKC::EKGGrid* grid = Grid(m_pEngine);
    if (!grid)
        return;
    grid->m_fContourInterval = m_fInitialInterval;
    grid->m_SelectedContourColor = m_initialSelectedColor;
    for (int i = 0; i < CLASS_COUNT; ++i) {
        // A class that began hidden gets m_hiddenColor again, even if it was switched on in
        // between; its stored colour would make it visible.
        SetClassColor(grid, i, m_abInitialVisible[i] ? m_aInitialClassColor[i] : m_hiddenColor);
        SetClassWidth(grid, i, m_afInitialWidth[i]);
    }
    m_pEngine->scene->Refresh();
}

bool KVRRealTimeContoursPreviewDialog::BeforeClose()
{
    // Storing or restoring happens once. A repeated call agrees to close but writes nothing and
    // emits no further signals.
    if (m_bClosed)
        return true;
    m_bClosed = true;
    if (m_bSaved) {
        SaveOptions();
        emit SignalRecordUserOperation(QStringLiteral("0228"), QStringLiteral("01"), QString());
    } else {
        RestoreGrid();
        emit SignalRecordUserOperation(QStringLiteral("0228"), QStringLiteral("03"), QString());
    }
    // Sent after either outcome, once the options are stored or the grid is restored.
    emit SignalSetGUIEnabled(true);
    return true;
}

} // namespace KVR
