#include "dialog/kvrexceltokml.h"

namespace KVR {

KVRExcelToKML::KVRExcelToKML(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Excel转KML"));
}

} // namespace KVR
