#pragma once

#include "dialog/kvrmessageboxdialog.h"

namespace KVR {

// The graphics-card tip shown after start; closing it with "不再提示" checked turns it off.
class KVRVideoCardTipsDialog : public KVRMessageBoxDialog
{
    Q_OBJECT

public:
    explicit KVRVideoCardTipsDialog(QWidget* parent);

    bool BeforeClose() override;
    void OnOk() override;
    void OnCancel() override;
};

} // namespace KVR
