#pragma once

#include <QString>

namespace KVR {

// What the guide panel of one operation shows: its title, its steps and its pick and draw
// buttons (an empty button text hides the button).
struct KVROperateGuide
{
    QString title;
    QString selectText;
    QString drawText;
    // Rich text for most operations, plain text where richText is false.
    QString text;
    bool richText = true;
};

// The guide of a KVROperateDialogType from 2 to 23; helpUrl ends the rich texts, siteName names
// the source of the SRTM3 sheets. False for any other type.
bool GetOperateGuide(int nType, const QString& helpUrl, const QString& siteName, KVROperateGuide& guide);

} // namespace KVR
