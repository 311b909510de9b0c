/*
 * Previews contour lines for a chosen region from the terrain the scene has loaded. SetGeometry
 * measures the region, proposes a sample spacing and an interval, and builds the first preview;
 * each analysis after that goes through SlotDoPreview, which samples heights into m_samples,
 * writes them as a text grid, has a shapefile generated from it and loads that as a temporary
 * layer. A worker thread may then smooth the lines while the layer is hidden, so it has to be
 * stopped before the layer is touched or removed. ClearPreview puts back the region's style and
 * the scene's destination layer and deletes the files.
 */
#include "dialog/kvrcontourspreviewdialog.h"

#include "engine/kvrengine.h"
#include "thread/kvrsetcontourslinessmooththread.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrregiongrid.h"

#include "ekdatahubutility.h"
#include "ekdataset.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeobbox.h"
#include "ekgeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolyline3d.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekpolygonstyle3d.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "eksimplelinestyle3d.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace KVR {

namespace {

// Upper bound that SampleGrid aims for, whatever spacing the user types.
constexpr int64_t kMostSamples = 30000;
// One height label for every 50 vertices of a contour line.
constexpr int kLabelEvery = 50;

QLabel* Text(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// A number as 'g' with 6 digits followed by one blank.
void AppendNumber(QByteArray& out, double value)
{
    // The longest result is 14 characters, as in "-1.23457e+100 ", so 32 bytes always hold it and
    // n is the true length.
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%g ", value);
    out.append(text, n);
}

} // namespace

KVRContoursPreviewDialog::KVRContoursPreviewDialog(QWidget* parent)
    : QDialog(parent)
    , m_pLengthLabel(new QLabel(this))
    , m_pWidthLabel(new QLabel(this))
    , m_pHighestLabel(new QLabel(this))
    , m_pLowestLabel(new QLabel(this))
    , m_pDensityEdit(new QLineEdit(this))
    , m_pCountEdit(new QLineEdit(this))
    , m_pIntervalEdit(new QLineEdit(this))
    , m_pLevelCountEdit(new QLineEdit(this))
    , m_pAnalyseButton(new QPushButton(QStringLiteral("分析"), this))
    , m_pLabelsBox(new QCheckBox(QStringLiteral("显示等值点"), this))
    , m_pSmoothBox(new QCheckBox(QStringLiteral("等高线平滑"), this))
{
    setWindowTitle(QStringLiteral("等高线分析"));
    setFixedSize(380, 250);
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));
    // Push buttons in a dialog are auto-default, and Enter in one of the number fields would
    // otherwise start an analysis.
    m_pAnalyseButton->setAutoDefault(false);
    // Both boxes are ticked before their signals are connected, so setting the defaults triggers
    // no slot.
    m_pLabelsBox->setChecked(true);
    m_pSmoothBox->setChecked(true);

    auto* extent = new QHBoxLayout();
    extent->addWidget(Text("所选区域的范围： 长度：", this));
    extent->addWidget(m_pLengthLabel);
    extent->addWidget(Text("米  宽度：", this));
    extent->addWidget(m_pWidthLabel);
    extent->addWidget(Text("米", this));
    extent->addStretch();
    auto* heights = new QHBoxLayout();
    heights->addWidget(Text("所选区域的高程： 最低：", this));
    heights->addWidget(m_pLowestLabel);
    heights->addWidget(Text("米  最高：", this));
    heights->addWidget(m_pHighestLabel);
    heights->addWidget(Text("米", this));
    heights->addStretch();

    auto* grid = new QGridLayout();
    const Qt::Alignment textAlign = Qt::AlignLeft | Qt::AlignVCenter;
    grid->addWidget(Text("取点密度：", this), 0, 0, textAlign);
    grid->addWidget(m_pDensityEdit, 0, 1);
    grid->addWidget(Text("米", this), 0, 2, textAlign);
    grid->addWidget(Text("取点个数：", this), 0, 3, textAlign);
    grid->addWidget(m_pCountEdit, 0, 4);
    grid->addWidget(Text("等高线间距：", this), 1, 0, textAlign);
    grid->addWidget(m_pIntervalEdit, 1, 1);
    grid->addWidget(Text("米", this), 1, 2, textAlign);
    grid->addWidget(Text("等高线层数：", this), 1, 3, textAlign);
    grid->addWidget(m_pLevelCountEdit, 1, 4);
    grid->addWidget(m_pLabelsBox, 2, 0, 1, 2);
    grid->addWidget(m_pSmoothBox, 2, 2, 1, 3);
    grid->addWidget(m_pAnalyseButton, 3, 0, 1, 5);

    auto* note = Text("等高线分析是根据内存中加载的地形数据进行采样动态生成的，切换位置、高度、视角之后内存数据会发生改变，"
                      "可以再次点击分析来刷新等高线。如果需要精准的等高线数据，请下载地形数据使用“等高线生成”功能生成精确数据。",
                      this);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(extent);
    layout->addLayout(heights);
    layout->addLayout(grid);
    layout->addWidget(note);

    connect(m_pAnalyseButton, &QPushButton::released, this, &KVRContoursPreviewDialog::SlotDoPreview);
    // textChanged also fires when code sets the text, so SetGeometry's own values run through
    // these two slots as well.
    connect(m_pIntervalEdit, &QLineEdit::textChanged, this, &KVRContoursPreviewDialog::SlotContourInteralValueChanged);
    connect(m_pDensityEdit, &QLineEdit::textChanged, this, &KVRContoursPreviewDialog::SlotAltitudeInteralValueChanged);
    connect(m_pLabelsBox, &QCheckBox::stateChanged, this, &KVRContoursPreviewDialog::SlotShowContours);
    connect(m_pSmoothBox, &QCheckBox::stateChanged, this, &KVRContoursPreviewDialog::SlotModifyContoursLine);
}

KVRContoursPreviewDialog::~KVRContoursPreviewDialog()
{
    // A dialog deleted while open (its window closing) stops the worker before it goes.
    StopSmoothing();
}

// Empty until the first grid is written and again after ClearPreview.
QString KVRContoursPreviewDialog::GetTempFolder() const
{
    return m_pTempDir ? m_pTempDir->path() : QString();
}

// Expects m_pEngine to be set already, since it samples the terrain and ends by building a
// preview. A null geometry gives empty bounds.
void KVRContoursPreviewDialog::SetGeometry(EKC::EKGeometry* pGeometry)
{
    m_pGeometry = pGeometry;
    // Arms ClearPreview again for the new region.
    m_bCleared = false;
    m_pCountEdit->setEnabled(false);
    m_pLevelCountEdit->setEnabled(false);
    m_bounds = pGeometry ? pGeometry->GetGeoBounds() : EKC::EKRect2d();
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    if (scene)
        scene->GetRenderArgs()->GetRenderSelection()->Clear();
    // A copy is taken before RestyleRegion changes the style. A region without a style saves null,
    // and ClearPreview puts that back.
    m_pSavedStyle.reset(pGeometry && pGeometry->GetStyle() ? pGeometry->GetStyle()->Clone() : nullptr);

    KVRRegionGrid::Extent(m_bounds, m_dWidth, m_dHeight);
    // Picks the spacing in whole metres that aims at about 10000 samples. A region of 2000 by 1000
    // gives the square root of 200, about 14.1, rounded up to 15.
    const int64_t density = int64_t(std::ceil(std::sqrt(m_dWidth * m_dHeight / 10000.0)));
    // Computed here as well as in the density slot, because textChanged stays silent when the new
    // region gets the same density text as the last one.
    m_nColumns = KVRRegionGrid::Count(m_dWidth, density);
    m_nRows = KVRRegionGrid::Count(m_dHeight, density);
    m_pLengthLabel->setText(QString::number(m_dWidth, 'g', 6));
    m_pWidthLabel->setText(QString::number(m_dHeight, 'g', 6));
    m_pDensityEdit->setText(QString::number(density));
    m_pCountEdit->setText(QString::number(m_nColumns * m_nRows));

    // Has to run before the lines below, since it fills m_dLowest and m_dHighest, which the
    // labels, the interval and the interval slot all use.
    SampleGrid();
    m_pHighestLabel->setText(QString::number(m_dHighest, 'f', 2));
    m_pLowestLabel->setText(QString::number(m_dLowest, 'f', 2));
    // A nineteenth of the height range, cut to whole metres: heights from 100 to 290 give 10. A
    // range below 19 gives 0, and the region then keeps its own style.
    const int interval = int((m_dHighest - m_dLowest) / 19.0);
    m_pIntervalEdit->setText(QString::number(interval));
    m_pLevelCountEdit->setText(QStringLiteral("10"));
    if (interval > 0)
        RestyleRegion();
    SlotDoPreview();
}

// Gives the region a light green outline and, for a simple polygon style, a zeroed fill. It works
// on a clone of the current style, the scene's default or a new one, in that order of preference.
void KVRContoursPreviewDialog::RestyleRegion()
{
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    if (!m_pGeometry || !scene)
        return;
    const EKC::EKStyle* current = m_pGeometry->GetStyle();
    if (!current)
        current = scene->GetRenderArgs()->GetDefaultPolygonStyle();
    std::unique_ptr<EKC::EKStyle> style(current ? current->Clone() : new EKC::EKSimplePolygonStyle3D());
    // A style of another kind has no outline to set, so the region is left as it is.
    auto* polygonStyle = dynamic_cast<EKC::EKPolygonStyle3D*>(style.get());
    if (!polygonStyle)
        return;
    if (style->GetType() == EKC::EKStyle::STYLE_SIMPLE_POLYGON)
        static_cast<EKC::EKSimplePolygonStyle3D*>(polygonStyle)->SetFillColor(EKC::EKColor3(0.0f, 0.0f, 0.0f, 0.0f));
    // An existing line outline is cloned to keep its width; only a new one gets 0.8.
    std::unique_ptr<EKC::EKSimpleLineStyle3D> outline;
    if (const auto* line = dynamic_cast<const EKC::EKSimpleLineStyle3D*>(polygonStyle->GetOutlineStyle()))
        outline.reset(static_cast<EKC::EKSimpleLineStyle3D*>(line->Clone()));
    if (!outline) {
        outline = std::make_unique<EKC::EKSimpleLineStyle3D>();
        outline->SetLineWidth(0.8f);
    }
    outline->SetLineColor(EKC::EKColor3(0.5f, 1.0f, 0.5f, 1.0f));
    // Both styles stay owned by the local pointers and are freed on return, so the copying setters
    // are needed here.
    polygonStyle->SetOutlineStyleCopy(outline.get());
    m_pGeometry->SetStyleCopy(style.get());
    scene->Refresh();
}

// Keeps the requested counts in m_nColumns and m_nRows, which the count field shows, and records
// the counts really sampled in m_nUsedColumns and m_nUsedRows. The lowest and highest height are
// refreshed on each call.
void KVRContoursPreviewDialog::SampleGrid()
{
    int64_t columns = m_nColumns;
    int64_t rows = m_nRows;
    if (columns * rows > kMostSamples) {
        // Widens the spacing until the samples fit the bound. For 2000 by 1000 metres at a spacing
        // of 5, some 80000 samples are asked for; the root of 2000000 / 30000 is about 8.2, so 9
        // is used and roughly 25000 remain.
        const int64_t spacing = int64_t(std::ceil(std::sqrt(m_dWidth * m_dHeight / double(kMostSamples))));
        columns = KVRRegionGrid::Count(m_dWidth, spacing);
        rows = KVRRegionGrid::Count(m_dHeight, spacing);
    }
    m_nUsedColumns = columns;
    m_nUsedRows = rows;
    m_samples.SetSize(EKC::EKint(columns * rows));
    EKC::EKGGrid* grid = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetRenderArgs()->GetGGrid() : nullptr;
    KVRRegionGrid::Sample(grid, m_bounds, columns, rows, m_samples.GetData(), m_dLowest, m_dHighest);
}

// Layout is fixed by the grid format: the DSAA tag, column and row counts, x range, y range,
// height range, then one text line per row. The counts must be the used ones, or they would not
// match the samples that follow.
bool KVRContoursPreviewDialog::WriteGridFile()
{
    // Created on first use and kept for later analyses; ClearPreview removes it. The grid file has
    // a fixed name, so each run overwrites the last one.
    if (!m_pTempDir)
        m_pTempDir = std::make_unique<QTemporaryDir>();
    if (!m_pTempDir->isValid())
        return false;
    m_strGridFile = m_pTempDir->filePath(QStringLiteral("高程点_tmp.grd"));
    qDebug() << "contour preview grid:" << m_strGridFile;

    QByteArray out;
    // An estimate to avoid regrowing: 14 bytes is the longest number AppendNumber writes, and 256
    // covers the header. The bound keeps the cast to int from overflowing.
    out.reserve(int(std::min<int64_t>(int64_t(m_samples.GetSize()) * 14 + 256, std::numeric_limits<int>::max())));
    out.append("DSAA\n");
    out.append(QByteArray::number(qlonglong(m_nUsedColumns))).append(' ');
    out.append(QByteArray::number(qlonglong(m_nUsedRows))).append(" \n");
    AppendNumber(out, m_bounds.left);
    AppendNumber(out, m_bounds.right);
    out.append('\n');
    AppendNumber(out, m_bounds.bottom);
    AppendNumber(out, m_bounds.top);
    out.append('\n');
    AppendNumber(out, m_dLowest);
    AppendNumber(out, m_dHighest);
    out.append('\n');
    const EKC::EKPoint3d* samples = m_samples.GetData();
    for (int64_t i = 0; i < m_nUsedRows; ++i) {
        for (int64_t j = 0; j < m_nUsedColumns; ++j)
            AppendNumber(out, samples[i * m_nUsedColumns + j].z);
        out.append('\n');
    }
    QFile file(m_strGridFile);
    // True only if every byte was written and flushed. The file is closed on return, before the
    // generator opens it by name.
    return file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(out) == out.size() && file.flush();
}

// Must come before the preview layer is removed, because the worker holds a pointer to it. Does
// nothing when no thread exists.
void KVRContoursPreviewDialog::StopSmoothing()
{
    if (!m_pSmoothThread)
        return;
    m_pSmoothThread->RequestStop(true);
    m_pSmoothThread->wait();
    delete m_pSmoothThread;
    m_pSmoothThread = nullptr;
    // A finished signal of the deleted thread may still be queued for this dialog; with the number
    // changed, its handler sees an outdated run and returns.
    ++m_nSmoothRun;
}

// Does nothing until SlotDoPreview has recorded a destination. Null is a valid record and is set
// back as such.
void KVRContoursPreviewDialog::RestoreDestination()
{
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    if (!scene || !m_bDestinationKept)
        return;
    EKC::EKLayer* layer = m_pUserDestination;
    // The user's layer may have been removed meanwhile.
    if (layer && layer != scene->GetMemoryLayer() && scene->GetLayers()->GetIndexInGroup(layer) < 0)
        layer = nullptr;
    scene->SetDestLayerFeatureAdd(layer);
}

void KVRContoursPreviewDialog::RemovePreviewLayer()
{
    if (!m_pPreviewLayer)
        return;
    // Comes before the removal, as the scene's destination is the preview layer itself and would
    // be left pointing at a removed one.
    RestoreDestination();
    KVRLayerTool(m_pEngine).RemoveLayer(m_pPreviewLayer);
    m_pPreviewLayer = nullptr;
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->Refresh();
}

// Callers remove the layer first, so its files are no longer in use by the scene. A file that does
// not exist makes QFile::remove return false, which does no harm here.
void KVRContoursPreviewDialog::DeleteTempFiles()
{
    if (!m_strGridFile.isEmpty())
        QFile::remove(m_strGridFile);
    if (m_strPreviewFile.isEmpty())
        return;
    // Drops the four characters of ".shp" so that the companion files of the shapefile can be
    // named from the same stem.
    const QString stem = m_strPreviewFile.left(m_strPreviewFile.size() - 4);
    for (const char* ext : {".shp", ".dbf", ".prj", ".shx"})
        QFile::remove(stem + QLatin1String(ext));
}

// Puts height markers into the preview layer next to the lines. It reads the vertices, so it has
// to finish before the smoothing thread starts changing them; the labels thus sit on the
// unsmoothed points.
void KVRContoursPreviewDialog::AddLabels()
{
    EKC::EKFeatureArray features;
    m_pPreviewLayer->GetAllFeature(features, false);
    for (int i = 0; i < features.GetSize(); ++i) {
        const EKC::EKGeometry* geometry = features[i] ? features[i]->GetGeometry() : nullptr;
        if (!geometry || geometry->GetType() != EKC::EKGeometry::GEO_POLYLINE)
            continue;
        const auto* line = static_cast<const EKC::EKGeoPolyline3D*>(geometry);
        // Counts on across the parts of one line and restarts for the next line. With parts of 30
        // and 40 points, labels fall on the first point and on point 20 of the second part,
        // counted from 0.
        int index = 0;
        for (int part = 0; part < line->GetSubCount(); ++part) {
            const EKC::EKPoint3d* points = line->GetPoints(part);
            const int count = line->GetSubPntCount(part);
            for (int k = 0; k < count; ++k, ++index) {
                if (index % kLabelEvery != 0)
                    continue;
                const EKC::EKPoint3d& point = points[k];
                EKC::EKGeoMarker marker;
                marker.SetPosition(point.x, point.y, point.z);
                marker.SetAltitudeMode(0);
                marker.SetText(EKC::EKString(QString::number(point.z, 'g', 6).toLocal8Bit().constData()));
                auto feature = std::make_unique<EKC::EKFeature>();
                feature->SetGeometryCopy(&marker);
                // Ownership passes to the layer only if it accepts the feature; otherwise the
                // unique_ptr frees it.
                if (m_pPreviewLayer->AddFeature(feature.get()))
                    feature.release();
            }
        }
    }
}

// Tears down the previous preview in a fixed order, worker, layer, then files, and builds a new
// one from the terrain as loaded now. A failure on the way returns early and leaves no preview.
void KVRContoursPreviewDialog::SlotDoPreview()
{
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    if (!scene)
        return;
    // Recorded once, before a preview layer becomes the destination. Reading it on a later run
    // would store the preview layer as the user's own.
    if (!m_bDestinationKept) {
        m_pUserDestination = scene->GetDestLayerFeatureAdd();
        m_bDestinationKept = true;
    }
    StopSmoothing();
    RemovePreviewLayer();
    DeleteTempFiles();
    // Cleared so that an early return below leaves no name of files already deleted.
    m_strPreviewFile.clear();

    SampleGrid();
    if (!WriteGridFile())
        return;
    // Runs in different seconds get different file names. Within one second the name repeats,
    // which is why the old files are deleted first.
    const QString contourFile = m_pTempDir->filePath(
        QStringLiteral("等高线_tmp") + QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(".shp"));
    float progress = 0.0f;
    // Runs in the calling thread, so the window waits for it, and the progress value is not shown.
    // Whether it worked is judged by the layer that can be loaded from the file afterwards.
    EKC::EKDataHubUtility::EKGenerateContourFromDem(EKC::EKString(m_strGridFile.toLocal8Bit().constData()),
                                                    EKC::EKString(contourFile.toLocal8Bit().constData()), progress,
                                                    m_pIntervalEdit->text().toFloat());
    m_pPreviewLayer = scene->GetLayers()->AddLayer(EKC::EKString(contourFile.toLocal8Bit().constData()), "", 0);
    if (!m_pPreviewLayer)
        return;
    // Kept for DeleteTempFiles, which runs when the layer is already gone and cannot be asked.
    m_strPreviewFile = QString::fromLocal8Bit(m_pPreviewLayer->GetName().Cstr());
    const bool smooth = m_pSmoothBox->isChecked();
    // The renderer must not read lines the smoothing thread is changing.
    if (smooth)
        m_pPreviewLayer->SetVisible(false);
    if (m_pLabelsBox->isChecked())
        AddLabels();

    if (EKC::EKDataset* dataset = m_pPreviewLayer->GetDataset()) {
        EKC::EKGeoBBox box;
        // The box comes from the region and the sampled heights, not from the lines, which may
        // cover only part of it.
        box.SetValue(m_bounds.left, m_bounds.right, m_bounds.bottom, m_bounds.top, m_dLowest, m_dHighest);
        dataset->SetLatLonBBox(box);
    }
    m_pPreviewLayer->SetEditable(false);
    m_pPreviewLayer->SetSelectable(false);
    scene->SetDestLayerFeatureAdd(m_pPreviewLayer);
    scene->Refresh();

    if (smooth) {
        // Started last, when this method has nothing more to change on the layer.
        m_pSmoothThread = new KVRSetContoursLinesSmoothThread(m_pPreviewLayer, this);
        // Copied into the handler, which compares it with the current number, so only the latest
        // run may show the layer.
        const int run = ++m_nSmoothRun;
        connect(m_pSmoothThread, &QThread::finished, this, [this, run] {
            if (run != m_nSmoothRun || !m_pPreviewLayer)
                return;
            m_pPreviewLayer->SetVisible(true);
            if (m_pEngine && m_pEngine->scene)
                m_pEngine->scene->Refresh();
        });
        m_pSmoothThread->start(QThread::InheritPriority);
    }
    emit SignalRecordUserOperation(QStringLiteral("0117"), QString(), QString());
}

// Changes only the counts; the terrain is sampled anew at the next analysis. Text that is not a
// whole number counts as 0.
void KVRContoursPreviewDialog::SlotAltitudeInteralValueChanged(QString val)
{
    const int64_t density = val.toLongLong();
    m_nColumns = KVRRegionGrid::Count(m_dWidth, density);
    m_nRows = KVRRegionGrid::Count(m_dHeight, density);
    m_pCountEdit->setText(QString::number(m_nColumns * m_nRows));
}

// Whole steps that fit into the height range: heights from 100 to 290 with an interval of 20 give
// 9.5, shown as 9. Zero, negative or non-integer text empties the field, which also avoids a
// division by zero.
void KVRContoursPreviewDialog::SlotContourInteralValueChanged(QString val)
{
    bool ok = false;
    const int interval = val.toInt(&ok);
    if (!ok || interval <= 0) {
        m_pLevelCountEdit->clear();
        return;
    }
    m_pLevelCountEdit->setText(QString::number(int((m_dHighest - m_dLowest) / interval)));
}

// Only the markers change visibility, and they stay in the layer; the lines are left alone and
// nothing is generated again.
void KVRContoursPreviewDialog::SlotShowContours(int nCheckState)
{
    if (!m_pPreviewLayer)
        return;
    EKC::EKFeatureArray features;
    m_pPreviewLayer->GetAllFeature(features, false);
    for (int i = 0; i < features.GetSize(); ++i) {
        const EKC::EKGeometry* geometry = features[i] ? features[i]->GetGeometry() : nullptr;
        if (geometry && geometry->GetType() == EKC::EKGeometry::GEO_MARKER)
            features[i]->SetVisible(nCheckState == Qt::Checked);
    }
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->Refresh();
}

// Smoothing alters the loaded lines themselves, so a switch in either direction needs freshly
// generated ones.
void KVRContoursPreviewDialog::SlotModifyContoursLine(int)
{
    SlotDoPreview();
}

// Undoes what the preview did to the scene, in an order where each step needs the one before: the
// worker stops, then the layer goes, then its files and folder.
void KVRContoursPreviewDialog::ClearPreview()
{
    // Closing can reach this twice. A second pass would find the saved style already given away
    // and leave the region with none.
    if (m_bCleared)
        return;
    m_bCleared = true;
    StopSmoothing();
    if (m_pGeometry)
        m_pGeometry->SetStyleDirectly(m_pSavedStyle.release());
    RemovePreviewLayer();
    // RemovePreviewLayer returns early when there is no layer, for instance after a failed
    // analysis, so the destination is restored here too.
    RestoreDestination();
    DeleteTempFiles();
    // Deletes the folder with whatever is left in it, so it comes after the layer is removed.
    m_pTempDir.reset();
    m_strGridFile.clear();
    m_strPreviewFile.clear();
    m_samples.RemoveAll();
    emit SignalSetGUIEnabled(true);
    if (m_pEngine && m_pEngine->scene) {
        m_pEngine->scene->ClearLastTrackRect();
        m_pEngine->scene->Refresh();
    }
    if (m_pEngine) {
        m_pEngine->pendingDrawKind = 0;
        m_pEngine->toolMode = 0;
    }
}

// The close button arrives here and Escape in reject(), so both have to clear; if one leads to the
// other, m_bCleared turns the second call into nothing.
void KVRContoursPreviewDialog::closeEvent(QCloseEvent* event)
{
    ClearPreview();
    event->accept();
}

void KVRContoursPreviewDialog::reject()
{
    ClearPreview();
    QDialog::reject();
}

} // namespace KVR
