#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

// Shows the QR code of the maker's WeChat account.
class KVRWeChatDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRWeChatDialog(QWidget* parent);

    bool BeforeClose() override { return true; }
};

} // namespace KVR
