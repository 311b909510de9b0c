#pragma once

#include <QList>
#include <QString>

#include "ekpoint.h"

namespace EKC {
class EKLayer;
}

namespace KVR {

class KVRQTreeWidgetItem;

// One oblique-photography model offered for translation.
struct KVRObliqueModelInfo
{
    // The layer's name: the path of its ".zfp" file.
    QString strFilePath;
    // The model's tree item.
    KVRQTreeWidgetItem* pItem = nullptr;
    EKC::EKLayer* pLayer = nullptr;
    // The layer as changed by the translation dialog.
    EKC::EKLayer* pModifiedLayer = nullptr;
    // The model's page-LOD position, filled by the translation dialog.
    EKC::EKPoint3d pntPosition{0.0, 0.0, 0.0};
    // The backup copy of the ".zfp" file the translation dialog makes before changing it.
    QString strBackupPath;
};

using KVRObliqueModelInfoList = QList<KVRObliqueModelInfo>;

} // namespace KVR
