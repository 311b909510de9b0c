// A download task settings dialog on an unstarted engine's scene and its tree, for ranges made
// by the test; online sources are ".zrc" files of the test added to the tree's layers.
#pragma once

#include "scenetreefixture.h"

#include "dialog/kvrdownloadprogressdialog.h"
#include "dialog/kvrdownloadtasksettingdialog.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrdoubleslider.h"
#include "widget/kvrdownloadtasksettingwidget.h"
#include "widget/kvrpushbutton.h"

#include "dialogprobe.h"
#include "terraintiles.h"

#include "ekgeopolygon3d.h"
#include "ekmemorylayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>

#include <cmath>
#include <memory>

namespace DownloadTaskSettingsTest {

using TerrainTiles::Box;

// The centre of a Web Mercator tile (rows from the north).
inline EKC::EKPoint2d TileCentre(int level, int col, int row)
{
    const double n = std::ldexp(1.0, level);
    const double pi = std::acos(-1.0);
    return {(col + 0.5) / n * 360.0 - 180.0, std::atan(std::sinh(pi * (1.0 - 2.0 * (row + 0.5) / n))) * 180.0 / pi};
}

// A tiny box around the centre of one tile: inside that tile and its parents.
inline std::unique_ptr<EKC::EKGeoPolygon3D> InsideTile(int level, int col, int row)
{
    const EKC::EKPoint2d c = TileCentre(level, col, row);
    return Box(c.x - 1e-4, c.y - 1e-4, c.x + 1e-4, c.y + 1e-4);
}

class DownloadTaskSettingsTest : public SceneTreeTest::SceneTreeTest
{
protected:
    void TearDown() override
    {
        KVR::KVRDownloadTaskSettingWidget::SetIdealThreadCountFunc({});
        QList<QPointer<QWidget>> left;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<KVR::KVRDownloadTaskSettingDialog*>(widget)
                || qobject_cast<KVR::KVRDownloadProgressDialog*>(widget))
                left << widget;
        for (const QPointer<QWidget>& widget : left)
            delete widget.data();
        RunDeferredDeletes();
        SceneTreeTest::TearDown();
    }

    // A source file below the map-source folder, added to the tree's layers.
    QString AddSource(const QString& name)
    {
        WriteMapSource(name);
        const QString path = MapSources() + name;
        tree->SlotAddDataToLayer({path});
        return path;
    }

    KVR::KVRDownloadTaskSettingDialog* Open(EKC::EKGeoPolygon3D* polygon, int type = 0)
    {
        dialog = new KVR::KVRDownloadTaskSettingDialog(&engine, polygon, tree.get(), type, nullptr);
        dialog->show();
        return dialog;
    }

    KVR::KVRDownloadTaskSettingWidget* W() const { return dialog->GetSettingWidget(); }

    static void Choose(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
    void SetLevels(int lower, int upper)
    {
        W()->GetLevelSlider()->setMinValue(lower);
        W()->GetLevelSlider()->setMaxValue(upper);
    }
    void SwitchMode() { emit W()->GetModeButton()->released(); }
    void Start() { emit W()->GetStartButton()->released(); }

    QStringList Figures() const
    {
        return {W()->GetResolutionLabel()->text(), W()->GetTileCountLabel()->text(), W()->GetSizeLabel()->text()};
    }

    static QList<KVR::KVRDownloadProgressDialog*> Managers()
    {
        QList<KVR::KVRDownloadProgressDialog*> managers;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* manager = qobject_cast<KVR::KVRDownloadProgressDialog*>(widget))
                managers << manager;
        return managers;
    }

    QPointer<KVR::KVRDownloadTaskSettingDialog> dialog;
};

} // namespace DownloadTaskSettingsTest
