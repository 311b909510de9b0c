#pragma once

class QTranslator;

namespace KVR {

// Loads Qt's own Chinese texts into qtTranslator and the widgets' texts into widgetsTranslator
// from the embedded catalogues and installs both, in that order. A catalogue that does not load
// leaves those texts untranslated.
void KVRInstallTranslations(QTranslator& qtTranslator, QTranslator& widgetsTranslator);

} // namespace KVR
