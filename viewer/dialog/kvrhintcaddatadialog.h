#pragma once

#include <QLibrary>

#include "dialog/kvrbasedialog.h"
#include "dialog/kvrhintcadentrypoints.h"

namespace KVR {

class KVREngine;
class KVREnteredLineEdit;
class KVRTableWidget;
struct KVRHintCADRecords;

// Road-design project files turned into a chainage table and a centre-line shape file through
// the outside library HintCADLibrary, loaded from the program folder while the dialog is open.
class KVRHintCADDataDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRHintCADDataDialog(QWidget* parent = nullptr);
    ~KVRHintCADDataDialog() override;

    // Not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Unloads the library.
    bool BeforeClose() override;

    // "<program folder>/HintCADLibrary", which QLibrary resolves to libHintCADLibrary.so, unless
    // another path was set; an empty path restores the program folder.
    static QString LibraryPath();
    static void SetLibraryPath(const QString& path);

public slots:
    void SlotChoosePmFile();
    void SlotChoosePrjFile();
    void SlotChooseZdmFile();
    void SlotChooseShpFile();
    // Runs the library over the chosen files, lists its records above the earlier ones, saves
    // the centre line to the chosen shape file and opens its folder.
    void SlotGenerate();

private:
    void LoadHintCADLibrary();
    void ChooseOpenFile(KVREnteredLineEdit* pEdit, const QString& strFilter);
    void InsertRows(const KVRHintCADRecords& records);
    void SaveLine(const KVRHintCADRecords& records);

    KVREngine* m_pEngine = nullptr;
    QLibrary m_library;
    HintCADInitFileFunc m_pfnInitPmFileEx = nullptr;
    HintCADInitFileFunc m_pfnInitPrjFileEx = nullptr;
    HintCADInitFileFunc m_pfnInitSqxFileEx = nullptr;
    HintCADCalculateStationFunc m_pfnCalculateStation = nullptr;
    HintCADCalculateFunc m_pfnCalculatePlaneCoordinate = nullptr;
    HintCADCalculateFunc m_pfnCalculateHeight = nullptr;
    HintCADGetResultLengthFunc m_pfnGetResultLength = nullptr;
    HintCADGetResultDataFunc m_pfnGetResultData = nullptr;

    KVREnteredLineEdit* m_pPmEdit;
    KVREnteredLineEdit* m_pPrjEdit;
    KVREnteredLineEdit* m_pZdmEdit;
    KVREnteredLineEdit* m_pShpEdit;
    KVREnteredLineEdit* m_pIntervalEdit;
    KVRTableWidget* m_pTable;
};

} // namespace KVR
