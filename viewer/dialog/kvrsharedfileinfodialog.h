#pragma once

#include "tool/kvrresultdata.h"
#include "widget/kvrtitlebanddialog.h"

class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;

namespace KVR {

// Shows a share's code, to copy, and its QR code, titled by what was shared (plots or files).
class KVRSharedFileInfoDialog : public KVRTitleBandDialog
{
    Q_OBJECT

public:
    explicit KVRSharedFileInfoDialog(QWidget* parent = nullptr);
    ~KVRSharedFileInfoDialog() override;

    // Keeps a copy and shows its code; the object type "1" (plots) or "2" (files) sets the texts.
    void SetShareInfo(const KVRShareInfo& shareInfo);
    // A null picture leaves the QR area empty.
    void SetQrCode(const QPixmap& pixmap);

private slots:
    void SlotCopyToPasteBoard();

private:
    QLayout* InitContentUI();

    KVRShareInfo m_stuShareInfo;
    QLabel* m_pTitleLabel = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    QLineEdit* m_pShareCodeEdit = nullptr;
    QPushButton* m_pCopyButton = nullptr;
    QLabel* m_pQrCodeLabel = nullptr;
    QLabel* m_pBodyLabel = nullptr;
};

} // namespace KVR
