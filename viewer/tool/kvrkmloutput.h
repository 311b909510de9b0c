#pragma once

#include <QString>

namespace EKC {
class EKLayer;
}

namespace KVR {

class KVRLayerTool;

// Writes a temporary KML layer to path, or the empty KML document when nothing went into it
// (the KML writer takes no empty layer). True only when a non-empty file is at path afterwards.
bool SaveKmlOutput(KVRLayerTool& tool, EKC::EKLayer* pLayer, bool bHasFeatures, const QString& path);

// Told to the user when SaveKmlOutput failed.
QString KmlSaveFailedText();

} // namespace KVR
