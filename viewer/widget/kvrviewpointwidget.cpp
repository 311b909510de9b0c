/*
 * Shows one view point as a row and keeps its stored name, duration and camera apart from the text
 * being edited. Save copies the fields into the stored values, SetViewPoint fills both from a
 * given point, and GetViewPoint reads only the stored side. The camera is the exception:
 * UpdateCamera overwrites the stored state at once, without waiting for Save. Init has to supply
 * the engine before the camera can be captured or flown to, and the list item that the row's
 * signals carry.
 */
#include "widget/kvrviewpointwidget.h"

#include "engine/kvrengine.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrflyroutebutton.h"
#include "widget/kvrgridlayout.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrtoolbuttonex.h"

#include "ekglobe3dscene.h"
#include "ekspherecamera.h"

#include <QHBoxLayout>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace KVR {

namespace {

// Null while no engine is set or it has no scene; both callers then leave the camera alone.
EKC::EKSphereCamera* SphereCamera(KVREngine* pEngine)
{
    return pEngine && pEngine->scene ? pEngine->scene->GetSphereCamera() : nullptr;
}

} // namespace

KVRViewPointWidget::KVRViewPointWidget(QWidget* parent)
    : KVRBaseWidget(parent)
{
    m_pHeaderButton = new KVRToolButtonEx;
    m_pHeaderButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/flyanimation/video.png")));
    m_pHeaderButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pEditButton = NewFlyRouteButton(QStringLiteral(":/Images/kvr_icon/flyanimation/edit.png"),
                                      QStringLiteral(":/Images/kvr_icon/flyanimation/edit_selected.png"),
                                      QStringLiteral("编辑"));
    m_pDeleteButton = NewFlyRouteButton(QStringLiteral(":/Images/kvr_icon/flyanimation/delete.png"),
                                        QStringLiteral(":/Images/kvr_icon/flyanimation/delete_selected.png"),
                                        QStringLiteral("删除"));

    m_pEditorPanel = new KVRBaseWidget;
    m_pNameEdit = new KVREnteredLineEdit;
    m_pDurationEdit = new KVREnteredLineEdit(QStringLiteral("2"));
    m_pDurationEdit->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("/^[+]{0,1}(\\d+)$|^[+]{0,1}(\\d+\\.\\d+)$/"), Qt::CaseSensitive), m_pDurationEdit));
    m_pTimeLabel = new KVRLabel(QStringLiteral("时间"));
    m_pSecondLabel = new KVRLabel(QStringLiteral("秒"));
    auto* grid = new KVRGridLayout;
    KVRGridLayout::ClearMargins(grid);
    grid->setSpacing(10);
    grid->addWidget(new KVRLabel(QStringLiteral("视点名")), 0, 0);
    grid->addWidget(m_pNameEdit, 0, 1);
    grid->addWidget(m_pTimeLabel, 1, 0);
    grid->addWidget(m_pDurationEdit, 1, 1);
    grid->addWidget(m_pSecondLabel, 1, 2);
    m_pEditorPanel->setLayout(grid);

    m_pUpdateButton = new KVRPushButton(QStringLiteral("更新视点"));
    m_pSaveButton = new KVRPushButton(QStringLiteral("保存"));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(m_pHeaderButton);
    header->addStretch();
    header->addWidget(m_pEditButton);
    header->addSpacing(10);
    header->addWidget(m_pDeleteButton);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_pUpdateButton);
    buttons->addStretch();
    buttons->addWidget(m_pSaveButton);

    // The child widgets above were made without a parent. Placing them in the layout installed on
    // this widget makes them its descendants, so they are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(m_pEditorPanel);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_pUpdateButton, &QPushButton::clicked, this, &KVRViewPointWidget::UpdateCamera);
    connect(m_pSaveButton, &QPushButton::clicked, this, &KVRViewPointWidget::Save);
    connect(m_pEditButton, &QPushButton::clicked, this, &KVRViewPointWidget::ToggleEdit);
    // m_pItem is read when the button is clicked, so connecting before Init has set it does no
    // harm. The row only asks for its removal and does not delete itself.
    connect(m_pDeleteButton, &QPushButton::clicked, this, [this] { emit SignalRemoveItem(m_pItem); });
    // The header follows the name field as soon as editing ends, so it can show a newer name than
    // GetViewPoint returns until Save runs.
    connect(m_pNameEdit, &QLineEdit::editingFinished, this, [this] { m_pHeaderButton->setText(m_pNameEdit->text()); });
    connect(m_pHeaderButton, &QToolButton::clicked, this, &KVRViewPointWidget::FlyToStoredCamera);
}

// Only the camera is stored here: the stored name stays empty and the duration 0 until Save or
// SetViewPoint. The engine must be assigned before UpdateCamera, which reads the camera through
// it.
void KVRViewPointWidget::Init(const QString& strName, KVREngine* pEngine, QListWidgetItem* pItem)
{
    m_pEngine = pEngine;
    m_pItem = pItem;
    m_pHeaderButton->setText(strName);
    m_pNameEdit->setText(strName);
    UpdateCamera();
}

// Folds the row without sending SignalResizeItemHeight, unlike Save, so the caller has to adjust
// the item's height itself.
void KVRViewPointWidget::SetViewPoint(const FlyRouteViewPoint& viewPoint)
{
    m_pHeaderButton->setText(viewPoint.strPointName);
    m_pNameEdit->setText(viewPoint.strPointName);
    // Six significant digits hide the float's rounding: 0.1f is about 0.100000001 as a double but
    // is shown as 0.1.
    m_pDurationEdit->setText(QString::number(double(viewPoint.fDuration), 'g', 6));
    m_strName = viewPoint.strPointName;
    m_fDuration = viewPoint.fDuration;
    m_cameraState = viewPoint.cameraState;
    m_bSaved = true;
    SetEditorShown(false);
}

// The 1 is only text until Save stores it, and a later SetViewPoint replaces it. The hidden
// widgets stay hidden when the panel is shown again, because Qt does not show children that were
// hidden explicitly.
void KVRViewPointWidget::MakeFirstPoint()
{
    m_pDurationEdit->setText(QStringLiteral("1"));
    m_pDurationEdit->hide();
    m_pTimeLabel->hide();
    m_pSecondLabel->hide();
}

void KVRViewPointWidget::Save()
{
    m_bSaved = true;
    SetEditorShown(false);
    // toFloat gives 0 when the text is no number, for example when the field is empty.
    m_fDuration = m_pDurationEdit->text().toFloat();
    m_strName = m_pNameEdit->text();
    // Sent last, so a receiver finds the row folded and GetViewPoint up to date.
    emit SignalResizeItemHeight(m_pItem, true);
}

void KVRViewPointWidget::ToggleEdit()
{
    if (!m_bSaved) {
        Save();
        return;
    }
    m_bSaved = false;
    SetEditorShown(true);
    emit SignalResizeItemHeight(m_pItem, false);
}

// When there is no camera, the state stored earlier is kept.
void KVRViewPointWidget::UpdateCamera()
{
    if (EKC::EKSphereCamera* camera = SphereCamera(m_pEngine))
        camera->GetEyeCameraState(m_cameraState);
}

FlyRouteViewPoint KVRViewPointWidget::GetViewPoint() const
{
    FlyRouteViewPoint point;
    point.strPointName = m_strName;
    point.fDuration = m_fDuration;
    point.cameraState = m_cameraState;
    return point;
}

void KVRViewPointWidget::SetEditorShown(bool shown)
{
    m_pEditorPanel->setVisible(shown);
    m_pUpdateButton->setVisible(shown);
    m_pSaveButton->setVisible(shown);
}

void KVRViewPointWidget::FlyToStoredCamera()
{
    if (EKC::EKSphereCamera* camera = SphereCamera(m_pEngine))
        camera->FlyTo(m_cameraState, 0);
}

} // namespace KVR
