/*
 * Builds the extrusion page and turns edits of its switches, value and mode into signals. The
 * constructor creates the widgets without connecting them, so a host can choose the feature kind
 * and fill in values first and call ConnectSignals afterwards without setting off reports. From
 * then on the stretch switch decides which controls are enabled, while the value, mode and
 * visibility slots emit the whole set of five values, whichever one changed. The embedded style
 * pages are enabled, disabled or hidden here, but their contents are not part of these reports.
 */
#include "widget/kvrstretchpropertyinfo.h"

#include "widget/kvrareastyleinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrstylepagetool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <initializer_list>

namespace KVR {

using KVRStylePageTool::FlagOfState;

namespace {

QFrame* HorizontalLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* RowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

QSpacerItem* RowSpacer()
{
    return new QSpacerItem(15, 5, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// The side-wall and end-face pages follow their own custom-style switch.
void FollowCustomSwitch(KVRAreaStyleInfo* page)
{
    // The page is enabled first, because children of a disabled widget stay disabled in Qt. The
    // slot is then called by hand with the switch's present state, since enabling a page makes its
    // check box emit no stateChanged.
    page->setEnabled(true);
    page->SlotCustomStyleCheckedChanged(page->GetCustomStyleCheckBox()->isChecked() ? Qt::Checked : Qt::Unchecked);
}

} // namespace

KVRStretchPropertyInfo::KVRStretchPropertyInfo(KVREngine* engine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(engine)
{
    m_pStretchCheckBox = new QCheckBox(QStringLiteral("启用拉伸"), this);

    // An optional minus, 0 or up to ten digits without a leading zero, up to six decimals; or empty.
    auto* validator = new QRegExpValidator(
        QRegExp(QStringLiteral("^(-?[0]|-?[1-9][0-9]{0,9})(?:\\.\\d{1,6})?$|(^\\t?$)"), Qt::CaseSensitive), this);
    m_pValueEdit = new QLineEdit(this);
    // The validator restrains typing only: -12.5 and 0.25 can be entered, 012 and 1.1234567
    // cannot. Text set by SetStretchValue is shown as given.
    m_pValueEdit->setValidator(validator);
    m_pValueEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pValueEdit->setFixedWidth(60);

    m_pModeComboBox = new QComboBox(this);
    // The item order fixes the mode index used by SetStretchValue and the reports: 0 to the
    // surface, 1 to an altitude, 2 by a length. Reordering the texts changes what hosts receive.
    m_pModeComboBox->addItems(
        {QStringLiteral("拉伸到地表"), QStringLiteral("拉伸到海拔多少米"), QStringLiteral("拉伸多少米")});

    m_pHeadCheckBox = new QCheckBox(QStringLiteral("前端可见"), this);
    m_pEndCheckBox = new QCheckBox(QStringLiteral("末端可见"), this);
    m_pSideCheckBox = new QCheckBox(QStringLiteral("立面可见"), this);

    m_pSideAreaPage = new KVRAreaStyleInfo(m_pEngine, this);
    m_pSideAreaPage->GetCustomStyleCheckBox()->setText(QStringLiteral("自定义立面风格"));
    m_pEndLineCheckBox = new QCheckBox(QStringLiteral("自定义末端线风格"), this);
    m_pEndLineSeparator = HorizontalLine(this);
    m_pEndLinePage = new KVRLineStyleInfo(m_pEngine, this);
    m_pEndAreaPage = new KVRAreaStyleInfo(m_pEngine, this);
    m_pEndAreaPage->GetCustomStyleCheckBox()->setText(QStringLiteral("自定义末端面风格"));
    // The area pages are dialogs; here they are panels inside this page.
    for (KVRAreaStyleInfo* area : {m_pSideAreaPage, m_pEndAreaPage}) {
        // Changing the window flags hides a widget, so show has to follow.
        area->setWindowFlags(Qt::Widget);
        area->show();
    }

    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(m_pStretchCheckBox);
    switchRow->addItem(RowSpacer());

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(RowLabel(QStringLiteral("  拉伸值："), this));
    valueRow->addWidget(m_pValueEdit);
    valueRow->addWidget(RowLabel(QStringLiteral("  拉伸方式："), this));
    valueRow->addWidget(m_pModeComboBox, 129);

    auto* partsRow = new QHBoxLayout;
    partsRow->addItem(RowSpacer());
    partsRow->addWidget(m_pHeadCheckBox);
    partsRow->addWidget(m_pEndCheckBox);
    partsRow->addWidget(m_pSideCheckBox);

    // Row and spacer are members because SetFeatureKind takes the spacer out again for polygons.
    m_pEndLineRow = new QHBoxLayout;
    m_pEndLineRow->addWidget(m_pEndLineCheckBox);
    m_pEndLineSpacer = RowSpacer();
    m_pEndLineRow->addItem(m_pEndLineSpacer);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(switchRow);
    layout->addWidget(HorizontalLine(this));
    layout->addLayout(valueRow);
    layout->addLayout(partsRow);
    layout->addWidget(m_pSideAreaPage);
    layout->addLayout(m_pEndLineRow);
    layout->addWidget(m_pEndLineSeparator);
    layout->addWidget(m_pEndLinePage);
    layout->addWidget(m_pEndAreaPage);
    // Takes up the spare height, so the rows stay together at the top when pages are hidden.
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Parts are only hidden here and never shown again, so a page serves one kind: after 0 and then 1,
// both the end face and the end line are hidden.
void KVRStretchPropertyInfo::SetFeatureKind(int kind)
{
    m_nFeatureKind = kind;
    if (kind == 0) {
        m_pEndAreaPage->hide();
    } else if (kind == 1) {
        m_pEndLineCheckBox->hide();
        if (m_pEndLineSpacer) {
            // removeItem gives ownership back to the caller, hence the delete. The null pointer
            // lets a second call with kind 1 pass over this block.
            m_pEndLineRow->removeItem(m_pEndLineSpacer);
            delete m_pEndLineSpacer;
            m_pEndLineSpacer = nullptr;
        }
        m_pEndLineSeparator->hide();
        m_pEndLinePage->hide();
    }
}

// Once signals are connected, each widget that really changes sends its own report, while the
// later ones still hold their old values. Changing the value and the head flag in one call gives
// two reports, the first with the old head flag.
void KVRStretchPropertyInfo::SetStretchValue(QString value, int modeIndex, bool head, bool end, bool side)
{
    m_pValueEdit->setText(value);
    m_pModeComboBox->setCurrentIndex(modeIndex);
    m_pHeadCheckBox->setChecked(head);
    m_pEndCheckBox->setChecked(end);
    m_pSideCheckBox->setChecked(side);
}

// Call it once: a second call would make each change run its slot twice.
void KVRStretchPropertyInfo::ConnectSignals()
{
    connect(m_pStretchCheckBox, &QCheckBox::stateChanged, this, &KVRStretchPropertyInfo::SlotStretchCustomCheckeChange);
    connect(
        m_pEndLineCheckBox, &QCheckBox::stateChanged, this, &KVRStretchPropertyInfo::SlotMoDuanCustomStyleCheckChanged);
    // textChanged also fires for text set by code, unlike textEdited.
    connect(m_pValueEdit, &QLineEdit::textChanged, this, &KVRStretchPropertyInfo::SlotStretchValueChanged);
    connect(m_pModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &KVRStretchPropertyInfo::SlotStretchStyleChanged);
    connect(m_pHeadCheckBox, &QCheckBox::stateChanged, this, &KVRStretchPropertyInfo::SlotQianDuanVisibleCheckChanged);
    connect(m_pEndCheckBox, &QCheckBox::stateChanged, this, &KVRStretchPropertyInfo::SlotMoDuanVisibleCheckChanged);
    connect(m_pSideCheckBox, &QCheckBox::stateChanged, this, &KVRStretchPropertyInfo::SlotLiMianVisibleCheckChanged);
}

QString KVRStretchPropertyInfo::GetStretchValue()
{
    m_strStretchValue = m_pValueEdit->text();
    return m_strStretchValue;
}

// Read from the box and not from m_nStretchStyle, which changes only in its slot, so the answer
// also holds before ConnectSignals. It is -1 when no mode is selected.
int KVRStretchPropertyInfo::GetStretchStyle() const
{
    return m_pModeComboBox->currentIndex();
}

bool KVRStretchPropertyInfo::IsHeadVisible() const
{
    return m_pHeadCheckBox->isChecked();
}

bool KVRStretchPropertyInfo::IsEndVisible() const
{
    return m_pEndCheckBox->isChecked();
}

bool KVRStretchPropertyInfo::IsSideVisible() const
{
    return m_pSideCheckBox->isChecked();
}

// Being public, it can also be called directly to bring the controls into line with the switch
// before signals are connected. A partially checked state changes no control, but the signal is
// still emitted.
void KVRStretchPropertyInfo::SlotStretchCustomCheckeChange(int stretchChecked)
{
    const std::initializer_list<QWidget*> controls{
        m_pValueEdit, m_pModeComboBox, m_pHeadCheckBox, m_pEndCheckBox, m_pSideCheckBox, m_pEndLineCheckBox};
    if (stretchChecked == Qt::Unchecked) {
        for (QWidget* widget : controls)
            widget->setEnabled(false);
        // Switching off disables whole pages, whatever their own switches say; those switches keep
        // their state for the next time stretch is turned on.
        for (QWidget* page : std::initializer_list<QWidget*>{m_pSideAreaPage, m_pEndLinePage, m_pEndAreaPage})
            page->setEnabled(false);
    } else if (stretchChecked == Qt::Checked) {
        for (QWidget* widget : controls)
            widget->setEnabled(true);
        FollowCustomSwitch(m_pSideAreaPage);
        // The end line page opens only if its own switch is on, so turning stretch off and on
        // again does not unlock a page that was locked before.
        m_pEndLinePage->setEnabled(m_pEndLineCheckBox->isChecked());
        FollowCustomSwitch(m_pEndAreaPage);
    }
    // Emitted last, so listeners find the controls already in their new state.
    emit SignalStretchIsCheckChanged();
}

void KVRStretchPropertyInfo::SlotMoDuanCustomStyleCheckChanged(int moduanStyleChecked)
{
    // Only a full check opens the page; partially checked counts as off here.
    m_pEndLinePage->setEnabled(moduanStyleChecked == Qt::Checked);
    emit SignalStretchModuanLineIsCheckChanged();
}

void KVRStretchPropertyInfo::SlotStretchValueChanged(QString stretchValue)
{
    m_strStretchValue = stretchValue;
    ReportValues();
}

void KVRStretchPropertyInfo::SlotStretchStyleChanged(int stretchStyle)
{
    m_nStretchStyle = stretchStyle;
    ReportValues();
}

// The changed flag comes from the state passed in and the other two from their boxes. A partially
// checked state repeats the last flag stored by this slot, which is false until the first full
// check. The end and side slots work the same way.
void KVRStretchPropertyInfo::SlotQianDuanVisibleCheckChanged(int qianduanChecked)
{
    m_bHead = FlagOfState(qianduanChecked, m_bHead);
    emit SignalStretchValueChanged(m_pValueEdit->text(), m_pModeComboBox->currentIndex(), m_bHead,
        m_pEndCheckBox->isChecked(), m_pSideCheckBox->isChecked());
}

void KVRStretchPropertyInfo::SlotMoDuanVisibleCheckChanged(int moduanChecked)
{
    m_bEnd = FlagOfState(moduanChecked, m_bEnd);
    emit SignalStretchValueChanged(m_pValueEdit->text(), m_pModeComboBox->currentIndex(),
        m_pHeadCheckBox->isChecked(), m_bEnd, m_pSideCheckBox->isChecked());
}

void KVRStretchPropertyInfo::SlotLiMianVisibleCheckChanged(int limianChecked)
{
    m_bSide = FlagOfState(limianChecked, m_bSide);
    emit SignalStretchValueChanged(m_pValueEdit->text(), m_pModeComboBox->currentIndex(),
        m_pHeadCheckBox->isChecked(), m_pEndCheckBox->isChecked(), m_bSide);
}

// Reads all five values afresh from the widgets, so the report does not depend on the cached
// members being up to date.
void KVRStretchPropertyInfo::ReportValues()
{
    emit SignalStretchValueChanged(m_pValueEdit->text(), m_pModeComboBox->currentIndex(),
        m_pHeadCheckBox->isChecked(), m_pEndCheckBox->isChecked(), m_pSideCheckBox->isChecked());
}

} // namespace KVR
