#pragma once

#include <QString>

#include "ekstring.h"

namespace KVR {

// Engine names and paths are UTF-8.
inline QString TreeModelText(const EKC::EKString& text)
{
    return QString::fromUtf8(text.Cstr(), text.GetLength());
}

} // namespace KVR
