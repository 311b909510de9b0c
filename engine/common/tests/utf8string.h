// A Qt string as the engine's UTF-8 EKString, for paths a test makes with Qt.
#pragma once

#include <QString>

#include "ekstring.h"

namespace CommonTestSupport {

inline EKC::EKString Utf8(const QString& text)
{
    return EKC::EKString(text.toUtf8().constData());
}

} // namespace CommonTestSupport
