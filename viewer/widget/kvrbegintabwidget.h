#pragma once

#include <QWidget>

class QToolButton;

namespace KVR {

class KVREngine;
class KVRLoginTool;
class KVRSceneDataTreeWidget;

// The ribbon's Start tab: the account button that shows whether a user is logged in.
class KVRBeginTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRBeginTabWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTreeWidget = pTree; }
    // The main window's login tool (the tab has no other way to reach it); not owned.
    void SetLoginTool(KVRLoginTool* pLoginTool) { m_pLoginTool = pLoginTool; }
    KVRLoginTool* GetLoginTool() const { return m_pLoginTool; }

public slots:
    // Shows the login state of a failed automatic login.
    void SlotLogInEx(int nResult);
    // Shows 在线 or 登录 on the account button and sets g_bLoggedIn.
    void SlotSetLoginStatus(bool bLogin);

private:
    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget = nullptr;
    KVRLoginTool* m_pLoginTool = nullptr;
    QToolButton* m_pAccountButton;
};

} // namespace KVR
