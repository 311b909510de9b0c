// The download manager dialog over tile sources of the loopback server: tasks made in code,
// prompts answered by the test, opened folders recorded and every result the dialog forwards kept.
#pragma once

#include "tiledownloadfixture.h"

#include "dialog/kvrdownloadprogressdialog.h"

#include "dialogprobe.h"
#include "scriptedprompts.h"
#include "urlopenrecorder.h"

#include <QDir>
#include <QDirIterator>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace DownloadManagerTest {

using DownloadTaskTest::Range;
using TileDownloadTest::TileKey;

// One SignalSaveTileData of the dialog.
struct Forwarded
{
    KVR::KVRTileDownloadResult result;
    bool immediate = false;
};

class DownloadManagerTest : public TileDownloadTest::TileDownloadTest
{
protected:
    DownloadManagerTest()
        : prompts([this](const KVR::KVRPromptRequest& request) { return Answer(request); })
    {
    }

    QString SaveFolder() const { return appData.Path() + "/save/"; }

    // Task "T" over the levels and ranges, polygon the whole world unless given (new[]: the dialog frees it).
    KVR::DownloadParameter Task(const QList<int>& levels, const QList<KVR::KVRDownloadRangeBounds>& ranges,
                                int threads, std::vector<EKC::EKPoint2d> polygon = {})
    {
        if (polygon.empty())
            polygon = Rectangle(0, 0, 1, 1);
        KVR::DownloadParameter task;
        task.TaskName = "T";
        task.SavePath = SaveFolder();
        task.LevelList = levels;
        task.RangeBoundsList = ranges;
        task.MaxThreadCount = threads;
        task.DownloadCompressionOption = 60;
        task.Resolution = 1234.5678;
        task.TotleTileSize = 3 * 1024 * 1024;
        for (const KVR::KVRDownloadRangeBounds& r : ranges)
            task.TotleTileCount += quint64(r.nMaxRow - r.nMinRow + 1) * quint64(r.nMaxCol - r.nMinCol + 1);
        task.PointCount = int(polygon.size());
        task.Points = new EKC::EKPoint2d[polygon.size()];
        std::copy(polygon.begin(), polygon.end(), task.Points);
        return task;
    }

    // A new dialog under the window whose forwarded results are kept.
    KVR::KVRDownloadProgressDialog* NewDialog()
    {
        auto* dialog = new KVR::KVRDownloadProgressDialog(&window);
        QObject::connect(dialog, &KVR::KVRDownloadProgressDialog::SignalSaveTileData, &window,
                         [this](KVR::TileDownloadResult result, bool immediate) {
                             forwarded.append(Forwarded{result, immediate});
                         });
        return dialog;
    }

    // Runs the event loop until the dialog is gone.
    static bool WaitForClose(QPointer<KVR::KVRDownloadProgressDialog> dialog, int timeoutMs = 30000)
    {
        return WaitUntil([&] {
            RunDeferredDeletes();
            return dialog.isNull();
        }, timeoutMs);
    }

    // Files below the task folder, relative to it.
    QStringList TaskFiles() const
    {
        QStringList files;
        const QString folder = SaveFolder() + "T";
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // The answer to a prompt: the reply for its text, else the first button's cancel.
    QVariant Answer(const KVR::KVRPromptRequest& request)
    {
        for (auto it = replies.cbegin(); it != replies.cend(); ++it)
            if (request.text.startsWith(it.key()))
                return it.value()(request);
        return request.kind == KVR::KVRPromptRequest::Message && request.buttons.isEmpty() ? QVariant(0) : QVariant();
    }

    QMap<QString, std::function<QVariant(const KVR::KVRPromptRequest&)>> replies;
    ScriptedPrompts prompts;
    UrlOpenRecorder opened{"file"};
    QWidget window;
    QList<Forwarded> forwarded;
};

} // namespace DownloadManagerTest
