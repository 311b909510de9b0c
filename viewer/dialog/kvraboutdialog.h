#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

// The about box: product title, version and engine version, and the legal notices.
class KVRAboutDialog : public KVRBaseDialog
{
public:
    explicit KVRAboutDialog(QWidget* parent);

    bool BeforeClose() override { return true; }

    // The file version up to its last "." followed by the build date ("yyyyMMdd") read from a
    // compiler date stamp such as "Mar  9 2019"; a version without "." gives the date alone.
    static QString VersionText(const QString& strFileVersion, const QString& strBuildStamp);
};

} // namespace KVR
