#pragma once

#include <QString>

namespace EKC {
class EKGeometry;
}

namespace KVR {

// A download request travelling from the download tab to the download dialog; the tab owns it.
struct KVRImportTaskInfo
{
    bool bImported = false;           // filled from an imported task file
    int nLevel = -1;                  // tile level of the task
    int nSourceIndex = -1;            // index into the dialog's source list
    EKC::EKGeometry* pGeometry = nullptr; // range polygon, owned by the layer that holds it
    QString strTaskName;              // also the name of the task's folder and files
    int nKind = -1;                   // 2 = terrain
    QString strSaveFolder;            // folder that holds the task folder
};

} // namespace KVR
