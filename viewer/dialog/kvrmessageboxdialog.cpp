/*
 * Lays out a fixed-size box with a picture, a wrapped text, a check box and two buttons, and fills
 * it from a KVRMessageBoxInfo. The widgets are built once during construction; SetMessageInfo then
 * sets the texts and shows or hides the optional parts, and may be called again for another
 * message. What the buttons do is left to the subclass.
 */
#include "dialog/kvrmessageboxdialog.h"

#include "dialog/kvrdialogplacement.h"
#include "dialog/kvruserheadlabel.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace KVR {

KVRMessageBoxDialog::KVRMessageBoxDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    setFixedSize(320, 180);
    KVRDialogPlacement::PlaceCentred(this, 320, 180);
    // A virtual call made during construction runs this class's version, so a subclass's override
    // of InitUI is not reached from here.
    InitUI();
}

void KVRMessageBoxDialog::InitUI()
{
    m_pMessageLabel = new KVRLabel(this);
    m_pMessageLabel->setWordWrap(true);
    m_pIconLabel = new KVRUserHeadLabel(this);
    m_pIconLabel->setFixedSize(30, 30);
    m_pNoMoreCheckBox = new KVRCheckBox(QStringLiteral("不再提示"), this);
    // Ticked from the start, and SetMessageInfo changes just its visibility, so it stays ticked
    // while hidden.
    m_pNoMoreCheckBox->setChecked(true);
    m_pOkButton = new KVRPushButton(QStringLiteral("确定"), this);
    m_pCancelButton = new KVRPushButton(QStringLiteral("取消"), this);

    QHBoxLayout* messageRow = new QHBoxLayout();
    messageRow->addWidget(m_pIconLabel, 0, Qt::AlignTop);
    messageRow->addSpacing(20);
    messageRow->addWidget(m_pMessageLabel);
    QHBoxLayout* buttonRow = new QHBoxLayout();
    buttonRow->addWidget(m_pNoMoreCheckBox);
    buttonRow->addStretch();
    buttonRow->addWidget(m_pCancelButton);
    buttonRow->addSpacing(10);
    buttonRow->addWidget(m_pOkButton);

    QVBoxLayout* content = new QVBoxLayout();
    content->setContentsMargins(15, 0, 15, 5);
    content->setSpacing(0);
    // Equal stretches above and below the message row centre it in the space over the buttons.
    content->addStretch();
    content->addLayout(messageRow);
    content->addStretch();
    content->addLayout(buttonRow);
    content->addSpacing(10);
    AddContentLayout(content);

    // Through lambdas so the buttons reach the subclass's overrides.
    connect(m_pOkButton, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_pCancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void KVRMessageBoxDialog::SetMessageInfo(const KVRMessageBoxInfo& info)
{
    SetTitle(info.title);
    m_pMessageLabel->setText(info.text);
    const QString icon = IconPath(info.iconKind);
    // Cleared as well as hidden, so a box used again does not keep the previous picture.
    if (icon.isEmpty())
        m_pIconLabel->clear();
    else
        m_pIconLabel->setPixmap(QPixmap(icon));
    m_pIconLabel->setVisible(!icon.isEmpty());
    m_pNoMoreCheckBox->setVisible(info.showCheckBox);
    m_pCancelButton->setVisible(info.showCancelButton);
}

QString KVRMessageBoxDialog::IconPath(int nIconKind)
{
    // Kind 3 gives the warning picture, while 0 or 7 falls to the default and gives an empty path,
    // which hides the icon label.
    switch (nIconKind) {
    case 1:
        return QStringLiteral(":/Images/kvr_icon/messagebox/information.png");
    case 2:
        return QStringLiteral(":/Images/kvr_icon/messagebox/question.png");
    case 3:
        return QStringLiteral(":/Images/kvr_icon/messagebox/warning.png");
    case 4:
        return QStringLiteral(":/Images/kvr_icon/messagebox/critical.png");
    default:
        return QString();
    }
}

} // namespace KVR
