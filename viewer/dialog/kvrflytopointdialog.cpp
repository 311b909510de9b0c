/*
 * Turns a typed coordinate into a camera flight and, if asked, a landmark. Finishing an edit in
 * any coordinate field runs a slot that parses its tab and calls SetCoordinates, which stores the
 * pair and rewrites all three tabs from it. SlotDoFly does not use the stored pair: it parses the
 * text of the current tab again, checks or limits it, adds the landmark, flies and closes. The
 * engine and the scene tree are set from outside, and without them the flight or the landmark is
 * skipped.
 */
#include "dialog/kvrflytopointdialog.h"

#include "dialog/kvrflytopointtabs.h"
#include "dialog/kvrprompt.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dscene.h"
#include "ekiconpointstyle3d.h"
#include "ekspherecamera.h"
#include "ektextstyle.h"
#include "engine/kvrengine.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrscenedatatreewidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace KVR {

namespace {

// |degrees| + minutes / 60 + seconds / 3600, negative when the degrees text starts with "-".
double Sexagesimal(const QLineEdit* degrees, const QLineEdit* minutes, const QLineEdit* seconds)
{
    // The parts are added to the magnitude and the sign is applied last, otherwise the minutes of
    // a southern or western value would pull it towards zero. "-11", "18", "54" gives 11 + 0.3 +
    // 0.015, so -11.315. Empty text counts as 0.
    double value = std::fabs(degrees->text().toDouble()) + minutes->text().toDouble() / 60.0;
    // The tab with degrees and minutes passes null for the seconds.
    if (seconds)
        value += seconds->text().toDouble() / 3600.0;
    // The sign comes from the text because "-0" parses to a zero that does not compare below 0.
    // "-0" with 30 minutes has to give -0.5.
    return degrees->text().startsWith(QLatin1Char('-')) ? -value : value;
}

// Whole degrees, minutes and seconds of a value; "-0" keeps the sign of a value above -1.
struct Parts
{
    QString degrees;
    double minutes = 0.0;
    int wholeMinutes = 0;
    double seconds = 0.0;
};

// Inverse of Sexagesimal, serving both tabs: one shows the fractional minutes, the other the whole
// minutes and seconds. -11.315 gives "-11" with 18.9 minutes, or 18 minutes and 54 seconds.
Parts Split(double value)
{
    const double a = std::fabs(value);
    const long long d = static_cast<long long>(a);
    Parts parts;
    parts.minutes = (a - double(d)) * 60.0;
    parts.wholeMinutes = static_cast<int>(parts.minutes);
    parts.seconds = (parts.minutes - parts.wholeMinutes) * 60.0;
    // Only the degrees carry the sign. -0.25 becomes "-0" and 15 minutes, since a plain "0" would
    // read back as +0.25.
    if (value < 0.0)
        parts.degrees = d == 0 ? QStringLiteral("-0") : QString::number(-d);
    else
        parts.degrees = QString::number(d);
    return parts;
}

// Out of range sexagesimal input flies just inside it.
double Limit(double value, double bound, double inside)
{
    // The bound itself counts as outside: a longitude of 180 becomes 179.888888, while 179.95
    // passes unchanged.
    if (value >= bound)
        return inside;
    if (value <= -bound)
        return -inside;
    return value;
}

double LimitLon(double value)
{
    return Limit(value, 180.0, 179.888888);
}

double LimitLat(double value)
{
    return Limit(value, 90.0, 89.888888);
}

} // namespace

KVRFlyToPointDialog::KVRFlyToPointDialog(QWidget* parent)
    : QDialog(parent)
    , m_pTabWidget(new QTabWidget(this))
    , m_pXiaoShuTab(new XiaoShuTab())
    , m_pDuFenTab(new DuFenTab())
    , m_pDuFenMiaoTab(new DuFenMiaoTab())
    , m_pHeightEdit(new KVREnteredLineEdit(this))
    , m_pLandmarkBox(new QCheckBox(QStringLiteral("添加我的地标"), this))
    , m_pOkButton(new QPushButton(QStringLiteral("确定"), this))
{
    setWindowTitle(QStringLiteral("飞到坐标点"));
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));
    resize(320, 230);
    // The tabs are created without a parent; addTab takes them over. Their order fixes the indices
    // 0, 1 and 2 that SlotDoFly tests.
    m_pTabWidget->addTab(m_pXiaoShuTab, QStringLiteral("小数格式"));
    m_pTabWidget->addTab(m_pDuFenTab, QStringLiteral("度分格式"));
    m_pTabWidget->addTab(m_pDuFenMiaoTab, QStringLiteral("度分秒格式"));
    m_pHeightEdit->setValidator(NewDecimalCoordinateValidator(m_pHeightEdit));
    // Keeps Enter in a text field from pressing this button, as QDialog does with an auto-default
    // one, so finishing an edit does not start the flight.
    m_pOkButton->setAutoDefault(false);

    auto* height = new QHBoxLayout();
    height->addWidget(new QLabel(QStringLiteral("高度："), this));
    height->addWidget(m_pHeightEdit);
    height->addWidget(new QLabel(QStringLiteral("米"), this));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_pOkButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabWidget);
    layout->addLayout(height);
    layout->addWidget(m_pLandmarkBox);
    layout->addLayout(buttons);

    connect(m_pOkButton, &QPushButton::released, this, &KVRFlyToPointDialog::SlotDoFly);
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, &KVRFlyToPointDialog::SlotCurrentTabChanged);
    ConnectEditing();
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    // The dialog has to be created on the heap, and callers must not keep its pointer after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // The close button, Esc and the close after a flight all finish the dialog once.
    connect(this, &QDialog::finished, this, [this] { emit SignalSetGUIEnabled(true); });
}

void KVRFlyToPointDialog::ConnectEditing()
{
    using D = KVRFlyToPointDialog;
    // Each connection is kept in m_editing so that DisconnectEditing can drop exactly these and no
    // other connection of the fields.
    const auto link = [this](QLineEdit* edit, void (D::*slot)()) {
        m_editing << connect(edit, &QLineEdit::editingFinished, this, slot);
    };
    link(m_pXiaoShuTab->m_pLonEdit, &D::SlotXiaoShuStyleLonChanged);
    link(m_pXiaoShuTab->m_pLatEdit, &D::SlotXiaoShuStyleLatChanged);
    link(m_pDuFenTab->m_pLonDegreeEdit, &D::SlotDFStyleLonChanged);
    link(m_pDuFenTab->m_pLonMinuteEdit, &D::SlotDFStyleLonChanged);
    link(m_pDuFenTab->m_pLatDegreeEdit, &D::SlotDFStyleLatChanged);
    link(m_pDuFenTab->m_pLatMinuteEdit, &D::SlotDFStyleLatChanged);
    link(m_pDuFenMiaoTab->m_pLonDegreeEdit, &D::SlotDFMStyleLonChanged);
    link(m_pDuFenMiaoTab->m_pLonMinuteEdit, &D::SlotDFMStyleLonChanged);
    link(m_pDuFenMiaoTab->m_pLonSecondEdit, &D::SlotDFMStyleLonChanged);
    link(m_pDuFenMiaoTab->m_pLatDegreeEdit, &D::SlotDFMStyleLatChanged);
    link(m_pDuFenMiaoTab->m_pLatMinuteEdit, &D::SlotDFMStyleLatChanged);
    link(m_pDuFenMiaoTab->m_pLatSecondEdit, &D::SlotDFMStyleLatChanged);
}

void KVRFlyToPointDialog::DisconnectEditing()
{
    for (const QMetaObject::Connection& connection : m_editing)
        disconnect(connection);
    // Without this, each SetCoordinates call would add twelve more dead handles to the list.
    m_editing.clear();
}

void KVRFlyToPointDialog::SetCoordinates(double dLon, double dLat)
{
    m_dLon = dLon;
    m_dLat = dLat;
    // The editing slots are detached while the fields are rewritten. This often runs inside one of
    // those very slots; Qt does not call a connection made during an emission in that same
    // emission, so reconnecting at the end causes no recursion.
    DisconnectEditing();
    m_pXiaoShuTab->m_pLonEdit->setText(QString::number(dLon, 'f', 10));
    m_pXiaoShuTab->m_pLatEdit->setText(QString::number(dLat, 'f', 10));
    // Both sexagesimal tabs are filled from the same split, so they always agree on degrees and
    // sign.
    const Parts lon = Split(dLon);
    const Parts lat = Split(dLat);
    m_pDuFenMiaoTab->m_pLonDegreeEdit->setText(lon.degrees);
    m_pDuFenMiaoTab->m_pLonMinuteEdit->setText(QString::number(lon.wholeMinutes));
    m_pDuFenMiaoTab->m_pLonSecondEdit->setText(QString::number(lon.seconds, 'f', 4));
    m_pDuFenMiaoTab->m_pLatDegreeEdit->setText(lat.degrees);
    m_pDuFenMiaoTab->m_pLatMinuteEdit->setText(QString::number(lat.wholeMinutes));
    m_pDuFenMiaoTab->m_pLatSecondEdit->setText(QString::number(lat.seconds, 'f', 4));
    m_pDuFenTab->m_pLonDegreeEdit->setText(lon.degrees);
    m_pDuFenTab->m_pLonMinuteEdit->setText(QString::number(lon.minutes, 'f', 4));
    m_pDuFenTab->m_pLatDegreeEdit->setText(lat.degrees);
    m_pDuFenTab->m_pLatMinuteEdit->setText(QString::number(lat.minutes, 'f', 4));
    ConnectEditing();
}

void KVRFlyToPointDialog::SlotCurrentTabChanged(int nIndex)
{
    m_nCurrentTab = nIndex;
}

void KVRFlyToPointDialog::SlotXiaoShuStyleLonChanged()
{
    // The latitude comes from the stored value, not from its field, so editing one coordinate does
    // not round the other. Input beyond the range is pulled to the bound, 200 becoming 180.
    SetCoordinates(std::clamp(m_pXiaoShuTab->m_pLonEdit->text().toDouble(), -180.0, 180.0), m_dLat);
}

void KVRFlyToPointDialog::SlotXiaoShuStyleLatChanged()
{
    SetCoordinates(m_dLon, std::clamp(m_pXiaoShuTab->m_pLatEdit->text().toDouble(), -90.0, 90.0));
}

void KVRFlyToPointDialog::SlotDFStyleLonChanged()
{
    // No range is applied at this point; SlotDoFly limits the value when it flies from this tab.
    SetCoordinates(Sexagesimal(m_pDuFenTab->m_pLonDegreeEdit, m_pDuFenTab->m_pLonMinuteEdit, nullptr), m_dLat);
}

void KVRFlyToPointDialog::SlotDFStyleLatChanged()
{
    SetCoordinates(m_dLon, Sexagesimal(m_pDuFenTab->m_pLatDegreeEdit, m_pDuFenTab->m_pLatMinuteEdit, nullptr));
}

void KVRFlyToPointDialog::SlotDFMStyleLonChanged()
{
    const DuFenMiaoTab* tab = m_pDuFenMiaoTab;
    SetCoordinates(Sexagesimal(tab->m_pLonDegreeEdit, tab->m_pLonMinuteEdit, tab->m_pLonSecondEdit), m_dLat);
}

void KVRFlyToPointDialog::SlotDFMStyleLatChanged()
{
    const DuFenMiaoTab* tab = m_pDuFenMiaoTab;
    SetCoordinates(m_dLon, Sexagesimal(tab->m_pLatDegreeEdit, tab->m_pLatMinuteEdit, tab->m_pLatSecondEdit));
}

void KVRFlyToPointDialog::SlotDoFly()
{
    double lon = 0.0;
    double lat = 0.0;
    if (m_nCurrentTab == 0) {
        lon = m_pXiaoShuTab->m_pLonEdit->text().toDouble();
        lat = m_pXiaoShuTab->m_pLatEdit->text().toDouble();
        // The decimal tab refuses a value out of range and keeps the dialog open for correction.
        // The bounds themselves are accepted, so 180 and -90 fly as typed.
        if (lon > 180.0 || lon < -180.0 || lat > 90.0 || lat < -90.0) {
            KVRPrompt::Information(nullptr, QStringLiteral("提示"),
                                   QStringLiteral("请输入正确格式的经纬度，例如：116.6,39.9"));
            return;
        }
    } else if (m_nCurrentTab == 1) {
        // The sexagesimal tabs do not prompt: 200 degrees flies to 179.888888.
        lon = LimitLon(Sexagesimal(m_pDuFenTab->m_pLonDegreeEdit, m_pDuFenTab->m_pLonMinuteEdit, nullptr));
        lat = LimitLat(Sexagesimal(m_pDuFenTab->m_pLatDegreeEdit, m_pDuFenTab->m_pLatMinuteEdit, nullptr));
    } else {
        const DuFenMiaoTab* tab = m_pDuFenMiaoTab;
        lon = LimitLon(Sexagesimal(tab->m_pLonDegreeEdit, tab->m_pLonMinuteEdit, tab->m_pLonSecondEdit));
        lat = LimitLat(Sexagesimal(tab->m_pLatDegreeEdit, tab->m_pLatMinuteEdit, tab->m_pLatSecondEdit));
    }
    // An empty or negative height becomes 0.
    const double height = std::max(0.0, m_pHeightEdit->text().toDouble());
    if (m_pLandmarkBox->isChecked())
        AddMyPlaceMarker(lon, lat);
    // Without an engine or scene there is no flight, but the operation is still recorded and the
    // dialog closes.
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->GetSphereCamera()->FlyTo(EKC::EKPoint3d(lon, lat, height), 1, 0.0, 0.0, height, 0);
    emit SignalRecordUserOperation(QStringLiteral("0070"), QString(), QString());
    close();
}

void KVRFlyToPointDialog::AddMyPlaceMarker(double dLon, double dLat)
{
    if (!m_pSceneDataTree)
        return;
    EKC::EKGeoMarker marker;
    // The landmark sits at altitude 0 whatever height was typed; that height serves the camera
    // alone.
    marker.SetPosition(EKC::EKPoint3d(dLon, dLat, 0.0));
    // Held in a local so that the bytes behind constData() outlive the SetText call.
    const QByteArray name = QStringLiteral("我的地标").toLocal8Bit();
    marker.SetText(name.constData());
    marker.SetAltitudeMode(0);
    EKC::EKMarkerStyle3D style;
    style.SetIconPath(EKC::EKFile::GetAppPath() + "Resource/image/DefaultIcon.png");
    style.SetTextAvoidance(true);
    EKC::EKTextStyle text;
    text.SetAlign(5);
    text.SetFontSize(20);
    text.SetFaceName("宋体");
    text.SetFontWeight(16);
    text.SetFontOutlineWeight(100);
    style.SetTextStyleCopy(&text);
    marker.SetStyleCopy(&style);
    auto* feature = new EKC::EKFeature();
    feature->SetVisibleDirectly(true);
    feature->SetGeometryCopy(&marker);
    feature->SetName(marker.GetText());
    m_pSceneDataTree->SlotAddFeatureToMyPlace(feature);
    // Checked only after the tree has had the feature. One that is still floating is deleted here,
    // any other is left alone.
    if (feature->IsFloating())
        delete feature;
}

void KVRFlyToPointDialog::SlotLonValueRangeLimit()
{
    QLineEdit* edit = m_pXiaoShuTab->m_pLonEdit;
    // Rewritten with ten decimals, so "180" turns into "179.8888880000".
    edit->setText(QString::number(LimitLon(edit->text().toDouble()), 'f', 10));
}

void KVRFlyToPointDialog::SlotLatValueRangeLimit()
{
    QLineEdit* edit = m_pXiaoShuTab->m_pLatEdit;
    edit->setText(QString::number(LimitLat(edit->text().toDouble()), 'f', 10));
}

namespace {

// Normalises the text to at most six significant digits: "12.345678" becomes "12.3457" and "007"
// becomes "7".
void Rewrite(QLineEdit* edit)
{
    edit->setText(QString::number(edit->text().toDouble(), 'g', 6));
}

} // namespace

void KVRFlyToPointDialog::SlotLonDegreeValueRangeLimit()
{
    Rewrite(m_pDuFenMiaoTab->m_pLonDegreeEdit);
}

void KVRFlyToPointDialog::SlotLatDegreeValueRangeLimit()
{
    Rewrite(m_pDuFenMiaoTab->m_pLatDegreeEdit);
}

void KVRFlyToPointDialog::SlotLonMinuteValueRangeLimit()
{
    Rewrite(m_pDuFenMiaoTab->m_pLonMinuteEdit);
}

void KVRFlyToPointDialog::SlotLatMinuteValueRangeLimit()
{
    Rewrite(m_pDuFenMiaoTab->m_pLatMinuteEdit);
}

void KVRFlyToPointDialog::SlotLonSecondValueRangeLimit()
{
    Rewrite(m_pDuFenMiaoTab->m_pLonSecondEdit);
}

void KVRFlyToPointDialog::SlotLatSecondValueRangeLimit()
{
    Rewrite(m_pDuFenMiaoTab->m_pLatSecondEdit);
}

} // namespace KVR
