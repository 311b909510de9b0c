#pragma once

#include "dialog/kvrbasedialog.h"

class QLabel;

namespace KVR {

// The download manager: the tile downloads in progress and the tasks read back from data files.
class KVRDownloadProgressDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRDownloadProgressDialog(QWidget* parent);

    // Takes on the download whose tiles the data file (".zdt") holds.
    void ReadDownloadTask(const QString& strFilePath);
    bool BeforeClose() override { return true; }

    QStringList GetTaskPaths() const { return m_taskPaths; }

private:
    QStringList m_taskPaths;
    QLabel* m_pTaskLabel;
};

} // namespace KVR
