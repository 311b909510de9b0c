/*
 * Loads and installs two embedded catalogues; Qt searches the last installed first, so the
 * widgets' texts win where both translate a text.
 */
#include "window/kvrtranslations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace KVR {

// Qt keeps only pointers, so both translators must outlive their use.
void KVRInstallTranslations(QTranslator& qtTranslator, QTranslator& widgetsTranslator)
{
    qtTranslator.load(QStringLiteral(":/qm/Resources/qt_zh_CN.qm"), QString(), QString(), QString());
    QCoreApplication::installTranslator(&qtTranslator);
    widgetsTranslator.load(QStringLiteral(":/qm/Resources/widgets.qm"), QString(), QString(), QString());
    QCoreApplication::installTranslator(&widgetsTranslator);
}

} // namespace KVR
