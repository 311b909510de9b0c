/*
 * Builds a fixed-size dialog with a QR code picture from the resources above a one-line hint; it
 * holds no state and needs no further calls.
 */
#include "dialog/kvrwechatdialog.h"

#include "dialog/kvrdialogplacement.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace KVR {

KVRWeChatDialog::KVRWeChatDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    SetTitle(QStringLiteral("  微信号"));
    setFixedSize(394, 272);
    // Takes the same 394 x 272 as setFixedSize; the two have to change together or the dialog sits
    // off centre.
    KVRDialogPlacement::PlaceCentred(this, 394, 272);

    QLabel* code = new QLabel(this);
    code->setPixmap(QPixmap(QStringLiteral(":/Images/kvr_icon/info/WeChatQRCode.png")));
    QLabel* hint = new QLabel(QStringLiteral("扫一扫 关注我们的微信公众平台"), this);
    hint->setFixedWidth(175);

    QVBoxLayout* content = new QVBoxLayout();
    content->setContentsMargins(120, 33, 119, 33);
    content->setSpacing(0);
    content->addWidget(code);
    content->addSpacing(10);
    content->addWidget(hint);
    AddContentLayout(content);
}

} // namespace KVR
