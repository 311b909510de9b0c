/*
 * Edits the icon and label style of a point feature and writes each change straight into the
 * scene. A changed control runs its slot, which gathers the complete set of icon or label values
 * and emits it as one signal. The class is connected to its own two signals, and the receiving
 * slots write the values to the marker style of m_pFeature and refresh the scene. Colours live in
 * members because their fields just display them, while the other label values are read back from
 * the controls. SlotGetFeature sets the target, and the two Set...StyleValue methods fill the
 * controls.
 */
#include "widget/kvrpointpropertystyleinfo.h"

#include "dialog/kvrmarkiconselectdialog.h"
#include "dialog/kvrprompt.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrstylepagetool.h"

#include "ekfeature.h"
#include "ekgeometry.h"
#include "ekiconpointstyle3d.h"
#include "ektextstyle.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace KVR {

using namespace KVRStylePageTool;

namespace {

// The object name makes the box reachable through findChild and style sheet selectors.
QSpinBox* PercentBox(QWidget* parent, const char* name)
{
    QSpinBox* box = CreateOpacityBox(parent, QString());
    box->setObjectName(QLatin1String(name));
    return box;
}

// Read-only because the field shows a colour as its background; a click on it opens the colour
// dialog, see ConnectWidgets.
KVRClickedLineEdit* ColorField(QWidget* parent, const char* name)
{
    auto* field = new KVRClickedLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    return field;
}

// The validator limits typing to 0 to 100 but lets the field be empty, which ParseWeight handles.
// It does not check text set by code, so SetMarkStyleValue can put in other numbers.
QLineEdit* WeightField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setValidator(new QIntValidator(0, 100, field));
    return field;
}

// A row of the five-column grids: label, field, gap, label, field.
void AddGridRow(QGridLayout* grid, int row, const QString& leftText, QWidget* left, const QString& rightText,
    QWidget* right)
{
    grid->addWidget(new QLabel(leftText), row, 0);
    grid->addWidget(left, row, 1);
    // A null right widget leaves columns 2 to 4 of the row empty, as in the font face row.
    if (right) {
        grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), row, 2);
        grid->addWidget(new QLabel(rightText), row, 3);
        grid->addWidget(right, row, 4);
    }
}

// Columns 1 and 4 hold the fields of AddGridRow and share the spare width, so labels and the gap
// stay narrow.
QGridLayout* StretchedGrid(QGroupBox* group)
{
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    return grid;
}

// Text that is not a whole decimal number counts as 0: "45" gives 45, an empty field gives 0.
int ParseWeight(const QString& text)
{
    bool ok = false;
    const int weight = text.toInt(&ok, 10);
    return ok ? weight : 0;
}

} // namespace

KVRPointPropertyStyleInfo::KVRPointPropertyStyleInfo(KVREngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_pEngine(engine)
{
    // The controls must exist before they are connected. Building first also means that the
    // default selections made there reach no slot and write nothing to a feature.
    BuildWidgets();
    ConnectWidgets();
}

void KVRPointPropertyStyleInfo::BuildWidgets()
{
    auto* iconGroup = new QGroupBox(QStringLiteral("图标风格"), this);
    m_pIconPreviewLabel = new QLabel(iconGroup);
    m_pIconPreviewLabel->setObjectName(QStringLiteral("iconPreview"));
    // Same size as the scaled picture made in ShowIconPreview; change both together.
    m_pIconPreviewLabel->setFixedSize(25, 25);
    m_pIconPreviewLabel->setStyleSheet(QStringLiteral("QLabel{border:1px solid gray}"));
    m_pIconButton = new QPushButton(QStringLiteral("..."), iconGroup);
    m_pIconButton->setFixedSize(32, 25);
    m_pIconScaleSpinBox = new QDoubleSpinBox(iconGroup);
    m_pIconScaleSpinBox->setObjectName(QStringLiteral("iconScaleBox"));
    // One decimal means the box rounds what it is given: a scale of 1.26 becomes 1.3. Values
    // beyond the range are clamped, so 150 becomes 100.
    m_pIconScaleSpinBox->setDecimals(1);
    m_pIconScaleSpinBox->setRange(0.0, 100.0);
    m_pIconScaleSpinBox->setSingleStep(0.1);
    m_pIconColorEdit = ColorField(iconGroup, "iconColorField");
    m_pIconOpacitySpinBox = PercentBox(iconGroup, "iconOpacityBox");

    // Preview and button are wrapped in one widget because AddGridRow takes a single widget per
    // field.
    auto* iconPathCell = new QWidget(iconGroup);
    auto* iconPathRow = new QHBoxLayout(iconPathCell);
    iconPathRow->setContentsMargins(0, 0, 0, 0);
    iconPathRow->addWidget(m_pIconPreviewLabel);
    iconPathRow->addWidget(m_pIconButton);
    iconPathRow->addStretch();

    QGridLayout* iconGrid = StretchedGrid(iconGroup);
    AddGridRow(iconGrid, 0, QStringLiteral("图标路径："), iconPathCell, QStringLiteral("图标缩放："),
        m_pIconScaleSpinBox);
    AddGridRow(iconGrid, 1, QStringLiteral("图标颜色："), m_pIconColorEdit, QStringLiteral("图标不透明度："),
        m_pIconOpacitySpinBox);

    auto* markGroup = new QGroupBox(QStringLiteral("标签风格"), this);
    m_pMarkColorEdit = ColorField(markGroup, "markColorField");
    m_pMarkOpacitySpinBox = PercentBox(markGroup, "markOpacityBox");
    m_pMarkOutlineColorEdit = ColorField(markGroup, "markOutlineColorField");
    m_pMarkOutlineOpacitySpinBox = PercentBox(markGroup, "markOutlineOpacityBox");
    m_pMarkFontSizeSpinBox = new QDoubleSpinBox(markGroup);
    m_pMarkFontSizeSpinBox->setObjectName(QStringLiteral("markFontSizeBox"));
    m_pMarkFontSizeSpinBox->setRange(0.0, 100.0);
    m_pMarkFontSizeSpinBox->setSingleStep(1.0);
    m_pMarkAlignComboBox = new QComboBox(markGroup);
    m_pMarkAlignComboBox->setObjectName(QStringLiteral("markAlignBox"));
    // The index is passed to the text style as the alignment, so the order matters. It runs row by
    // row from the top left: index = row * 3 + column, counted from 0.
    m_pMarkAlignComboBox->addItems({QStringLiteral("左上"), QStringLiteral("中上"), QStringLiteral("右上"),
        QStringLiteral("左中"), QStringLiteral("中间"), QStringLiteral("右中"), QStringLiteral("左下"),
        QStringLiteral("中下"), QStringLiteral("右下")});
    // Index 5 is row 1, column 2: middle right.
    m_pMarkAlignComboBox->setCurrentIndex(5);
    m_pMarkFontHouduEdit = WeightField(markGroup, "markFontWeightField");
    m_pMarkOutlineHouduEdit = WeightField(markGroup, "markOutlineWeightField");
    m_pMarkFontStyleComboBox = new QComboBox(markGroup);
    m_pMarkFontStyleComboBox->setObjectName(QStringLiteral("markFontStyleBox"));
    m_pMarkFontStyleComboBox->setMinimumWidth(20);
    // The item texts are used unchanged as the font face name of the text style, so they are data
    // as well as captions.
    m_pMarkFontStyleComboBox->addItems({QStringLiteral("Arial Unicode MS"), QStringLiteral("黑体"),
        QStringLiteral("微软雅黑"), QStringLiteral("宋体"), QStringLiteral("楷书"), QStringLiteral("仿宋"),
        QStringLiteral("Arial"), QStringLiteral("Verdana"), QStringLiteral("Georgia"),
        QStringLiteral("Times New Roman"), QStringLiteral("Trebuchet MS"), QStringLiteral("Courier New"),
        QStringLiteral("Impact"), QStringLiteral("Comic Sans MS")});
    // The text has to equal one of the items above, otherwise the selection does not move.
    m_pMarkFontStyleComboBox->setCurrentText(QStringLiteral("微软雅黑"));

    QGridLayout* markGrid = StretchedGrid(markGroup);
    AddGridRow(markGrid, 0, QStringLiteral("标签颜色："), m_pMarkColorEdit, QStringLiteral("标签不透明度："),
        m_pMarkOpacitySpinBox);
    AddGridRow(markGrid, 1, QStringLiteral("轮廓颜色："), m_pMarkOutlineColorEdit, QStringLiteral("轮廓不透明度："),
        m_pMarkOutlineOpacitySpinBox);
    AddGridRow(markGrid, 2, QStringLiteral("字体大小："), m_pMarkFontSizeSpinBox, QStringLiteral("对齐方式："),
        m_pMarkAlignComboBox);
    AddGridRow(markGrid, 3, QStringLiteral("字体厚度："), m_pMarkFontHouduEdit, QStringLiteral("轮廓厚度："),
        m_pMarkOutlineHouduEdit);
    AddGridRow(markGrid, 4, QStringLiteral("字体样式："), m_pMarkFontStyleComboBox, QString(), nullptr);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(iconGroup);
    layout->addWidget(markGroup);
    layout->addLayout(CreateHeightModeRow(this));
    // Takes up the spare height so that the groups stay at the top of the panel.
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Wires two stages: controls to their slots, then this object's own value signals to the slots
// that write the feature. Other listeners can attach to the same signals and get the same complete
// values.
void KVRPointPropertyStyleInfo::ConnectWidgets()
{
    connect(m_pIconButton, &QPushButton::released, this, &KVRPointPropertyStyleInfo::SlotIconChanged);
    connect(m_pIconScaleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
        &KVRPointPropertyStyleInfo::SlotIconScaleChanged);
    connect(m_pIconColorEdit, &KVRClickedLineEdit::clicked, this, &KVRPointPropertyStyleInfo::SlotIconColorChanged);
    connect(m_pIconOpacitySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &KVRPointPropertyStyleInfo::SlotIconOpacityChanged);
    connect(m_pMarkColorEdit, &KVRClickedLineEdit::clicked, this, &KVRPointPropertyStyleInfo::SlotMarkColorChanged);
    connect(m_pMarkOpacitySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &KVRPointPropertyStyleInfo::SlotMarkOpacityChanged);
    connect(m_pMarkOutlineColorEdit, &KVRClickedLineEdit::clicked, this,
        &KVRPointPropertyStyleInfo::SlotMarkOutLineColorChanged);
    connect(m_pMarkOutlineOpacitySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &KVRPointPropertyStyleInfo::SlotMarkOutlineOpacityChanged);
    connect(m_pMarkFontSizeSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
        &KVRPointPropertyStyleInfo::SlotMarkFontSizeChanged);
    connect(m_pMarkAlignComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &KVRPointPropertyStyleInfo::SlotMarkAlignChanged);
    connect(m_pMarkFontHouduEdit, &QLineEdit::textChanged, this, &KVRPointPropertyStyleInfo::SlotMarkFontHouduChanged);
    connect(m_pMarkOutlineHouduEdit, &QLineEdit::textChanged, this,
        &KVRPointPropertyStyleInfo::SlotMarkFontOutlineHouduChanged);
    // The string form selects the overload that carries the item text. It is matched at run time,
    // so renaming the slot or changing its parameter still compiles but breaks the connection.
    connect(m_pMarkFontStyleComboBox, SIGNAL(currentIndexChanged(QString)), this,
        SLOT(SlotMarkFontStyleChanged(QString)));
    // Sender and receiver are the same object, so the call is direct and the feature has been
    // handled by the time emit returns.
    connect(this, &KVRPointPropertyStyleInfo::SignalIconStyleValueChanged, this,
        &KVRPointPropertyStyleInfo::SlotUpDateMarkerIconFeatureByValue);
    connect(this, &KVRPointPropertyStyleInfo::SignalMarkStyleValueChanged, this,
        &KVRPointPropertyStyleInfo::SlotUpDateMarkerTextFeatureByValue);
}

// Used when values are loaded. The one m_palette serves each field in turn; only its Base brush is
// replaced before it is handed over.
void KVRPointPropertyStyleInfo::PaintColorField(KVRClickedLineEdit* field, const QColor& color)
{
    m_palette.setBrush(QPalette::All, QPalette::Base, QBrush(color, Qt::SolidPattern));
    field->setPalette(m_palette);
    // The kit's sheet paints the field white over any palette; the sheet carries the colour too.
    field->setStyleSheet(ColorFieldSheet(color));
}

// Returns the colour to store and repaints the field with it. An invalid result from the dialog
// keeps the current colour, and the callers emit their signal in that case too. The initial colour
// is handed to the dialog and need not be the current one.
QColor KVRPointPropertyStyleInfo::PickColor(KVRClickedLineEdit* field, const QColor& initial, const QColor& current)
{
    const QColor chosen = KVRPrompt::GetColor(initial, this, QString());
    const QColor color = chosen.isValid() ? chosen : current;
    field->setStyleSheet(ColorFieldSheet(color));
    return color;
}

void KVRPointPropertyStyleInfo::ShowIconPreview(const QImage& image)
{
    // A null image, from no path or an unreadable file, empties the preview so that no earlier
    // icon remains visible.
    if (image.isNull())
        m_pIconPreviewLabel->clear();
    else
        m_pIconPreviewLabel->setPixmap(
            QPixmap::fromImage(image.scaled(25, 25, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// Loads icon values into members and controls. A spin box whose value changes here emits at once,
// so the slots run during loading and write to a feature that is already set. The path is stored
// first so that those signals carry the new one.
void KVRPointPropertyStyleInfo::SetIconStyleValue(QString iconPath, double iconScale, QColor iconColor, int iconOpacity)
{
    m_strIconPath = iconPath;
    ShowIconPreview(m_strIconPath.isEmpty() ? QImage() : QImage(m_strIconPath));
    m_dIconScale = iconScale;
    m_pIconScaleSpinBox->setValue(iconScale);
    m_iconColor = iconColor;
    PaintColorField(m_pIconColorEdit, m_iconColor);
    m_nIconOpacity = iconOpacity;
    m_pIconOpacitySpinBox->setValue(iconOpacity);
}

// Loads the label values. Opacity, size, alignment, weights and face each trigger their slot when
// they change, which sends the whole set with the controls not yet reached still holding old
// values. Colours trigger nothing themselves, so each is stored before its opacity box is set.
void KVRPointPropertyStyleInfo::SetMarkStyleValue(QColor markColor, int markOpacity, QColor markOutlineColor,
    int markOutlineOpacity, double markFontSize, int markAlign, int markFontHoudu, int markOutLineHoudDu,
    QString markFontStyle)
{
    m_markColor = markColor;
    PaintColorField(m_pMarkColorEdit, m_markColor);
    m_pMarkOpacitySpinBox->setValue(markOpacity);
    m_markOutlineColor = markOutlineColor;
    PaintColorField(m_pMarkOutlineColorEdit, m_markOutlineColor);
    m_pMarkOutlineOpacitySpinBox->setValue(markOutlineOpacity);
    m_pMarkFontSizeSpinBox->setValue(markFontSize);
    m_pMarkAlignComboBox->setCurrentIndex(markAlign);
    m_pMarkFontHouduEdit->setText(QString::number(markFontHoudu));
    m_pMarkOutlineHouduEdit->setText(QString::number(markOutLineHoudDu));
    m_strMarkFontStyle = markFontStyle;
    // A face that is not in the list gives -1 and leaves the combo's selection as it is.
    const int faceIndex = m_pMarkFontStyleComboBox->findText(markFontStyle);
    if (faceIndex >= 0)
        m_pMarkFontStyleComboBox->setCurrentIndex(faceIndex);
}

QString KVRPointPropertyStyleInfo::GetIconPath()
{
    return m_strIconPath;
}

// The control is the source of the value; the member is refreshed on each read. The other getters
// that read a control work the same way.
double KVRPointPropertyStyleInfo::GetIconScale()
{
    return m_dIconScale = m_pIconScaleSpinBox->value();
}

// The field merely shows the colour, so the member is the source here, as for the two label
// colours.
QColor KVRPointPropertyStyleInfo::GetIconColor()
{
    return m_iconColor;
}

int KVRPointPropertyStyleInfo::GetIconOpacity()
{
    return m_nIconOpacity = m_pIconOpacitySpinBox->value();
}

QColor KVRPointPropertyStyleInfo::GetMarkColor()
{
    return m_markColor;
}

int KVRPointPropertyStyleInfo::GetMarkOpacity()
{
    return m_nMarkOpacity = m_pMarkOpacitySpinBox->value();
}

QColor KVRPointPropertyStyleInfo::GetMarkOutlineColor()
{
    return m_markOutlineColor;
}

int KVRPointPropertyStyleInfo::GetMarkOutlineOpacity()
{
    return m_nMarkOutlineOpacity = m_pMarkOutlineOpacitySpinBox->value();
}

double KVRPointPropertyStyleInfo::GetMarkFontSize()
{
    return m_dMarkFontSize = m_pMarkFontSizeSpinBox->value();
}

// The combo index, 0 to 8 in the order of the item list, or -1 with nothing selected.
int KVRPointPropertyStyleInfo::GetMarkAlign()
{
    return m_nMarkAlign = m_pMarkAlignComboBox->currentIndex();
}

// An empty or unreadable field gives 0, through ParseWeight.
int KVRPointPropertyStyleInfo::GetMarkFontHoudu()
{
    return m_nMarkFontHoudu = ParseWeight(m_pMarkFontHouduEdit->text());
}

int KVRPointPropertyStyleInfo::GetMarkFontOutlineHoudu()
{
    return m_nMarkOutlineHoudu = ParseWeight(m_pMarkOutlineHouduEdit->text());
}

QString KVRPointPropertyStyleInfo::GetMarkFontStyle()
{
    return m_strMarkFontStyle = m_pMarkFontStyleComboBox->currentText();
}

// Sets the target of later edits without loading its values into the controls. The pointer is
// merely stored, so the feature must stay alive for as long as edits can reach it.
void KVRPointPropertyStyleInfo::SlotGetFeature(EKC::EKFeature* feature)
{
    m_pFeature = feature;
}

void KVRPointPropertyStyleInfo::SlotIconChanged()
{
    m_pIconSelectDialog = new KVRMarkIconSelectDialog(m_strIconPath, this);
    m_pIconSelectDialog->setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    // Blocks until the dialog closes; the selection is read afterwards, whatever way it was
    // closed.
    m_pIconSelectDialog->exec();

    const QString path = m_pIconSelectDialog->GetSelectedIconPath();
    // Choosing the same icon again changes nothing and sends no signal. An empty path is not
    // stopped here: it is stored, previewed and sent on.
    if (!path.isEmpty() && path == m_strIconPath)
        return;
    m_strIconPath = path;
    ShowIconPreview(MarkerIconImage(m_strIconPath));
    emit SignalIconStyleValueChanged(
        m_strIconPath, GetIconScale(), m_iconColor, GetIconOpacity());
}

// Like the other icon slots, sends all four icon values, because the receiver rewrites the
// complete icon style each time.
void KVRPointPropertyStyleInfo::SlotIconScaleChanged(double iconScale)
{
    m_dIconScale = iconScale;
    emit SignalIconStyleValueChanged(m_strIconPath, iconScale, m_iconColor, GetIconOpacity());
}

void KVRPointPropertyStyleInfo::SlotIconColorChanged()
{
    m_iconColor = PickColor(m_pIconColorEdit, Qt::white, m_iconColor);
    emit SignalIconStyleValueChanged(m_strIconPath, GetIconScale(), m_iconColor, GetIconOpacity());
}

void KVRPointPropertyStyleInfo::SlotIconOpacityChanged(int iconOpacity)
{
    m_nIconOpacity = iconOpacity;
    emit SignalIconStyleValueChanged(m_strIconPath, GetIconScale(), m_iconColor, iconOpacity);
}

// Snapshot of the label values: the two colours from members, the rest read from the controls. The
// order in the braces must follow the fields of MarkValues.
KVRPointPropertyStyleInfo::MarkValues KVRPointPropertyStyleInfo::CurrentMarkValues()
{
    return MarkValues{m_markColor, GetMarkOpacity(), m_markOutlineColor, GetMarkOutlineOpacity(), GetMarkFontSize(),
        GetMarkAlign(), GetMarkFontHoudu(), GetMarkFontOutlineHoudu(), GetMarkFontStyle()};
}

// The one place that spreads the struct over the signal's nine arguments. Several neighbours share
// the type int, so a swapped pair would compile unnoticed.
void KVRPointPropertyStyleInfo::EmitMarkValues(const MarkValues& values)
{
    emit SignalMarkStyleValueChanged(values.color, values.opacity, values.outlineColor, values.outlineOpacity,
        values.fontSize, values.align, values.fontHoudu, values.outlineHoudu, values.fontStyle);
}

void KVRPointPropertyStyleInfo::SlotMarkColorChanged()
{
    m_markColor = PickColor(m_pMarkColorEdit, Qt::white, m_markColor);
    EmitMarkValues(CurrentMarkValues());
}

// The slots for single label values share this pattern: take the snapshot, overwrite the field
// that changed with the slot's argument, and send the full set.
void KVRPointPropertyStyleInfo::SlotMarkOpacityChanged(int markOpacity)
{
    MarkValues values = CurrentMarkValues();
    values.opacity = markOpacity;
    EmitMarkValues(values);
}

void KVRPointPropertyStyleInfo::SlotMarkOutLineColorChanged()
{
    // The dialog is given black for the outline, while icon and label colours use white.
    m_markOutlineColor = PickColor(m_pMarkOutlineColorEdit, Qt::black, m_markOutlineColor);
    EmitMarkValues(CurrentMarkValues());
}

void KVRPointPropertyStyleInfo::SlotMarkOutlineOpacityChanged(int markOutlineOpacity)
{
    MarkValues values = CurrentMarkValues();
    values.outlineOpacity = markOutlineOpacity;
    EmitMarkValues(values);
}

void KVRPointPropertyStyleInfo::SlotMarkFontSizeChanged(double markFontSize)
{
    MarkValues values = CurrentMarkValues();
    values.fontSize = markFontSize;
    EmitMarkValues(values);
}

void KVRPointPropertyStyleInfo::SlotMarkAlignChanged(int markAlign)
{
    MarkValues values = CurrentMarkValues();
    values.align = markAlign;
    EmitMarkValues(values);
}

void KVRPointPropertyStyleInfo::SlotMarkFontHouduChanged(QString qmarkFontHoudu)
{
    MarkValues values = CurrentMarkValues();
    // Runs on each edit of the text. Replacing 45 by 60 by clearing the field first sends 0, then
    // 6, then 60.
    values.fontHoudu = ParseWeight(qmarkFontHoudu);
    EmitMarkValues(values);
}

void KVRPointPropertyStyleInfo::SlotMarkFontOutlineHouduChanged(QString qmarkFontOutlineHoudu)
{
    MarkValues values = CurrentMarkValues();
    values.outlineHoudu = ParseWeight(qmarkFontOutlineHoudu);
    EmitMarkValues(values);
}

void KVRPointPropertyStyleInfo::SlotMarkFontStyleChanged(QString markFontStyle)
{
    MarkValues values = CurrentMarkValues();
    // Here the argument is the text of the newly selected item, not its index.
    values.fontStyle = markFontStyle;
    EmitMarkValues(values);
}

// Receives the icon signal and writes the values to the marker style of the current feature.
void KVRPointPropertyStyleInfo::SlotUpDateMarkerIconFeatureByValue(
    QString iconPath, double iconScale, QColor iconColor, int iconOpacity)
{
    // The panel can be used with no feature set; the edits then stay in the controls and members.
    if (!m_pFeature)
        return;
    EKC::EKGeometry* geometry = GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_MARKER);
    // Only a marker style is written: another kind behind the pointer would be corrupted.
    if (auto* style = static_cast<EKC::EKMarkerStyle3D*>(StyleOfType(geometry, EKC::EKStyle::STYLE_MARKER))) {
        // The engine string is built from the local 8-bit encoding, so characters outside that
        // code page are lost.
        style->SetIconPath(EKC::EKString(iconPath.toLocal8Bit().constData()));
        style->SetIconScale(static_cast<float>(iconScale));
        // Opacity has no separate setter here: OpacityToAlpha converts the percentage and it
        // travels as the alpha of the colour.
        style->SetIconColor(ToEngineColor(iconColor, OpacityToAlpha(iconOpacity)));
        geometry->SetStyleDirectly(style);
    }
    // Reached even if no marker style was found and nothing was written.
    RefreshScene(m_pEngine);
}

// Receives the label signal and writes the values to the text style inside the marker style, which
// also holds the icon settings.
void KVRPointPropertyStyleInfo::SlotUpDateMarkerTextFeatureByValue(QColor markColor, int markOpacity,
    QColor markOutlineColor, int markOutlineOpacity, double markFontSize, int markAlign, int markFontHoudu,
    int markOutLineHoudDu, QString markFontStyle)
{
    EKC::EKGeometry* geometry = GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_MARKER);
    auto* style = static_cast<EKC::EKMarkerStyle3D*>(StyleOfType(geometry, EKC::EKStyle::STYLE_MARKER));
    // Unlike the icon slot, this leaves without a refresh when there is no marker style.
    if (!style)
        return;
    // A marker style may come without a text style. None is created then, and the values are not
    // written.
    if (EKC::EKTextStyle* textStyle = style->GetTextStyle()) {
        textStyle->SetForeColor(ToEngineColor(markColor, OpacityToAlpha(markOpacity)));
        textStyle->SetOutLineColor(ToEngineColor(markOutlineColor, OpacityToAlpha(markOutlineOpacity)));
        textStyle->SetFontSize(markFontSize);
        // Resets the scale to 1 on each edit, so the size box determines the size.
        textStyle->SetScale(1.0f);
        // The combo's indexes 0 to 8 fit the narrow type.
        textStyle->SetAlign(static_cast<unsigned char>(markAlign));
        textStyle->SetFontWeight(markFontHoudu);
        textStyle->SetFontOutlineWeight(markOutLineHoudDu);
        textStyle->SetFaceName(EKC::EKString(markFontStyle.toLocal8Bit().constData()));
        // The text style goes back into the marker style first and that into the geometry second,
        // so the style the geometry receives already includes the text changes.
        style->SetTextStyleCopy(textStyle);
        geometry->SetStyleCopy(style);
    }
    RefreshScene(m_pEngine);
}

} // namespace KVR
