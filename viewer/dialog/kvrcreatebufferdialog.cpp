/*
 * Turns one point, line or polygon into a styled buffer polygon and hands it on as a feature.
 * SetSourceGeometry supplies the borrowed geometry and resets the inputs; the confirm button runs
 * SlotDoCreateBuffer, which gets the polygon from CreateBufferPolygon, styles it, wraps it in a
 * feature, emits that and closes the dialog. The source must stay alive until then; without one
 * the user only gets the error prompt. The cancel button, the window's close and Escape all end in
 * Finish too, where m_bFinished keeps the closing work to a single run.
 */
#include "dialog/kvrcreatebufferdialog.h"

#include "dialog/kvranalysisoperationend.h"
#include "dialog/kvrprompt.h"
#include "ekfeature.h"
#include "ekgeopartsgeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekpolygonstyle3d.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "eksimplelinestyle3d.h"
#include "engine/kvrengine.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace KVR {

namespace {

// The item order is a contract: index 0 is no and index 1 is yes, and CreateBufferPolygon tests
// for index 1.
QComboBox* NewYesNoBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("否"), QStringLiteral("是")});
    return box;
}

QLabel* NewCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

KVRCreateBufferDialog::KVRCreateBufferDialog(QWidget* parent)
    : QDialog(parent)
    , m_pWidthEdit(new QLineEdit(this))
    , m_pCornersBox(NewYesNoBox(this))
    , m_pEndsBox(NewYesNoBox(this))
    , m_pAngleEdit(new QLineEdit(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("创建缓冲区设置"));
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(NewCaption(QStringLiteral("缓冲区宽度："), group), 0, 0);
    grid->addWidget(m_pWidthEdit, 0, 1);
    grid->addWidget(NewCaption(QStringLiteral("米"), group), 0, 2);
    grid->addWidget(NewCaption(QStringLiteral("拐角是否圆滑："), group), 1, 0);
    grid->addWidget(m_pCornersBox, 1, 1);
    grid->addWidget(NewCaption(QStringLiteral("两端是否圆滑："), group), 2, 0);
    grid->addWidget(m_pEndsBox, 2, 1);
    grid->addWidget(NewCaption(QStringLiteral("圆弧每个分段角度："), group), 3, 0);
    grid->addWidget(m_pAngleEdit, 3, 1);
    grid->addWidget(NewCaption(QStringLiteral("度"), group), 3, 2);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in an edit field
    // would press one of them.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::released, this, &KVRCreateBufferDialog::SlotDoCreateBuffer);
    connect(cancel, &QPushButton::released, this, &QDialog::close);
}

void KVRCreateBufferDialog::SetSourceGeometry(EKC::EKGeometry* pGeometry)
{
    m_pSourceGeometry = pGeometry;
    m_pWidthEdit->setText(QStringLiteral("10"));
    m_pAngleEdit->setText(QStringLiteral("5"));
    m_pCornersBox->setCurrentIndex(0);
    m_pEndsBox->setCurrentIndex(0);
    const int type = pGeometry ? pGeometry->GetType() : 0;
    // A disabled box keeps the index 0 set above, so CreateBufferPolygon reads "not rounded" from
    // it.
    if (type == EKC::EKGeometry::GEO_MARKER) {
        m_pCornersBox->setEnabled(false);
        m_pEndsBox->setEnabled(false);
    } else if (type == EKC::EKGeometry::GEO_POLYGON) {
        m_pEndsBox->setEnabled(false);
    }
}

EKC::EKGeoPolygon3D* KVRCreateBufferDialog::CreateBufferPolygon() const
{
    if (!m_pSourceGeometry)
        return nullptr;
    const double distance = m_pWidthEdit->text().toDouble();
    const double angle = m_pAngleEdit->text().toDouble();
    const bool roundCorners = m_pCornersBox->currentIndex() == 1;
    const bool roundEnds = m_pEndsBox->currentIndex() == 1;
    switch (m_pSourceGeometry->GetType()) {
    case EKC::EKGeometry::GEO_MARKER:
        // A point takes the distance as typed: "10" is passed as 10 here, but as 20 for a line or
        // polygon.
        return static_cast<const EKC::EKGeoPoint3D*>(m_pSourceGeometry)->CreateBuffer(distance, angle, false);
    case EKC::EKGeometry::GEO_POLYLINE:
    case EKC::EKGeometry::GEO_POLYGON:
        // The engine takes the total width, so twice the distance from the source.
        return static_cast<const EKC::EKGeoPartsGeometry*>(m_pSourceGeometry)
            ->CreateBuffer(2.0 * distance, roundCorners, angle, roundEnds, false);
    default:
        return nullptr;
    }
}

void KVRCreateBufferDialog::SlotDoCreateBuffer()
{
    // A source named "road" with width "10" gives "road_10m_Buffer"; the width is the raw text of
    // the field. The empty name of a missing source is not used, since no buffer comes back then.
    const QString name = m_pSourceGeometry
        ? QString::fromLocal8Bit(m_pSourceGeometry->GetName().Cstr()) + "_" + m_pWidthEdit->text() + "m_Buffer"
        : QString();
    // The buffer is freed when this slot returns, and the styles below live on the stack, which is
    // why they are handed over through the Copy setters.
    std::unique_ptr<EKC::EKGeoPolygon3D> buffer(CreateBufferPolygon());
    if (buffer) {
        const QByteArray localName = name.toLocal8Bit();
        buffer->SetName(localName.constData());
        EKC::EKSimpleLineStyle3D line;
        line.SetLineColor(EKC::EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
        line.SetModified(true);
        EKC::EKSimplePolygonStyle3D polygon;
        polygon.SetOutlineStyleCopy(&line);
        EKC::EKColor3 fill;
        // Yellow with alpha 60, so the ground stays visible through the fill.
        fill.SetValue4i(255, 255, 0, 60);
        polygon.SetFillColor(fill);
        buffer->SetStyleCopy(&polygon);
        auto* feature = new EKC::EKFeature();
        feature->SetGeometryCopy(buffer.get());
        // The receiver has to take the feature during the emit, over a direct connection: the
        // floating check follows at once and deletes a feature that has no owner yet. Without a
        // target layer nothing is emitted and the feature is deleted too.
        if (m_pTargetLayer)
            emit SignalAddBufferDataToNode(QString::fromLocal8Bit(localName), feature);
        // Nobody took it.
        if (feature->IsFloating())
            delete feature;
    } else {
        KVRPrompt::Information(nullptr, QStringLiteral("提示"),
                               QStringLiteral("生成缓冲区出错！请选择其他的点、线、面重新生成！"));
    }
    // A failed buffer also gets here, so the refresh, the operation record and the close follow
    // the error prompt as well.
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->Refresh();
    emit SignalRecordUserOperation(QStringLiteral("0114"), QString(), QString());
    close();
}

void KVRCreateBufferDialog::Finish()
{
    if (m_bFinished)
        return;
    // Set before accept, because hiding and closing can lead back here through closeEvent or
    // reject.
    m_bFinished = true;
    ClearRectangleOperation(m_pEngine);
    emit SignalSetGUIEnabled(true);
    accept();
}

void KVRCreateBufferDialog::closeEvent(QCloseEvent* event)
{
    // Finish has hidden the dialog through accept, so the base handler lets the close go ahead.
    Finish();
    QDialog::closeEvent(event);
}

// Escape lands here. Finish calls accept, so the dialog's result is Accepted even when the user
// backs out.
void KVRCreateBufferDialog::reject()
{
    Finish();
}

} // namespace KVR
