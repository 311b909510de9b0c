// Moving a feature from the property dialog: marker and model positions, line and polygon
// vertices, the cross icon over the clicked vertex, and the export of the points to CSV.
#include "dialog/kvrpropertydialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrlineandpolygonspaceinfo.h"
#include "widget/kvrpointsapceinfo.h"
#include "widget/kvrenteredlineedit.h"

#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeoentity.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekiconpointstyle3d.h"
#include "ekmemorylayer.h"
#include "ekrenderer.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTableWidget>

#include <cerrno>
#include <cstring>
#include <vector>

namespace KVR {

namespace {

// Type 405 is a polygon too for the vertex deletion.
const int GeoPolygonEx = 405;

// A null geometry answers false, so callers pass Geometry() straight in, and a true answer also
// proves the pointer usable for the cast that follows.
bool IsMarker(const EKC::EKGeometry* geometry)
{
    return geometry && geometry->GetType() == EKC::EKGeometry::GEO_MARKER;
}

bool IsModel(const EKC::EKGeometry* geometry)
{
    return geometry && geometry->GetType() == EKC::EKGeometry::GEO_MODEL;
}

// A line's or polygon's parts, else null.
EKC::EKGeoPartsGeometry* PartsOf(EKC::EKGeometry* geometry)
{
    // Null in gives null out, so callers test only the result for both a missing geometry and one
    // of the wrong kind.
    if (!geometry)
        return nullptr;
    const int type = geometry->GetType();
    // Type 405 is not matched here; SlotDeleteSpaceNode tests for it on its own.
    if (type == EKC::EKGeometry::GEO_POLYLINE || type == EKC::EKGeometry::GEO_POLYGON)
        return static_cast<EKC::EKGeoPartsGeometry*>(geometry);
    return nullptr;
}

// One "x,y,z" line of ten decimals each.
QByteArray CsvLine(const EKC::EKPoint3d& point)
{
    // Fixed notation keeps small and large values free of exponents: 116.5 becomes 116.5000000000.
    // QByteArray::number ignores the system locale, so the decimal sign stays a point and cannot
    // be mistaken for the comma between fields.
    return QByteArray::number(point.x, 'f', 10) + ',' + QByteArray::number(point.y, 'f', 10) + ','
        + QByteArray::number(point.z, 'f', 10) + '\n';
}

} // namespace

// Sets flags only, on the feature and on its renderer if it has one. Drawing is left to the
// caller, which follows with RefreshScene() once its other changes are done.
void KVRPropertyDialog::RebuildFeature()
{
    if (!m_pFeature)
        return;
    m_pFeature->SetNeedRebuildRenderer(true);
    if (EKC::EKRenderer* renderer = m_pFeature->GetRenderer())
        renderer->SetNeedRebuildRenderer(true);
}

// Moves a marker or model sideways and keeps its height: the marker's Z is not touched, and the
// model gets its current Z passed back. Lines and polygons are left alone, since their points are
// edited through the vertex table.
void KVRPropertyDialog::SlotUpDateFeatureByValue(double lon, double lat)
{
    EKC::EKGeometry* geometry = Geometry();
    if (IsMarker(geometry)) {
        auto* marker = static_cast<EKC::EKGeoMarker*>(geometry);
        marker->SetX(lon);
        marker->SetY(lat);
    } else if (IsModel(geometry)) {
        auto* model = static_cast<EKC::EKGeoEntity*>(geometry);
        model->SetPosition(lon, lat, model->GetPositionZ());
    } else {
        return;
    }
    // The flag goes to the window's selected object, not through RebuildFeature(). A missing
    // engine, window or selection merely skips it.
    if (EKC::EKRenderer* selected = m_pEngine && m_pEngine->window ? m_pEngine->window->GetSelectedObject() : nullptr)
        selected->SetNeedRebuildRenderer(true);
}

void KVRPropertyDialog::SlotUpdateHeightValueByValue(double hei)
{
    EKC::EKGeometry* geometry = Geometry();
    if (IsMarker(geometry)) {
        static_cast<EKC::EKGeoMarker*>(geometry)->SetZ(hei);
    } else if (IsModel(geometry)) {
        // SetPosition takes all three coordinates, so longitude and latitude are read first and
        // handed back unchanged with the new height.
        const EKC::EKPoint3d position = geometry->GetPosition();
        geometry->SetPosition(position.x, position.y, hei);
    } else {
        return;
    }
    RefreshScene();
}

void KVRPropertyDialog::SlotUpDateFeatureElevationMode(int index)
{
    EKC::EKGeometry* geometry = Geometry();
    // Takes markers and models with modes 0 to 2 only. An index of -1, which a combo box reports
    // when nothing is chosen, stops here before it reaches the geometry.
    if (!(IsMarker(geometry) || IsModel(geometry)) || index < 0 || index > 2)
        return;
    geometry->SetAltitudeMode(index);
    // Clamped to the ground, a feature is moved as a whole and has no height of its own.
    SetWindowAction(index == 0 ? EKC::EKEA_MOVE_FEATURE : EKC::EKEA_SELECT);
    // Mode 0 locks the height field; modes 1 and 2 open it again.
    if (m_pPositionPage)
        m_pPositionPage->GetHeightEdit()->setEnabled(index != 0);
    RefreshScene();
}

void KVRPropertyDialog::SlotUpDateFeaturePositionAnchor(int index)
{
    EKC::EKGeometry* geometry = Geometry();
    // The page lists the anchors in another order than the engine numbers them: index 1 gives
    // align 2 and index 2 gives align 1. The range check below has to stay ahead of the lookup, as
    // the table has just three entries.
    static const int AlignOfIndex[] = {0, 2, 1};
    if (!IsModel(geometry) || index < 0 || index > 2)
        return;
    static_cast<EKC::EKGeoModel*>(geometry)->SetAlign(AlignOfIndex[index]);
    RefreshScene();
}

void KVRPropertyDialog::SetLineAreaAltitudeMode(int mode)
{
    // Does not refresh the scene itself; SlotUpdateLineAreaHeightMode does so after the call.
    if (EKC::EKGeometry* geometry = PartsOf(Geometry())) {
        geometry->SetAltitudeMode(mode);
        RebuildFeature();
    }
}

void KVRPropertyDialog::SlotUpdateLineAreaHeightMode(int heiMode)
{
    if (PartsOf(Geometry()) && heiMode >= 0 && heiMode <= 3)
        SetLineAreaAltitudeMode(heiMode);
    RefreshScene();
}

void KVRPropertyDialog::SlotUpdateSpaceFeatureByValue(QTableWidgetItem* tableitem)
{
    EKC::EKGeoPartsGeometry* parts = PartsOf(Geometry());
    QTableWidget* table = tableitem ? tableitem->tableWidget() : nullptr;
    if (!parts || !table)
        return;
    const int row = table->row(tableitem);
    const int column = table->column(tableitem);
    // A row without a matching point is ignored, which also keeps the array access below within
    // the part.
    if (row < 0 || row >= parts->GetSubPntCount(0))
        return;
    // This is a copy; the geometry changes only at SetPoint, so an edit in a column beyond the
    // third leaves it as it was.
    EKC::EKPoint3d point = parts->GetPoints(0)[row];
    // Text that is no number counts as 0; the table does not limit the values.
    const double value = tableitem->text().toDouble();
    if (column == 0)
        point.x = value;
    else if (column == 1)
        point.y = value;
    else if (column == 2)
        point.z = value;
    else
        return;
    parts->SetPoint(0, row, point);
    RebuildFeature();
    // The icon moves along only if it already exists and marks the edited row; an edit in another
    // row must not pull it away from the clicked vertex.
    if (row == m_nClickedRow && m_pCrossIconFeature)
        ShowCrossIcon(point);
    RefreshScene();
}

void KVRPropertyDialog::SlotZValueAdd()
{
    EKC::EKGeoPartsGeometry* parts = PartsOf(Geometry());
    if (!parts || !m_pVertexPage)
        return;
    // The heights change in the geometry, not in the table, so the rows are filled again
    // afterwards to show the new values.
    parts->OffsetHeight(m_pVertexPage->GetZAddValue());
    RebuildFeature();
    FillVertexTable();
    RefreshScene();
}

void KVRPropertyDialog::SlotCustomContextMenuRequested(const QPoint& point)
{
    if (!m_pVertexPage)
        return;
    // Built on the first request and reused, so the delete action is connected once and one click
    // deletes one vertex. The dialog is the menu's parent and frees it.
    if (!m_pVertexMenu) {
        m_pVertexMenu = new QMenu(this);
        m_pDeleteNodeAction = m_pVertexMenu->addAction(QStringLiteral("删除"));
        connect(m_pDeleteNodeAction, &QAction::triggered, this, &KVRPropertyDialog::SlotDeleteSpaceNode);
    }
    QTableWidget* table = m_pVertexPage->GetVertexTable();
    // The point is taken as relative to the table's viewport, while popup() wants screen
    // coordinates. popup() returns at once; the deletion comes later through the action's signal.
    m_pVertexMenu->popup(table->viewport()->mapToGlobal(point));
}

void KVRPropertyDialog::SlotDeleteSpaceNode()
{
    EKC::EKGeometry* geometry = Geometry();
    if (!geometry || !m_pVertexPage)
        return;
    const int type = geometry->GetType();
    const bool bParts = type == EKC::EKGeometry::GEO_POLYLINE || type == EKC::EKGeometry::GEO_POLYGON
        || type == GeoPolygonEx;
    QTableWidget* table = m_pVertexPage->GetVertexTable();
    const int row = table->currentRow();
    // The cast pointer is used only behind bParts, which therefore has to stand first in the
    // condition: other geometry never reaches GetPointCount().
    auto* parts = static_cast<EKC::EKGeoPartsGeometry*>(geometry);
    if (bParts && row >= 0 && parts->GetPointCount() > 0) {
        parts->DelPoint(0, row);
        RebuildFeature();
    }
    {
        // Emptying the table must not reach the slots that listen to it. The blocker ends with
        // these braces, so signals are back on before the dialog is filled again from the feature.
        QSignalBlocker blocker(table);
        table->setRowCount(0);
    }
    SlotUpDateDialogByFeature();
    RefreshScene();
}

void KVRPropertyDialog::SlotAddSpaceFeatureCrossIcon(int row)
{
    // Remembered before any of the early returns, because SlotUpdateSpaceFeatureByValue compares
    // the edited row with it.
    m_nClickedRow = row;
    // sender() is null when the slot is called directly and not through a signal; there is no
    // table to read then.
    QObject* source = sender();
    if (!source)
        return;
    // The signal may come from the table or from an object directly inside it, told apart by the
    // object name. qobject_cast then gives null for a parent that is no table.
    auto* table = qobject_cast<QTableWidget*>(source->objectName() == QStringLiteral("QTableWidget") ? source
                                                                                                    : source->parent());
    if (!table)
        return;
    QTableWidgetItem* x = table->item(row, 0);
    QTableWidgetItem* y = table->item(row, 1);
    QTableWidgetItem* z = table->item(row, 2);
    // A cell that was never filled has no item, and a vertex with a missing coordinate gets no
    // icon.
    if (!x || !y || !z)
        return;
    ShowCrossIcon(EKC::EKPoint3d(x->text().toDouble(), y->text().toDouble(), z->text().toDouble()));
}

void KVRPropertyDialog::ShowCrossIcon(const EKC::EKPoint3d& point)
{
    EKC::EKMemoryLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    if (!layer)
        return;
    // The box's index serves directly as the altitude mode, so the icon follows the mode chosen
    // for the vertices. Without a vertex page it is 0.
    const int altitudeMode = m_pVertexPage ? m_pVertexPage->GetHeightModeBox()->currentIndex() : 0;
    // There is one icon per dialog: the first call creates it and later calls move it.
    if (m_pCrossIconFeature) {
        auto* marker = static_cast<EKC::EKGeoMarker*>(m_pCrossIconFeature->GetGeometry());
        marker->SetX(point.x);
        marker->SetY(point.y);
        marker->SetZ(point.z);
        marker->SetAltitudeMode(altitudeMode);
        m_pCrossIconFeature->SetNeedRebuildRenderer(true);
        if (EKC::EKRenderer* renderer = m_pCrossIconFeature->GetRenderer())
            renderer->SetNeedRebuildRenderer(true);
    } else {
        auto* marker = new EKC::EKGeoMarker();
        marker->SetX(point.x);
        marker->SetY(point.y);
        marker->SetZ(point.z);
        marker->SetAltitudeMode(altitudeMode);
        EKC::EKMarkerStyle3D style;
        style.SetIconPath(EKC::EKFile::GetModulePath("Common") + "Resource/image/CrossIcon.png");
        // The style is a local variable that ends with this block, so the marker must get a copy
        // and not its address.
        marker->SetStyleCopy(&style);
        auto* feature = new EKC::EKFeature();
        feature->SetGeometryDirectly(marker);
        if (!layer->AddFeature(feature)) {
            // The marker already belongs to the feature, so only the feature is deleted.
            // m_pCrossIconFeature stays null and the next click tries again.
            delete feature;
            return;
        }
        // Our own reference: the icon stays ours to mark even when the layer lets it go.
        feature->AddRef();
        m_pCrossIconFeature = feature;
    }
    RefreshScene();
}

void KVRPropertyDialog::SlotExportPointFile()
{
    EKC::EKGeometry* geometry = Geometry();
    if (!m_pFeature)
        return;
    std::vector<EKC::EKPoint3d> points;
    QString caption;
    if (IsMarker(geometry)) {
        auto* marker = static_cast<EKC::EKGeoMarker*>(geometry);
        points.emplace_back(marker->GetX(), marker->GetY(), marker->GetZ());
        caption = QStringLiteral("导出点的坐标点");
    } else if (EKC::EKGeoPartsGeometry* parts = PartsOf(geometry)) {
        const EKC::EKPoint3d* first = parts->GetPoints(0);
        // Only part 0 is exported, the same part the vertex table edits. A null array leaves the
        // list empty.
        if (first)
            points.assign(first, first + parts->GetSubPntCount(0));
        caption = geometry->GetType() == EKC::EKGeometry::GEO_POLYLINE ? QStringLiteral("导出线的坐标点")
                                                                       : QStringLiteral("导出面的坐标点");
    }

    const QString path =
        KVRPrompt::GetSaveFileName(this, caption, GetLastOpenFilePath(), QStringLiteral("文本数据 (*.csv)"));
    // A cancelled choice ends here, before the remembered folder is changed.
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(QFileInfo(path).absolutePath());

    // The whole text first, then one committed write: a failure leaves no half-written file.
    QByteArray text("Longitude,Latitude,Elevation,\n");
    for (const EKC::EKPoint3d& point : points)
        text += CsvLine(point);
    // errno keeps the value of an older failure until something sets it, so it is cleared to avoid
    // logging a reason that has nothing to do with this write.
    errno = 0;
    const bool written = EKC::EKFile::WriteReplacing(EKC::EKString(path.toLocal8Bit().constData()), text.constData(),
                                                     size_t(text.size()));
    if (!written) {
        // Copied at once, because the string and logging calls below may overwrite errno. A zero
        // means the write failed without a system reason.
        const int error = errno;
        const QString reason =
            error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("the file could not be written");
        qWarning("%s", qPrintable(QStringLiteral("Cannot open file for writing: ") + reason));
    }

    // The user learns only whether the file was saved; the reason goes to the log.
    QMessageBox box(this);
    box.setIcon(written ? QMessageBox::Information : QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("提示"));
    box.setText(written ? QStringLiteral("保存成功！") : QStringLiteral("保存失败！"));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    KVRPrompt::Exec(box);
}

} // namespace KVR
