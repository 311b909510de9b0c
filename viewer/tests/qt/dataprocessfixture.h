// A raster import and merge dialog over the program's plug-ins, with GeoTIFFs made by GDAL and
// its prompts scripted.
#pragma once

#include "dialogprobe.h"
#include "gdalrasterfixtures.h"
#include "scriptedprompts.h"
#include "tempappdata.h"

#include "dialog/kvrdataprocessdialog.h"
#include "thread/kvrupdataprogressbarthread.h"

#include "ekfile.h"
#include "ekpluginmanager.h"

#include <QDir>
#include <QPointer>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <string>

namespace DataProcessTest {

// What a test raster is: spatial reference, west and north edges and pixel size in its units.
struct RasterPlace
{
    std::string srs = "EPSG:4326";
    double west = 116.0;
    double north = 40.0;
    double pixel = 0.01;
    int size = 64;
};

class DataProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EKC::m_gPluginManager.SetPluginDir(EKC::EKFile::GetAppPath() + "plugins/");
        prompts.SetReply([this](const KVR::KVRPromptRequest& request) { return Answer(request); });
    }
    void TearDown() override
    {
        delete dialog.data();
        RunDeferredDeletes();
    }

    // A new dialog in place of the last one.
    KVR::KVRDataProcessDialog* Open(int type)
    {
        delete dialog.data();
        dialog = new KVR::KVRDataProcessDialog(nullptr);
        dialog->SetProcessType(type);
        return dialog;
    }

    QString Path(const QString& name) const { return appData.Path() + "/" + name; }

    // A three-band byte GeoTIFF whose pixels vary, so that every tile holds data.
    QString WriteRaster(const QString& name, const RasterPlace& place = {})
    {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).path());
        GdalRasterTest::RasterSpec spec;
        spec.nWidth = spec.nHeight = place.size;
        spec.nBands = 3;
        spec.eType = GDT_Byte;
        spec.strSrs = place.srs;
        spec.bHasTransform = true;
        const double transform[6] = {place.west, place.pixel, 0.0, place.north, 0.0, -place.pixel};
        std::copy(transform, transform + 6, spec.transform);
        spec.value = [](int band, int column, int row) { return double((band * 40 + column * 3 + row) % 250 + 1); };
        EXPECT_TRUE(GdalRasterTest::MakeRaster(path, "GTiff", spec));
        return path;
    }

    // Adds the files through the open-files dialog.
    void AddFiles(const QStringList& files)
    {
        openFiles = files;
        dialog->SlotAddData();
    }

    QStringList Column(int column) const
    {
        QStringList texts;
        QTableWidget* table = dialog->GetSourceTable();
        for (int row = 0; row < table->rowCount(); ++row)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }

    // Starts a run and lets it end; false when it did not end in time.
    bool RunToEnd()
    {
        dialog->SlotBeginProcessThread();
        return WaitUntil([this] { return !dialog || !dialog->IsProcessing(); }, 60000);
    }

    QStringList Messages() const { return prompts.MessageTexts(); }

    virtual QVariant Answer(const KVR::KVRPromptRequest& request)
    {
        switch (request.kind) {
        case KVR::KVRPromptRequest::OpenFiles:
            return openFiles;
        case KVR::KVRPromptRequest::Folder:
            return folder;
        case KVR::KVRPromptRequest::SaveFile:
            return saveFile;
        default:
            return closeAnswer.isEmpty() || request.buttons.isEmpty() ? QVariant(0) : QVariant(closeAnswer);
        }
    }

    TestSupport::TempAppData appData;
    ScriptedPrompts prompts;
    QPointer<KVR::KVRDataProcessDialog> dialog;
    QStringList openFiles;
    QString folder;
    QString saveFile;
    // The button text that answers a question with buttons ("继续退出", "稍后退出").
    QString closeAnswer;
};

} // namespace DataProcessTest
