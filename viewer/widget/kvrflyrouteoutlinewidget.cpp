/*
 * Drives one route's animation from a list row: the route's view points become a page in the
 * scene, and the play button starts or pauses it. SetEngineAndItem has to come before SetFlyRoute,
 * because the scene's pages are reached through the stored engine. While the page plays, a timer
 * polls it so that the button returns to its idle picture after the flight ends. Edit and delete
 * are passed on as signals that carry the list item and a copy of the route.
 */
#include "widget/kvrflyrouteoutlinewidget.h"

#include "tool/kvrflyrouteanimation.h"
#include "widget/kvrflyroutebutton.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"

#include "ekanimationpage.h"
#include "ekanimationpages.h"

#include <QHBoxLayout>
#include <QTimer>

namespace KVR {

namespace {

const QString kFlightImage = QStringLiteral(":/Images/kvr_icon/flyanimation/flight.png");
const QString kFlightSelectedImage = QStringLiteral(":/Images/kvr_icon/flyanimation/flight_selected.png");
const QString kPauseImage = QStringLiteral(":/Images/kvr_icon/flyanimation/pause.png");

} // namespace

KVRFlyRouteOutlineWidget::KVRFlyRouteOutlineWidget(QWidget* parent)
    : KVRBaseWidget(parent)
{
    // The signals carry a FlyRouteFile by value, and Qt can queue such an argument only when its
    // type is registered.
    RegisterFlyRouteMetaType();
    m_pPlayTimer = new QTimer(this);
    connect(m_pPlayTimer, &QTimer::timeout, this, &KVRFlyRouteOutlineWidget::SlotPlayTimeout);

    m_pNameLabel = new KVRLabel(this);
    // The buttons are made without a parent; addWidget below hands them to this widget, on which
    // the layout is already installed.
    m_pPlayButton = NewFlyRouteButton(kFlightImage, kFlightSelectedImage, QStringLiteral("播放"));
    m_pEditButton = NewFlyRouteButton(QStringLiteral(":/Images/kvr_icon/flyanimation/edit.png"),
                                      QStringLiteral(":/Images/kvr_icon/flyanimation/edit_selected.png"),
                                      QStringLiteral("编辑"));
    m_pDeleteButton = NewFlyRouteButton(QStringLiteral(":/Images/kvr_icon/flyanimation/delete.png"),
                                        QStringLiteral(":/Images/kvr_icon/flyanimation/delete_selected.png"),
                                        QStringLiteral("删除"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pNameLabel);
    layout->addStretch();
    layout->addWidget(m_pPlayButton);
    layout->addSpacing(10);
    layout->addWidget(m_pEditButton);
    layout->addSpacing(10);
    layout->addWidget(m_pDeleteButton);

    connect(m_pPlayButton, &QPushButton::clicked, this, &KVRFlyRouteOutlineWidget::SlotPlay);
    connect(m_pEditButton, &QPushButton::clicked, this, &KVRFlyRouteOutlineWidget::SlotEdit);
    connect(m_pDeleteButton, &QPushButton::clicked, this, &KVRFlyRouteOutlineWidget::SlotDelete);
}

void KVRFlyRouteOutlineWidget::SetEngineAndItem(KVREngine* pEngine, QListWidgetItem* pItem)
{
    m_pEngine = pEngine;
    m_pItem = pItem;
}

void KVRFlyRouteOutlineWidget::SetFlyRoute(const FlyRouteFile& stuFlyRouteFile)
{
    m_flyRoute = stuFlyRouteFile;
    m_pNameLabel->setText(m_flyRoute.strRouteName);
    // An edited route replaces the page of its earlier version, which would otherwise stay in
    // the scene for good.
    RemovePage();
    m_pPlayTimer->stop();
    ShowIdle();
    // Without a scene there is nothing to play.
    if (EKC::EKAnimationPages* pages = GetScenePages(m_pEngine)) {
        // Without scene pages the pointer stays null from RemovePage, and SlotPlay then leaves
        // playback alone.
        m_pAnimationPage = BuildFlyRouteAnimationPage(m_flyRoute.lstViewPoints);
        pages->Add(m_pAnimationPage);
    }
}

void KVRFlyRouteOutlineWidget::ShowIdle()
{
    m_pPlayButton->SetImageStyle(kFlightImage, kFlightSelectedImage);
    m_pPlayButton->setToolTip(QStringLiteral("播放"));
}

void KVRFlyRouteOutlineWidget::RemovePage()
{
    // Remove stops and deletes it.
    if (EKC::EKAnimationPages* pages = GetScenePages(m_pEngine))
        pages->Remove(m_pAnimationPage);
    // The page is gone after Remove, so a kept pointer would make the next click or timer tick
    // call into a deleted object.
    m_pAnimationPage = nullptr;
}

void KVRFlyRouteOutlineWidget::SlotPlay()
{
    if (m_pAnimationPage) {
        if (m_pAnimationPage->IsPlaying()) {
            m_pAnimationPage->Pause();
            m_pPlayTimer->stop();
            ShowIdle();
        } else {
            // Runs before Play, since stopping afterwards would also hit the page just started.
            // Another row whose page no longer plays resets its own button at its next timer tick.
            StopFlyRouteAnimations(GetScenePages(m_pEngine));
            m_pAnimationPage->Play();
            // The button can lag behind the end of the flight by up to about half a second.
            m_pPlayTimer->start(500);
            m_pPlayButton->SetImageStyle(kPauseImage, kPauseImage);
            m_pPlayButton->setToolTip(QStringLiteral("暂停"));
        }
    }
    // Sent for play and pause alike, and also when there is no page.
    emit SignalRecordUserOperation(QStringLiteral("0227"), QString(), QString());
}

void KVRFlyRouteOutlineWidget::SlotPlayTimeout()
{
    if (m_pAnimationPage && m_pAnimationPage->IsPlaying())
        return;
    m_pPlayTimer->stop();
    ShowIdle();
}

void KVRFlyRouteOutlineWidget::SlotEdit()
{
    StopFlyRouteAnimations(GetScenePages(m_pEngine));
    // The page stays in the scene during editing; a later SetFlyRoute replaces it.
    emit SignalEditItem(m_pItem, m_flyRoute);
}

void KVRFlyRouteOutlineWidget::SlotDelete()
{
    m_pPlayTimer->stop();
    RemovePage();
    // Comes last, so the receiver gets a row whose timer is stopped and whose page has left the
    // scene.
    emit SignalRemoveItem(m_pItem, m_flyRoute);
}

} // namespace KVR
