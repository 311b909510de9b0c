#pragma once

#include "widget/kvrribbontabwidget.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace KVR {

class KVREngine;
class KVRHistoryImageTool;
class KVRRibbonButton;
class KVRRibbonTabGroupWidget;
class KVRSceneDataTreeWidget;

// The ribbon tab 在线地图: one button per map source of the map-source folder, whose menus add
// the source's definitions to the scene, the history imagery switch and the map-source update.
class KVROnLineMapTabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    // The main window parents the tab's messages and the update dialog; the tab itself gets no
    // Qt parent. Restores the built-in sources and builds the buttons.
    explicit KVROnLineMapTabWidget(QWidget* pMainWindow);
    ~KVROnLineMapTabWidget() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTreeWidget = pTree; }
    // Null until history imagery was first asked for.
    KVRHistoryImageTool* GetHistoryImageTool() const { return m_pHistoryImageTool.get(); }

public slots:
    // Adds one definition file to the scene tree, as a terrain or a layer.
    void SlotAddOnlineLayer(QString strName);
    void SlotShowHistoryImage();
    // Opens the map-source update dialog.
    void UpadateMapSource();
    // Installs the downloaded package and rebuilds the buttons; a package without sources
    // changes nothing.
    void UpdateLayerButtonList();

private:
    void LoadSources();
    // The three groups of the tab, in order, not yet placed.
    QList<KVRRibbonTabGroupWidget*> BuildGroups();
    KVRRibbonTabGroupWidget* BuildGoogleGroup();
    KVRRibbonTabGroupWidget* BuildSourceGroup();
    KVRRibbonTabGroupWidget* BuildToolGroup();
    // Puts new groups in place of the ones built before, ahead of any configured group.
    void ReplaceGroups();
    // Adds the folder's definitions to the button's menu, or as a submenu titled strTitle.
    void AddFolderMenu(KVRRibbonButton* pButton, const QString& strFolder, const QString& strTitle = QString());

    QWidget* m_pMainWindow;
    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget = nullptr;
    std::unique_ptr<KVRHistoryImageTool> m_pHistoryImageTool;

    // Source folder name to its path, and the names in Chinese-locale order.
    QMap<QString, QString> m_sourceMap;
    QStringList m_sourceNames;
    // The map-source folder (ending in "/") and the Google folder with its icon.
    QString m_strLayerFolder;
    QString m_strGoogleFolder;
    QString m_strGoogleIconPath;

    QList<KVRRibbonTabGroupWidget*> m_groups;
    KVRRibbonButton* m_pHistoryButton = nullptr;
    KVRRibbonButton* m_pUpdateButton = nullptr;
};

} // namespace KVR
