#pragma once

#include "widget/kvrwebview.h"

namespace KVR {

// The welcome page shown once the engine has started; links it names open in the browser.
class KVRStartDialog : public KVRWebView
{
    Q_OBJECT

public:
    explicit KVRStartDialog(QWidget* parent = nullptr);

public slots:
    void SlotloadProgress(int progress);
    void SlotReplyFinished(bool bFlag);
};

} // namespace KVR
