/*
 * Shows one position in editable fields and turns what is typed back into decimal degrees and a
 * height. The numbers live in m_dLon, m_dLat and m_dHeight, and the field texts are rewritten from
 * them. SetLonLat and SetHeight store a value, drop the connections, write the texts and connect
 * again. An entry takes the opposite path: its slot parses the fields of one notation, and
 * EnterLonLat stores the result, refreshes the notations in use and then emits. The constructor
 * makes no entry connections, so a first SetLonLat or SetHeight call is needed before typing has
 * an effect.
 */
#include "widget/kvrpointsapceinfo.h"

#include "widget/kvrenteredlineedit.h"
#include "widget/kvrstylepagetool.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace KVR {

namespace {

QLabel* Label(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// Fixed notation, so a tiny value never appears with an exponent: 116.6 gives "116.6000000000".
// The tenth decimal of a degree is about a hundredth of a millimetre on the ground.
QString TenDecimals(double value)
{
    return QString::number(value, 'f', 10);
}

// The field's number; 0 when its text is no (finite) number.
double NumberOf(const KVREnteredLineEdit* field)
{
    const double value = field->text().toDouble();
    return std::isfinite(value) ? value : 0.0;
}

// Degrees from the notation's fields; a degree text starting with "-" (also "-0") is negative.
double FromDegrees(const KVREnteredLineEdit* degrees, double minutes, double seconds)
{
    // The magnitude is built without the sign, which is applied to the whole sum afterwards.
    // "-11", 18 and 54.37 give 11 + 0.3 + 0.0151028, hence about -11.3151028. The sign is read
    // from the text because "-0" as a number would no longer compare below zero.
    const double value = minutes / 60.0 + std::fabs(NumberOf(degrees)) + seconds / 60.0 / 60.0;
    return degrees->text().startsWith(QLatin1Char('-')) ? -value : value;
}

// One coordinate in whole degrees, minutes and seconds and in degrees and decimal minutes.
struct Sexagesimal
{
    QString degrees;
    QString wholeMinutes;
    QString seconds;
    QString decimalMinutes;
};

Sexagesimal ToSexagesimal(double value)
{
    const double d = std::fabs(value);
    const double wholeDegrees = std::trunc(d);
    const double minutes = (d - wholeDegrees) * 60.0;
    const double wholeMinutes = std::trunc(minutes);
    const double seconds = (minutes - wholeMinutes) * 60.0;
    const long long degrees = static_cast<long long>(wholeDegrees);
    Sexagesimal result;
    // "-0" keeps the sign of a value between -1 and 0.
    result.degrees = degrees == 0 && value < 0 ? QStringLiteral("-0") : QString::number(value < 0 ? -degrees : degrees);
    result.wholeMinutes = QString::number(static_cast<long long>(wholeMinutes));
    result.seconds = QString::number(seconds, 'f', 4);
    result.decimalMinutes = QString::number(minutes, 'f', 4);
    return result;
}

} // namespace

XSTab::XSTab(QWidget* parent)
    : QWidget(parent)
    , m_pLonEdit(new KVREnteredLineEdit(this))
    , m_pLatEdit(new KVREnteredLineEdit(this))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label("例如116.6°, 39.9°", this), 0, 0, 1, 3);
    grid->addWidget(Label("经度：", this), 1, 0);
    grid->addWidget(m_pLonEdit, 1, 1);
    grid->addWidget(Label("（-180~180）度", this), 1, 2);
    grid->addWidget(Label("纬度：", this), 2, 0);
    grid->addWidget(m_pLatEdit, 2, 1);
    grid->addWidget(Label("（-90~90）度", this), 2, 2);
}

DFMTab::DFMTab(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label("例如 11°18′54.37″, 39°13′46.57″", this), 0, 0, 1, 7);
    // Addresses of the members, so the loop below can create each field and store it in place.
    // Field i goes into column 1 + 2 * i and its unit into the column after it, which fills
    // columns 1 to 6 beside the label in column 0.
    KVREnteredLineEdit** fields[2][3] = {{&m_pLonDegreeEdit, &m_pLonMinuteEdit, &m_pLonSecondEdit},
        {&m_pLatDegreeEdit, &m_pLatMinuteEdit, &m_pLatSecondEdit}};
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(Label(row == 0 ? "经度：" : "纬度：", this), row + 1, 0);
        const char* units[3] = {"度", "分", "秒"};
        for (int i = 0; i < 3; ++i) {
            *fields[row][i] = new KVREnteredLineEdit(this);
            grid->addWidget(*fields[row][i], row + 1, 1 + 2 * i);
            grid->addWidget(Label(units[i], this), row + 1, 2 + 2 * i);
        }
    }
}

DFTab::DFTab(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label("例如 95°10.1702′, 49°12.4015′", this), 0, 0, 1, 5);
    // Same scheme as in DFMTab with two fields per row: the inputs take columns 1 and 3, the units
    // 2 and 4.
    KVREnteredLineEdit** fields[2][2] = {{&m_pLonDegreeEdit, &m_pLonMinuteEdit}, {&m_pLatDegreeEdit, &m_pLatMinuteEdit}};
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(Label(row == 0 ? "经度：" : "纬度：", this), row + 1, 0);
        const char* units[2] = {"度", "分"};
        for (int i = 0; i < 2; ++i) {
            *fields[row][i] = new KVREnteredLineEdit(this);
            grid->addWidget(*fields[row][i], row + 1, 1 + 2 * i);
            grid->addWidget(Label(units[i], this), row + 1, 2 + 2 * i);
        }
    }
}

// Builds the decimal fields and the tabs in either mode and hides the set that the mode does not
// use, so both sets of pointers stay valid. Only the anchor box depends on the mode for its
// existence.
KVRPointSapceInfo::KVRPointSapceInfo(int mode, QWidget* parent)
    : QWidget(parent)
    , m_nMode(mode)
{
    QLabel* lonLabel = Label("经度：", this);
    QLabel* latLabel = Label("纬度：", this);
    m_pLonEdit = new KVREnteredLineEdit(this);
    m_pLatEdit = new KVREnteredLineEdit(this);
    m_pTabWidget = new QTabWidget(this);
    m_pXSTab = new XSTab(m_pTabWidget);
    m_pDFMTab = new DFMTab(m_pTabWidget);
    m_pDFTab = new DFTab(m_pTabWidget);
    m_pTabWidget->addTab(m_pXSTab, QStringLiteral("小数格式"));
    m_pTabWidget->addTab(m_pDFMTab, QStringLiteral("度分秒格式"));
    m_pTabWidget->addTab(m_pDFTab, QStringLiteral("度分格式"));
    m_pHeightEdit = new KVREnteredLineEdit(this);
    // The height starts out locked; the owner can unlock it through GetHeightEdit.
    m_pHeightEdit->setEnabled(false);
    m_pHeightModeComboBox = KVRStylePageTool::CreateHeightModeBox(this);

    auto* layout = new QVBoxLayout(this);
    const auto addRow = [layout](QWidget* label, QWidget* field, bool stretch) {
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(field);
        if (stretch)
            row->addStretch();
        layout->addLayout(row);
    };
    addRow(lonLabel, m_pLonEdit, false);
    addRow(latLabel, m_pLatEdit, false);
    layout->addWidget(m_pTabWidget);
    addRow(Label("高度：", this), m_pHeightEdit, false);
    addRow(Label("高度模式：", this), m_pHeightModeComboBox, true);
    // Outside mode 2 the anchor box stays null, so callers of GetAnchorBox must check for that.
    if (mode == 2) {
        m_pAnchorComboBox = new QComboBox(this);
        m_pAnchorComboBox->addItems({QStringLiteral("底部中心"), QStringLiteral("顶部中心"), QStringLiteral("中心")});
        addRow(Label("位置锚点：", this), m_pAnchorComboBox, true);
    }
    layout->addStretch();

    if (mode == 1) {
        for (QWidget* widget : {static_cast<QWidget*>(lonLabel), static_cast<QWidget*>(latLabel),
                 static_cast<QWidget*>(m_pLonEdit), static_cast<QWidget*>(m_pLatEdit)})
            widget->hide();
    } else if (mode == 2) {
        m_pTabWidget->hide();
    }
}

// Takes the values as they are, without a range check, and emits nothing. The values are stored
// first because WritePosition reads the members. The connections must be dropped before
// ConnectFields runs, or each further call would add another set and one entry would run its slot
// several times.
void KVRPointSapceInfo::SetLonLat(double lon, double lat)
{
    m_dLon = lon;
    m_dLat = lat;
    DisconnectFields();
    WritePosition();
    ConnectFields();
}

// Disconnecting covers the position fields as well, so this call also makes or renews their
// connections.
void KVRPointSapceInfo::SetHeight(double height)
{
    m_dHeight = height;
    DisconnectFields();
    WriteHeight();
    ConnectFields();
}

void KVRPointSapceInfo::SetAnchorAlign(int align)
{
    if (!m_pAnchorComboBox)
        return;
    // The list shows bottom, top, centre while the code counts bottom, centre, top, so 1 selects
    // entry 2 and 2 selects entry 1. Any other code leaves the selection alone.
    static const int kIndexOfAlign[] = {0, 2, 1};
    if (align >= 0 && align < 3)
        m_pAnchorComboBox->setCurrentIndex(kIndexOfAlign[align]);
}

void KVRPointSapceInfo::WritePosition()
{
    // The tabs are hidden in mode 2 and stay unfilled; in mode 1 it is the two plain fields that
    // stay empty. Slots must therefore read the set that belongs to the mode.
    if (m_nMode == 2) {
        m_pLonEdit->setText(TenDecimals(m_dLon));
        m_pLatEdit->setText(TenDecimals(m_dLat));
        return;
    }
    m_pXSTab->m_pLonEdit->setText(TenDecimals(m_dLon));
    m_pXSTab->m_pLatEdit->setText(TenDecimals(m_dLat));

    const Sexagesimal lon = ToSexagesimal(m_dLon);
    m_pDFMTab->m_pLonDegreeEdit->setText(lon.degrees);
    m_pDFMTab->m_pLonMinuteEdit->setText(lon.wholeMinutes);
    m_pDFMTab->m_pLonSecondEdit->setText(lon.seconds);
    m_pDFTab->m_pLonDegreeEdit->setText(lon.degrees);
    m_pDFTab->m_pLonMinuteEdit->setText(lon.decimalMinutes);

    const Sexagesimal lat = ToSexagesimal(m_dLat);
    m_pDFMTab->m_pLatDegreeEdit->setText(lat.degrees);
    m_pDFMTab->m_pLatMinuteEdit->setText(lat.wholeMinutes);
    m_pDFMTab->m_pLatSecondEdit->setText(lat.seconds);
    m_pDFTab->m_pLatDegreeEdit->setText(lat.degrees);
    m_pDFTab->m_pLatMinuteEdit->setText(lat.decimalMinutes);
}

void KVRPointSapceInfo::WriteHeight()
{
    m_pHeightEdit->setText(TenDecimals(m_dHeight));
}

void KVRPointSapceInfo::DisconnectFields()
{
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
}

void KVRPointSapceInfo::ConnectField(KVREnteredLineEdit* field, void (KVRPointSapceInfo::*slot)())
{
    m_connections.append(connect(field, &QLineEdit::editingFinished, this, slot));
}

// Connects only the position fields that the mode shows, plus the height. The fields of one
// coordinate in one notation share a slot, since a change to any of them means reading them all
// again. Call it only after DisconnectFields.
void KVRPointSapceInfo::ConnectFields()
{
    if (m_nMode == 1) {
        ConnectField(m_pXSTab->m_pLonEdit, &KVRPointSapceInfo::SlotXiaoShuStyleLonChanged);
        ConnectField(m_pXSTab->m_pLatEdit, &KVRPointSapceInfo::SlotXiaoShuStyleLatChanged);
        for (KVREnteredLineEdit* field : {m_pDFMTab->m_pLonDegreeEdit, m_pDFMTab->m_pLonMinuteEdit, m_pDFMTab->m_pLonSecondEdit})
            ConnectField(field, &KVRPointSapceInfo::SlotDFMStyleLonChanged);
        for (KVREnteredLineEdit* field : {m_pDFMTab->m_pLatDegreeEdit, m_pDFMTab->m_pLatMinuteEdit, m_pDFMTab->m_pLatSecondEdit})
            ConnectField(field, &KVRPointSapceInfo::SlotDFMStyleLatChanged);
        for (KVREnteredLineEdit* field : {m_pDFTab->m_pLonDegreeEdit, m_pDFTab->m_pLonMinuteEdit})
            ConnectField(field, &KVRPointSapceInfo::SlotDFStyleLonChanged);
        for (KVREnteredLineEdit* field : {m_pDFTab->m_pLatDegreeEdit, m_pDFTab->m_pLatMinuteEdit})
            ConnectField(field, &KVRPointSapceInfo::SlotDFStyleLatChanged);
    } else if (m_nMode == 2) {
        ConnectField(m_pLonEdit, &KVRPointSapceInfo::SlotXiaoShuStyleLonChanged);
        ConnectField(m_pLatEdit, &KVRPointSapceInfo::SlotXiaoShuStyleLatChanged);
    }
    ConnectField(m_pHeightEdit, &KVRPointSapceInfo::SlotHeiChanged);
}

// Common end of the position slots. The members and texts are updated before the signal, so a
// receiver that calls GetLon or GetLat already sees the new position. There is no comparison with
// the old value, so an unchanged entry is emitted too.
void KVRPointSapceInfo::EnterLonLat(double lon, double lat)
{
    SetLonLat(lon, lat);
    emit SignalLonLatVauleChanged(lon, lat);
}

void KVRPointSapceInfo::SlotXiaoShuStyleLonChanged()
{
    const double lon = NumberOf(m_nMode == 2 ? m_pLonEdit : m_pXSTab->m_pLonEdit);
    // An entry of 200 becomes 180, and the field is rewritten to show it. The latitude comes from
    // the member, not from its text, and so keeps its full precision.
    EnterLonLat(std::clamp(lon, -180.0, 180.0), m_dLat);
}

void KVRPointSapceInfo::SlotXiaoShuStyleLatChanged()
{
    const double lat = NumberOf(m_nMode == 2 ? m_pLatEdit : m_pXSTab->m_pLatEdit);
    EnterLonLat(m_dLon, std::clamp(lat, -90.0, 90.0));
}

void KVRPointSapceInfo::SlotHeiChanged()
{
    // Must be read before SetHeight, which replaces the typed text with its ten-decimal form.
    m_dHeight = NumberOf(m_pHeightEdit);
    SetHeight(m_dHeight);
    emit SignalHeiValueChanged(m_dHeight);
}

// Reads all three fields whichever one was edited. Their texts hold seconds to four decimals, so
// after an edit here the stored longitude is only as fine as that, about 0.00000003 degrees.
void KVRPointSapceInfo::SlotDFMStyleLonChanged()
{
    EnterLonLat(FromDegrees(m_pDFMTab->m_pLonDegreeEdit, NumberOf(m_pDFMTab->m_pLonMinuteEdit),
                    NumberOf(m_pDFMTab->m_pLonSecondEdit)),
        m_dLat);
}

void KVRPointSapceInfo::SlotDFMStyleLatChanged()
{
    EnterLonLat(m_dLon, FromDegrees(m_pDFMTab->m_pLatDegreeEdit, NumberOf(m_pDFMTab->m_pLatMinuteEdit),
                            NumberOf(m_pDFMTab->m_pLatSecondEdit)));
}

// Decimal minutes already contain the seconds, so zero is passed for them: "95" and "10.1702" give
// 95 + 10.1702 / 60, about 95.1695033.
void KVRPointSapceInfo::SlotDFStyleLonChanged()
{
    EnterLonLat(FromDegrees(m_pDFTab->m_pLonDegreeEdit, NumberOf(m_pDFTab->m_pLonMinuteEdit), 0.0), m_dLat);
}

void KVRPointSapceInfo::SlotDFStyleLatChanged()
{
    EnterLonLat(m_dLon, FromDegrees(m_pDFTab->m_pLatDegreeEdit, NumberOf(m_pDFTab->m_pLatMinuteEdit), 0.0));
}

} // namespace KVR
