#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVRCheckBox;
class KVRLabel;
class KVRPushButton;
class KVRUserHeadLabel;

// What a message box shows.
struct KVRMessageBoxInfo
{
    QString title;
    QString text;
    // 1 information, 2 question, 3 warning, 4 critical; any other value shows no picture.
    int iconKind = 0;
    bool showCheckBox = false;
    bool showCancelButton = false;
};

// A frameless message box with an optional "不再提示" check box; subclasses say what its
// buttons and closing do.
class KVRMessageBoxDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRMessageBoxDialog(QWidget* parent);

    void SetMessageInfo(const KVRMessageBoxInfo& info);

    // Builds the widgets; the constructor calls it.
    virtual void InitUI();
    virtual void OnOk() = 0;
    virtual void OnCancel() = 0;

    // The picture of an icon kind; empty for kinds without one.
    static QString IconPath(int nIconKind);

protected:
    KVRLabel* m_pMessageLabel = nullptr;
    KVRUserHeadLabel* m_pIconLabel = nullptr;
    KVRCheckBox* m_pNoMoreCheckBox = nullptr;
    KVRPushButton* m_pOkButton = nullptr;
    KVRPushButton* m_pCancelButton = nullptr;
};

} // namespace KVR
