#pragma once

#include "widget/kvrribbontabwidget.h"

namespace KVR {

class KVREngine;
class KVRLoginTool;
class KVRRibbonButton;
class KVRSceneDataTreeWidget;
struct KVRServicesReturnedData;

// The ribbon's Start tab: the account button that shows whether a user is logged in, the cloud
// drive, new layers, loading of layers and terrains, and the options.
class KVRBeginTabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    // The main window is the parent of the user centre and the options dialog.
    explicit KVRBeginTabWidget(QWidget* pMainWindow);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    // Keeps the tree and connects the loading, layer-creating and cloud buttons to it.
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree);
    // The main window's login tool (the tab has no other way to reach it); not owned. Until it
    // is set the tab uses one of its own.
    void SetLoginTool(KVRLoginTool* pLoginTool) { m_pLoginTool = pLoginTool; }
    KVRLoginTool* GetLoginTool() const { return m_pLoginTool; }

signals:
    void SignalAddLayerByFilter(QString strFilter, QString strTitle);
    void SignalAddTerrianByFilter(QString strFilter, QString strTitle);

public slots:
    // The account button: the login dialog, or the user centre of a logged-in user.
    void SlotLogIn();
    // Opens the login dialog showing the error of that login result.
    void SlotLogInEx(int nResult);
    // Shows 在线 or 登录 on the account button and sets g_bLoggedIn; logging out forgets the account.
    void SlotSetLoginStatus(bool bLogin);
    void SlotAddLayer();
    void SlotAddTerrian();
    void SlotShowOptionsSetWidget();
    // Tells the tree who logged in.
    void SlotSetCloudLayerNodeStatus(int nLoginResult, QString strUserName);

private:
    void ShowLogInDialog(int nResult);
    // Logs the account in again and reads its profile; false, after telling the user, on failure.
    bool RefreshAccount(KVRServicesReturnedData& record);
    KVRLoginTool* LoginTool();
    void SetAccountLook(const QString& strText, const QString& strIcon);

    QWidget* m_pMainWindow;
    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget = nullptr;
    KVRLoginTool* m_pLoginTool = nullptr;
    KVRRibbonButton* m_pAccountButton;
    KVRRibbonButton* m_pCloudButton;
    KVRRibbonButton* m_pCreateLayerButton;
};

} // namespace KVR
