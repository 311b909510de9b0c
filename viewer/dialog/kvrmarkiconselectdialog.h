#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace KVR {

class KVRClickedLabel;
class KVRFlowLayout;

// Modal chooser of a marker's icon: one 32 x 32 tile per file of the program's marker icon
// folder, custom icons from anywhere, or no icon. Every way out sets the selected path, which
// the caller reads after exec().
class KVRMarkIconSelectDialog : public QDialog
{
    Q_OBJECT

public:
    KVRMarkIconSelectDialog(const QString& currentIconPath, QWidget* parent = nullptr);

    // The chosen path: "" for no icon; the initial path after a cancel.
    QString GetSelectedIconPath() const;

    // "<program folder>/Resource/image/GEMarker/", or the folder set for tests.
    static QString IconFolder();
    // Tests list another folder instead of the shared one; empty restores the real folder.
    static void SetIconFolderForTest(const QString& folder);

public slots:
    void SlotGetSelectedIconDir(KVRClickedLabel* pClickLabel);
    void SlotAddNewCustomIcon();
    void SlotClear();
    void SlotGetSelectIconDir();
    void SlotClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc leaves like "取消".
    void reject() override;

private:
    void ListIconFolder();
    void AddIconTile(const QString& path);
    void ShowPreview(const QString& path);
    void KeepInitialPath();

    QString m_strSelectedIconPath;
    QString m_strInitialIconPath;
    KVRFlowLayout* m_pFlowLayout;
    QWidget* m_pFlowWidget;
    QLabel* m_pPreviewLabel;
    QLineEdit* m_pPathEdit;
};

} // namespace KVR
