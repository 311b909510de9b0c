/*
 * Turns the samples of a terrain profile into drawing commands as text: one polyline, then
 * optional lines for the two axes. The dialog collects start point, scales, offset and axis
 * choices into a KVRCADCmdParameter and shows what GenerateCADCmdText returns. That function
 * touches no widget, so the text depends on its parameter alone. Copying takes the text from the
 * output box and does not generate it again.
 */
#include "dialog/kvrgeneratecadcmddialog.h"

#include "tool/kvrclipboardtool.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrtextedit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegExpValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace KVR {

namespace {

QString Number(double value)
{
    // Two decimals, so 3.14159 is written "3.14". QString::number ignores the locale and writes a
    // point, which leaves the comma free to separate x from y.
    return QString::number(value, 'f', 2);
}

QString Point(double x, double y)
{
    return Number(x) + ',' + Number(y);
}

// A two-point "line" command, closed by its line of one space.
QString LineCommand(double x0, double y0, double x1, double y1)
{
    return "\nline\n" + Point(x0, y0) + '\n' + Point(x1, y1) + "\n ";
}

KVREnteredLineEdit* NewField(const QString& text, const QRegExp& rule, QWidget* parent)
{
    auto* edit = new KVREnteredLineEdit(text, parent);
    edit->setValidator(new QRegExpValidator(rule, edit));
    return edit;
}

} // namespace

QString GenerateCADCmdText(const KVRCADCmdParameter& parameter)
{
    QString text = QStringLiteral("pl");
    // Both maxima start at 0, so an axis never ends below 0 even if all points do.
    double maxX = 0.0;
    double maxY = 0.0;
    for (const KVRProfileSample& sample : parameter.samples) {
        const double x = sample.distance * parameter.scaleX + parameter.startX;
        // The offset is added before scaling, so it is in elevation units. Elevation 50 with
        // offset -20, scale 3 and start 5 gives 95; distance 100 with scale 2 and start 10 gives
        // 210, written "210.00,95.00".
        const double y = (sample.elevation + parameter.offsetY) * parameter.scaleY + parameter.startY;
        text += '\n' + Point(x, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // The line with one space ends the polyline; without it the next "line" would be read as more
    // input to "pl".
    text += "\n ";
    // The axes meet at the start point and reach as far as the largest x and y found above, so
    // they have to follow the loop.
    if (parameter.drawXAxis)
        text += LineCommand(parameter.startX, parameter.startY, maxX, parameter.startY);
    // The flag is a double: anything but 0 draws the axis, and the dialog passes 1.0 or 0.0.
    if (parameter.drawYAxis != 0.0)
        text += LineCommand(parameter.startX, parameter.startY, parameter.startX, maxY);
    return text;
}

KVRGenerateCADCmdDialog::KVRGenerateCADCmdDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    // Allows a leading plus but no minus, and 0 passes. Only the Y offset uses the signed rule, so
    // "-12.5" can be typed there and nowhere else.
    const QRegExp positive(QStringLiteral("^[+]{0,1}(\\d+)$|^[+]{0,1}(\\d+\\.\\d+)$"));
    const QRegExp signedNumber(QStringLiteral("^(-?\\d+)(\\.\\d+)?$"));
    m_pStartXEdit = NewField(QStringLiteral("0"), positive, this);
    m_pStartYEdit = NewField(QStringLiteral("0"), positive, this);
    m_pScaleXEdit = NewField(QStringLiteral("1"), positive, this);
    m_pScaleYEdit = NewField(QStringLiteral("1"), positive, this);
    m_pOffsetYEdit = NewField(QStringLiteral("0"), signedNumber, this);
    m_pXAxisBox = new KVRCheckBox(QStringLiteral("生成X轴线"), this);
    m_pYAxisBox = new KVRCheckBox(QStringLiteral("生成Y轴线"), this);
    m_pXAxisBox->setChecked(true);
    m_pYAxisBox->setChecked(true);
    m_pOutputEdit = new KVRTextEdit(this);
    // Pasted text loses its formatting, so the box holds plain commands.
    m_pOutputEdit->setAcceptRichText(false);
    auto* copyButton = new KVRPushButton(QStringLiteral("复制"), this);
    auto* generateButton = new KVRPushButton(QStringLiteral("生成命令"), this);

    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    // Each entry gives the caption's cell; the edit goes one column to its right, so captions sit
    // in even columns.
    const struct
    {
        const char* caption;
        KVREnteredLineEdit* edit;
        int row;
        int column;
    } fields[] = {
        {"起点坐标X", m_pStartXEdit, 0, 0}, {"起点坐标Y", m_pStartYEdit, 0, 2}, {"X轴缩放", m_pScaleXEdit, 1, 0},
        {"Y轴缩放", m_pScaleYEdit, 1, 2},   {"Y轴偏移", m_pOffsetYEdit, 1, 4},
    };
    for (const auto& field : fields) {
        grid->addWidget(new KVRLabel(QString::fromUtf8(field.caption), this), field.row, field.column);
        grid->addWidget(field.edit, field.row, field.column + 1);
    }

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(40);
    buttons->addWidget(m_pXAxisBox);
    buttons->addWidget(m_pYAxisBox);
    buttons->addStretch();
    buttons->addWidget(copyButton);
    buttons->addWidget(generateButton);

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_pOutputEdit, 1);
    AddContentLayout(layout);

    setWindowTitle(QStringLiteral("生成CAD绘图命令"));
    SetTitle(QStringLiteral("生成CAD绘图命令"));
    setFixedSize(560, 546);

    connect(copyButton, &QPushButton::clicked, this, &KVRGenerateCADCmdDialog::CopyCommandText);
    connect(generateButton, &QPushButton::clicked, this, &KVRGenerateCADCmdDialog::GenerateCommand);
}

void KVRGenerateCADCmdDialog::GenerateCommand()
{
    KVRCADCmdParameter parameter;
    // An empty field reads as 0. An empty X scale therefore puts every point at the start X.
    parameter.startX = m_pStartXEdit->text().toDouble();
    parameter.startY = m_pStartYEdit->text().toDouble();
    parameter.scaleX = m_pScaleXEdit->text().toDouble();
    parameter.scaleY = m_pScaleYEdit->text().toDouble();
    parameter.offsetY = m_pOffsetYEdit->text().toDouble();
    parameter.drawXAxis = m_pXAxisBox->isChecked();
    parameter.drawYAxis = m_pYAxisBox->isChecked() ? 1.0 : 0.0;
    parameter.samples = m_samples;
    // Replaces whatever the box held, including changes made by hand.
    m_pOutputEdit->setPlainText(GenerateCADCmdText(parameter));
    emit SignalRecordUserOperation(QStringLiteral("0223"), QString(), QString());
}

void KVRGenerateCADCmdDialog::CopyCommandText()
{
    // Takes the box as it stands, so it is empty before the first generation. Selecting the text
    // afterwards shows the user what was copied.
    CopyTextToClipboard(m_pOutputEdit->toPlainText());
    m_pOutputEdit->selectAll();
    m_pOutputEdit->setFocus();
}

} // namespace KVR
