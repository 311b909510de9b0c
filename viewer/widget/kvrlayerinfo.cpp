/*
 * Builds a form page whose edit fields are themselves the value store: the setters write numbers
 * into them as text, and the getters parse that text again on each call. Opacity takes a detour,
 * since the fill only moves the slider and the slider's change signal writes the edit. The
 * visibility travels through a check box that is kept out of the layout. Attribution text is
 * turned into rich text by a static helper before it reaches the link label.
 */
#include "widget/kvrlayerinfo.h"

#include "widget/kvrmodelpathfields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

namespace KVR {

namespace {

// The array is taken by reference with its size fixed at three, so the caller's member array is
// filled directly and an array of another length does not compile.
QGroupBox* AxisBox(const QString& title, QLineEdit* (&fields)[3], QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    const char* axes[] = {"X:", "Y:", "Z:"};
    for (int i = 0; i < 3; ++i) {
        fields[i] = new QLineEdit(box);
        row->addWidget(new QLabel(QString::fromLatin1(axes[i]), box));
        row->addWidget(fields[i]);
    }
    return box;
}

// The caller creates the two edits with the page as parent; adding them to this grid moves them
// under the new box, so they are shown, hidden and destroyed with it.
QGroupBox* RangeBox(const QString& title, const QString& maxText, QLineEdit* maxField, const QString& minText,
                    QLineEdit* minField, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(maxText, box), 0, 0);
    grid->addWidget(maxField, 0, 1);
    grid->addWidget(new QLabel(minText, box), 1, 0);
    grid->addWidget(minField, 1, 1);
    return box;
}

} // namespace

// The check box gets no Qt parent because the unique_ptr owns it. The two group box pointers hold
// no valid value until the body assigns them.
KVRLayerInfo::KVRLayerInfo(KVREngine*, QWidget* parent)
    : QWidget(parent)
    , m_pNameEdit(new QTextEdit(this))
    , m_pTypeLabel(new QLabel(this))
    , m_pExtentLabel(new QLabel(this))
    , m_pLinkLabel(new QLabel(this))
    , m_pLinkTitleLabel(new QLabel(QStringLiteral("引用地址："), this))
    , m_pOpacitySlider(new QSlider(Qt::Horizontal, this))
    , m_pOpacityEdit(new QLineEdit(this))
    , m_pVisibleBox(std::make_unique<QCheckBox>(QStringLiteral("图层可见")))
    , m_pMaxDistanceEdit(new QLineEdit(this))
    , m_pMinDistanceEdit(new QLineEdit(this))
    , m_pMaxPixelEdit(new QLineEdit(this))
    , m_pMinPixelEdit(new QLineEdit(this))
{
    m_pRotationBox = AxisBox(QStringLiteral("旋转"), m_pRotateEdits, this);
    m_pScaleBox = AxisBox(QStringLiteral("缩放"), m_pScaleEdits, this);

    m_pNameEdit->setReadOnly(true);
    m_pNameEdit->setStyleSheet(QStringLiteral("QTextEdit{background:#ffffff;border:0px;color:#000000;}"));
    // Captions arrive HTML-escaped even when there is no link, so the label has to decode them as
    // rich text; read as plain text, the caption A&B would show its escape sequence.
    m_pLinkLabel->setTextFormat(Qt::RichText);
    m_pLinkLabel->setOpenExternalLinks(true);
    m_pLinkLabel->hide();
    m_pLinkTitleLabel->hide();
    // QSlider limits what it is given to this range, so an opacity of 130 ends up as 100.
    m_pOpacitySlider->setRange(0, 100);
    m_pOpacityEdit->setFixedWidth(40);

    auto* infoGrid = new QGridLayout;
    infoGrid->addWidget(new QLabel(QStringLiteral("图层名称："), this), 0, 0);
    infoGrid->addWidget(m_pNameEdit, 0, 1, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    infoGrid->addWidget(m_pLinkTitleLabel, 1, 0);
    infoGrid->addWidget(m_pLinkLabel, 1, 1, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    infoGrid->addWidget(new QLabel(QStringLiteral("图层范围："), this), 2, 0);
    infoGrid->addWidget(m_pExtentLabel, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    infoGrid->addWidget(new QLabel(QStringLiteral("图层类型："), this), 2, 2);
    infoGrid->addWidget(m_pTypeLabel, 2, 3, Qt::AlignLeft | Qt::AlignVCenter);

    auto* opacityBox = new QGroupBox(QStringLiteral("图层不透明度"), this);
    auto* opacityRow = new QHBoxLayout(opacityBox);
    opacityRow->addWidget(m_pOpacitySlider);
    opacityRow->addWidget(m_pOpacityEdit);
    opacityRow->addWidget(new QLabel(QStringLiteral("%"), opacityBox));

    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(RangeBox(QStringLiteral("图层可见距离"), QStringLiteral("最大可见距离："), m_pMaxDistanceEdit,
                                 QStringLiteral("最小可见距离："), m_pMinDistanceEdit, this));
    rangeRow->addWidget(RangeBox(QStringLiteral("图层可见像素"), QStringLiteral("最大可见像素："), m_pMaxPixelEdit,
                                 QStringLiteral("最小可见像素："), m_pMinPixelEdit, this));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(infoGrid, 1);
    layout->addWidget(opacityBox, 1);
    layout->addLayout(rangeRow, 2);
    layout->addWidget(m_pRotationBox, 1);
    layout->addWidget(m_pScaleBox, 1);

    connect(m_pOpacitySlider, &QSlider::valueChanged, this, &KVRLayerInfo::SlotLayerOpacityChanged);
}

// Defined here because the header only forward-declares QCheckBox, and the unique_ptr needs the
// complete type to delete it.
KVRLayerInfo::~KVRLayerInfo() = default;

void KVRLayerInfo::SetLayerInfo(QString name, QString typeText, QString extentText, double opacityPercent,
                                bool visible)
{
    m_pNameEdit->setText(name);
    m_pTypeLabel->setText(typeText);
    m_pExtentLabel->setText(extentText);
    // The edit is not written directly: 62.8 becomes 62, the slider emits valueChanged, and the
    // slot writes "62". A value equal to the slider's current one emits nothing and leaves the
    // edit's text as it is.
    m_pOpacitySlider->setValue(int(opacityPercent));
    m_pVisibleBox->setChecked(visible);
}

// Rounding can alter large values: 1234567 is shown as 1.23457e+06, which stands for 1234570.
// Comparing texts from GetValueTexts instead of numbers keeps such a field from looking edited.
void KVRLayerInfo::SetVisibleRange(double maxDistance, double minDistance, double maxPixel, double minPixel)
{
    m_pMaxDistanceEdit->setText(QString::number(maxDistance, 'g', 6));
    m_pMinDistanceEdit->setText(QString::number(minDistance, 'g', 6));
    m_pMaxPixelEdit->setText(QString::number(maxPixel, 'g', 6));
    m_pMinPixelEdit->setText(QString::number(minPixel, 'g', 6));
}

void KVRLayerInfo::SetAttribution(QString link, QString caption)
{
    m_pLinkTitleLabel->show();
    m_pLinkLabel->show();
    m_pLinkLabel->setText(AttributionText(link, caption));
}

// The scheme test ignores case and looks only at the start of the address. An empty address
// therefore yields just the escaped caption.
QString KVRLayerInfo::AttributionText(const QString& link, const QString& caption)
{
    const bool web = link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!web)
        return caption.toHtmlEscaped();
    // Both values go into one arg call, so a "%1" or "%2" inside the address is not taken for a
    // placeholder. Escaping also converts double quotes, which keeps the address inside the href
    // attribute.
    return QStringLiteral("<a href = \"%1\">%2</a>").arg(link.toHtmlEscaped(), caption.toHtmlEscaped());
}

// Works on a copy because replace changes the string in place.
QString KVRLayerInfo::ShownName(const QString& layerName)
{
    return QString(layerName).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Reads the edit and not the slider, so a typed fraction such as 37.5 is kept and the slider's
// limits do not apply.
double KVRLayerInfo::GetOpacity() const
{
    return KVRModelPathFields::NumberOf(m_pOpacityEdit->text());
}

double KVRLayerInfo::GetMaxVisibleDistance() const
{
    return KVRModelPathFields::NumberOf(m_pMaxDistanceEdit->text());
}

double KVRLayerInfo::GetMinVisibleDistance() const
{
    return KVRModelPathFields::NumberOf(m_pMinDistanceEdit->text());
}

double KVRLayerInfo::GetMaxVisiblePixel() const
{
    return KVRModelPathFields::NumberOf(m_pMaxPixelEdit->text());
}

double KVRLayerInfo::GetMinVisiblePixel() const
{
    return KVRModelPathFields::NumberOf(m_pMinPixelEdit->text());
}

// The user cannot reach the box, so this returns what the last SetLayerInfo stored, and false
// before the first one.
bool KVRLayerInfo::IsLayerVisible() const
{
    return m_pVisibleBox->isChecked();
}

// These are raw texts, so "50" and "50.0" count as different when compared.
QStringList KVRLayerInfo::GetValueTexts() const
{
    return {m_pOpacityEdit->text(), m_pMaxDistanceEdit->text(), m_pMinDistanceEdit->text(), m_pMaxPixelEdit->text(),
            m_pMinPixelEdit->text()};
}

// The link runs one way: moving the slider overwrites whatever was typed in the edit, while typing
// there does not move the slider.
void KVRLayerInfo::SlotLayerOpacityChanged(int val)
{
    m_pOpacityEdit->setText(QString::number(val));
}

} // namespace KVR
