#pragma once

#include <QString>
#include <QToolButton>

namespace KVR {

// A large ribbon button: icon on top, text below.
class KVRRibbonButton : public QToolButton
{
    Q_OBJECT

public:
    KVRRibbonButton(const QString& strText, const QString& strIconPath, QWidget* parent = nullptr);

    // Names the tool whose dialog the button opens, for its help address; empty for most buttons.
    QString m_strToolIdentifier;
};

// A button added from the remote button list; opens a web page.
class KVRCustomRibbonButton : public KVRRibbonButton
{
    Q_OBJECT

public:
    KVRCustomRibbonButton(const QString& strText, const QString& strIconPath, QWidget* parent = nullptr);

    QString m_strUrl;
    // Four-digit usage code posted on each click.
    QString m_strStatisticCode;
    // 0: the address as it is, 1: with the account's token, 2: with the enciphered account.
    int m_nLoginInfoType = 0;
};

} // namespace KVR
