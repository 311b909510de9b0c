/*
 * Edits the style of many map features at once through one template per geometry kind. The first
 * marker, line, polygon and model found seed the templates, a template fills its tab page, and the
 * page's values go back through the template onto the features of that kind. The calls build on
 * each other: collect the templates, add the pages, fill them, preview as often as wanted, then
 * commit or revert. The template styles are private copies, but the template geometries are live
 * features, so a revert depends on the backup taken beforehand.
 */
#include "dialog/kvrbatchstyleeditor.h"

#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrmodelpathinfo.h"
#include "widget/kvrpointpropertystyleinfo.h"
#include "widget/kvrstylepagetool.h"
#include "widget/kvrtexturepictureinfo.h"

#include "ekedithistory.h"
#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekgeoentity.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ekrenderargs.h"
#include "ektextstyle.h"
#include "ektextureparam.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace KVR {

using namespace KVRStylePageTool;

namespace {

// Edit type of EKEditHistory::AddElem for a changed feature.
const int EditModify = 1;

// The cast is unchecked, so callers test for TYPE_FOLDER first. The array is local but holds
// pointers, which lets a walk over it change the features themselves.
EKC::EKFeatureArray ChildrenOf(EKC::EKFeature* folder)
{
    EKC::EKFeatureArray children;
    static_cast<EKC::EKFeatureFolder*>(folder)->GetFeatureArray(children);
    return children;
}

// Every non-folder feature below the array with a geometry, depth first, a folder's children
// before its next sibling.
template <class Fn>
void ForEachGeometry(const EKC::EKFeatureArray& features, Fn&& fn)
{
    // The callback travels through the recursion by reference, so one lambda with its captured
    // state serves the whole tree. Null entries and features without a geometry are passed over.
    for (int i = 0; i < features.GetSize(); ++i) {
        EKC::EKFeature* feature = features[i];
        if (!feature)
            continue;
        // A folder is descended into and not handed to fn itself. For [folder(a, b), c] the
        // callback gets a, b, c.
        if (feature->GetType() == EKC::EKFeature::TYPE_FOLDER)
            ForEachGeometry(ChildrenOf(feature), fn);
        else if (EKC::EKGeometry* geometry = feature->GetGeometry())
            fn(feature, geometry);
    }
}

EKC::EKColor3 EngineColor(int red, int green, int blue, int alpha)
{
    EKC::EKColor3 color;
    color.SetValue4i(red, green, blue, alpha);
    return color;
}

// A copy of the style when it is of the class, else the default of the kind.
std::unique_ptr<EKC::EKMarkerStyle3D> MarkerTemplate(const EKC::EKStyle* style)
{
    if (style && style->GetType() == EKC::EKStyle::STYLE_MARKER)
        return std::make_unique<EKC::EKMarkerStyle3D>(static_cast<const EKC::EKMarkerStyle3D&>(*style));
    auto marker = std::make_unique<EKC::EKMarkerStyle3D>();
    // The fallback needs a text style of its own: InitWidgetValue() and UpdateTemplatesFromPages()
    // skip the label fields when GetTextStyle() returns null, so without one the label settings on
    // the page would have no effect.
    auto* text = new EKC::EKTextStyle;
    text->SetFontSize(20.0);
    text->SetFontWeight(16);
    text->SetFontOutlineWeight(100);
    marker->SetTextStyleDirectly(text);
    return marker;
}

// A line whose style is null or of another class starts from a plain light green one. The type
// test has to come before the static_cast, which checks nothing itself. Working on a copy keeps
// page edits off the feature's own style.
std::unique_ptr<EKC::EKSimpleLineStyle3D> LineTemplate(const EKC::EKStyle* style)
{
    if (style && style->GetType() == EKC::EKStyle::STYLE_SIMPLE_LINE)
        return std::make_unique<EKC::EKSimpleLineStyle3D>(static_cast<const EKC::EKSimpleLineStyle3D&>(*style));
    auto line = std::make_unique<EKC::EKSimpleLineStyle3D>();
    line->SetLineColor(EngineColor(127, 255, 127, 255));
    return line;
}

// Same scheme as LineTemplate(). The default gets a simple line as its outline, the one outline
// class that InitWidgetValue() reads back into the page; with another class the page would show
// fixed fallback values.
std::unique_ptr<EKC::EKSimplePolygonStyle3D> PolygonTemplate(const EKC::EKStyle* style)
{
    if (style && style->GetType() == EKC::EKStyle::STYLE_SIMPLE_POLYGON)
        return std::make_unique<EKC::EKSimplePolygonStyle3D>(static_cast<const EKC::EKSimplePolygonStyle3D&>(*style));
    auto polygon = std::make_unique<EKC::EKSimplePolygonStyle3D>();
    polygon->SetFillColor(EngineColor(180, 223, 229, 255));
    auto* outline = new EKC::EKSimpleLineStyle3D;
    outline->SetLineColor(EngineColor(132, 16, 132, 255));
    polygon->SetOutlineStyleDirectly(outline);
    return polygon;
}

// The box's index as an altitude mode; other indexes leave the geometry's mode.
void WriteHeightMode(const KVRHeightModeRow* page, EKC::EKGeometry* geometry)
{
    // currentIndex() is -1 for a box without a selection, which the range test turns away just
    // like an entry after the third. The index is written as the mode unchanged, so the order of
    // the box's entries must follow the mode numbers.
    const int index = page->GetHeightModeBox()->currentIndex();
    if (geometry && index >= 0 && index <= 2)
        geometry->SetAltitudeMode(index);
}

// The reverse of the fromLocal8Bit() calls in InitWidgetValue(), so paths and font names make the
// round trip in the local encoding. A character that this encoding lacks doesn't survive the
// conversion.
EKC::EKString Local8Bit(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

} // namespace

KVRBatchStyleEditor::KVRBatchStyleEditor(KVREngine* engine)
    : m_pEngine(engine)
{
}

// Covers an editor destroyed without Commit() or Revert(); after either of them the backup is
// already empty. The edited features aren't owned and stay as they are.
KVRBatchStyleEditor::~KVRBatchStyleEditor()
{
    EKC::ReleaseFeatures(m_backupFeatures);
}

// Has to run before the first UpdateTemplatesFromPages() or Preview(): both write into live
// features, and a later copy would hold the edited state. The old backup is released first, so a
// second call replaces it.
void KVRBatchStyleEditor::SetFeatures(const EKC::EKFeatureArray& features)
{
    // Copies the array of pointers, not the features, so these must stay alive until Commit() or
    // Revert() is done.
    m_features = features;
    EKC::ReleaseFeatures(m_backupFeatures);
    EKC::CopyFeaturesDeep(m_features, m_backupFeatures);
}

// The caller makes sure that the feature has a geometry, as it is dereferenced unchecked. The kind
// flags aren't cleared again, so a kind keeps its first template over several collect calls.
bool KVRBatchStyleEditor::TakeTemplate(EKC::EKFeature* feature)
{
    EKC::EKGeometry* geometry = feature->GetGeometry();
    switch (geometry->GetType()) {
    case EKC::EKGeometry::GEO_MARKER:
        if (m_bMarker)
            return false;
        // The feature's own geometry, kept for its altitude mode. Writing through this pointer
        // changes that feature at once, unlike the style, which is copied.
        m_templates.markerGeometry = geometry;
        m_templates.markerStyle = MarkerTemplate(geometry->GetStyle());
        m_bMarker = true;
        return true;
    case EKC::EKGeometry::GEO_POLYLINE:
        if (m_bLine)
            return false;
        m_templates.lineGeometry = geometry;
        m_templates.lineStyle = LineTemplate(geometry->GetStyle());
        m_bLine = true;
        return true;
    case EKC::EKGeometry::GEO_POLYGON:
        if (m_bPolygon)
            return false;
        m_templates.polygonGeometry = geometry;
        m_templates.polygonStyle = PolygonTemplate(geometry->GetStyle());
        m_bPolygon = true;
        return true;
    case EKC::EKGeometry::GEO_MODEL:
        if (m_bModel)
            return false;
        m_templates.modelGeometry = geometry;
        // Null when the geometry is no entity. Such a model takes part with its altitude mode
        // alone, and code that uses modelEntity tests it first.
        m_templates.modelEntity = dynamic_cast<EKC::EKGeoEntity*>(feature->GetGeometry());
        m_bModel = true;
        return true;
    default:
        return false;
    }
}

void KVRBatchStyleEditor::CollectStyleTemplates(const EKC::EKFeatureArray& features)
{
    // The result of TakeTemplate() is ignored, so the walk goes through the whole tree and can
    // find up to four kinds.
    ForEachGeometry(features, [this](EKC::EKFeature* feature, EKC::EKGeometry*) { TakeTemplate(feature); });
}

void KVRBatchStyleEditor::CollectShpStyleTemplates(const EKC::EKFeatureArray& features)
{
    for (int i = 0; i < features.GetSize(); ++i) {
        EKC::EKFeature* feature = features[i];
        if (!feature)
            continue;
        // A folder is searched to its full depth for every kind, not just up to the first hit. For
        // [null, folder(line, polygon), marker] the line and the polygon get templates, and the
        // flag test below returns before the marker.
        if (feature->GetType() == EKC::EKFeature::TYPE_FOLDER)
            CollectStyleTemplates(ChildrenOf(feature));
        else if (feature->GetGeometry() && TakeTemplate(feature))
            return;
        // Needed for folders, whose walk returns nothing. A folder without a geometry of a known
        // kind leaves the flags clear, and the search goes on with the next entry.
        if (m_bMarker || m_bLine || m_bPolygon || m_bModel)
            return;
    }
}

// Needs the flags from a collect call; a kind that wasn't found gets no page and its pointer stays
// null. addTab() puts the pages under the tab widget, which then deletes them, so the editor must
// not use them once the tabs are gone.
void KVRBatchStyleEditor::AddPages(QTabWidget* tabs, QWidget* dialog)
{
    if (m_bMarker) {
        m_pMarkerPage = new KVRPointPropertyStyleInfo(m_pEngine);
        m_pMarkerPage->SetHeightModeVisible(true);
        tabs->addTab(m_pMarkerPage, QStringLiteral("标注"));
    }
    if (m_bLine) {
        m_pLinePage = new KVRLineStyleInfo(m_pEngine);
        m_pLinePage->setContentsMargins(10, 15, 10, 10);
        m_pLinePage->SetHeightModeVisible(true);
        tabs->addTab(m_pLinePage, QStringLiteral("线"));
    }
    if (m_bPolygon) {
        m_pAreaPage = new KVRAreaStyleInfo(m_pEngine);
        m_pAreaPage->setContentsMargins(10, 10, 10, 10);
        m_pAreaPage->SetHeightModeVisible(true);
        tabs->addTab(m_pAreaPage, QStringLiteral("面"));
        // Both dialogs name their texture slots alike.
        QObject::connect(m_pAreaPage, SIGNAL(SignalNeedBackUpTextureParam()), dialog,
                         SLOT(SlotInitAreaTexturePictureValue()));
        KVRTexturePictureInfo* texture = m_pAreaPage->GetTexturePictureInfo();
        // Connected by signature text because the dialog is known here only as a QWidget. A slot
        // that is renamed or takes other types still compiles, and Qt reports the failed
        // connection at run time.
        QObject::connect(texture->GetCancelButton(), SIGNAL(released()), dialog, SLOT(SlotCancelTextureParam()));
        QObject::connect(texture, SIGNAL(SignalTexturePictureValueChanged(int, float, int, float, float, float, float, QString)),
                         dialog, SLOT(SlotTexturePictureValueChanged(int, float, int, float, float, float, float, QString)));
    }
    if (m_bModel) {
        m_pModelPage = new KVRModelPathInfo(dialog, m_pEngine);
        // Hides the path field with its container. UpdateTemplatesFromPages() doesn't read the
        // path, so each model keeps its own.
        m_pModelPage->GetPathEdit()->parentWidget()->hide();
        m_pModelPage->SetHeightModeVisible(true);
        tabs->addTab(m_pModelPage, QStringLiteral("模型"));
    }
}

// A page is dereferenced on its kind flag alone, so AddPages() has to come first.
void KVRBatchStyleEditor::InitWidgetValue()
{
    if (m_bMarker) {
        const EKC::EKMarkerStyle3D& style = *m_templates.markerStyle;
        const PageColor icon = ToPageIcon(style.GetIconColor());
        m_pMarkerPage->SetIconStyleValue(QString::fromLocal8Bit(style.GetIconPath().Cstr()), style.GetIconScale(),
                                         icon.color, icon.opacity);
        // A copied marker style may come without a text style; the label fields of the page are
        // then left as they were.
        if (const EKC::EKTextStyle* text = style.GetTextStyle()) {
            const PageColor fore = ToPage(text->GetForeColor());
            const PageColor outline = ToPage(text->GetOutLineColor());
            m_pMarkerPage->SetMarkStyleValue(fore.color, fore.opacity, outline.color, outline.opacity,
                                             text->GetFontSize(), text->GetAlign(), text->GetFontWeight(),
                                             text->GetFontOutlineWeight(),
                                             QString::fromLocal8Bit(text->GetFaceName().Cstr()));
        }
        m_pMarkerPage->SetHeightModeIndex(m_templates.markerGeometry->GetAltitudeMode());
    }
    if (m_bLine) {
        const EKC::EKSimpleLineStyle3D& style = *m_templates.lineStyle;
        const PageColor color = ToPage(style.GetLineColor());
        m_pLinePage->SetLineStyleValue(color.color, color.opacity, style.GetLineWidth(), style.GetLineType());
        m_pLinePage->SetHeightModeIndex(m_templates.lineGeometry->GetAltitudeMode());
    }
    if (m_bPolygon) {
        const EKC::EKSimplePolygonStyle3D& style = *m_templates.polygonStyle;
        const PageColor fill = ToPage(style.GetFillColor());
        const EKC::EKStyle* outlineStyle = style.GetOutlineStyle();
        // Shown when the polygon has no outline or one that isn't a simple line: light green at
        // opacity 100, 0.8 wide, type 0.
        PageColor outline{QColor(128, 255, 128, 255), 100};
        double width = 0.8;
        int type = 0;
        if (outlineStyle && outlineStyle->GetType() == EKC::EKStyle::STYLE_SIMPLE_LINE) {
            const auto& line = static_cast<const EKC::EKSimpleLineStyle3D&>(*outlineStyle);
            outline = ToPage(line.GetLineColor());
            width = line.GetLineWidth();
            type = line.GetLineType();
        }
        m_pAreaPage->SetAreaStyleValue(fill.color, fill.opacity, style.IsFill(), style.IsOutlineVisible(),
                                       outline.color, outline.opacity, width, type);
        m_pAreaPage->SetCustomStyleSwitchVisible(false);
        m_pAreaPage->SetHeightModeIndex(m_templates.polygonGeometry->GetAltitudeMode());
        // Comes after the value setters, so filling the page doesn't run through the connections
        // made here.
        m_pAreaPage->ConnectSignals();
    }
    if (m_bModel) {
        if (EKC::EKGeoEntity* entity = m_templates.modelEntity) {
            // The page has a single scale field. It is filled from the X axis and written back
            // through SetScale().
            m_pModelPage->SetScale(entity->GetScaleX());
            m_pModelPage->SetRotation(entity->GetRotateX(), entity->GetRotateY(), entity->GetRotateZ());
        }
        m_pModelPage->SetHeightModeIndex(m_templates.modelGeometry->GetAltitudeMode());
    }
}

// Marker, line and polygon styles change just the editor's own copies and reach the map through
// ApplyTemplatesToFeatures(). Height modes go straight into the first feature of each kind, and
// for a model so do rotation and scale.
void KVRBatchStyleEditor::UpdateTemplatesFromPages()
{
    if (m_bMarker) {
        EKC::EKMarkerStyle3D& style = *m_templates.markerStyle;
        style.SetIconPath(Local8Bit(m_pMarkerPage->GetIconPath()));
        style.SetIconScale(float(m_pMarkerPage->GetIconScale()));
        style.SetIconColor(ToEngineColor(m_pMarkerPage->GetIconColor(), OpacityToAlphaCeil(m_pMarkerPage->GetIconOpacity())));
        if (EKC::EKTextStyle* text = style.GetTextStyle()) {
            text->SetForeColor(ToEngineColor(m_pMarkerPage->GetMarkColor(), OpacityToAlpha(m_pMarkerPage->GetMarkOpacity())));
            text->SetOutLineColor(ToEngineColor(m_pMarkerPage->GetMarkOutlineColor(),
                                                OpacityToAlphaCeil(m_pMarkerPage->GetMarkOutlineOpacity())));
            text->SetFontSize(m_pMarkerPage->GetMarkFontSize());
            // "Not set" (255) shows no alignment; only a chosen one (0-8) is written.
            const int align = m_pMarkerPage->GetMarkAlign();
            if (align >= 0 && align <= 8)
                text->SetAlign(align);
            text->SetFontWeight(m_pMarkerPage->GetMarkFontHoudu());
            text->SetFontOutlineWeight(m_pMarkerPage->GetMarkFontOutlineHoudu());
            text->SetFaceName(Local8Bit(m_pMarkerPage->GetMarkFontStyle()));
        }
        WriteHeightMode(m_pMarkerPage, m_templates.markerGeometry);
    }
    if (m_bLine) {
        FillLineStyle(*m_templates.lineStyle, m_pLinePage->GetLineColor(), OpacityToAlphaCeil(m_pLinePage->GetLineOpacity()),
                      m_pLinePage->GetLineWide(), m_pLinePage->GetLineStyle());
        WriteHeightMode(m_pLinePage, m_templates.lineGeometry);
    }
    if (m_bPolygon) {
        KVRPropertyStyleTool::WriteAreaPage(*m_templates.polygonStyle, m_pAreaPage);
        WriteHeightMode(m_pAreaPage, m_templates.polygonGeometry);
    }
    if (m_bModel && m_templates.modelGeometry) {
        const double scale = m_pModelPage->GetScale();
        const double rotateX = m_pModelPage->GetRotateX();
        const double rotateY = m_pModelPage->GetRotateY();
        const double rotateZ = m_pModelPage->GetRotateZ();
        WriteHeightMode(m_pModelPage, m_templates.modelGeometry);
        // modelEntity is modelGeometry seen as an entity, a live model of the scene, so these
        // setters change that model before the other models get the values.
        if (EKC::EKGeoEntity* entity = m_templates.modelEntity) {
            entity->SetRotateX(rotateX);
            entity->SetRotateY(rotateY);
            entity->SetRotateZ(rotateZ);
            entity->SetScale(scale);
        }
    }
}

void KVRBatchStyleEditor::ApplyTemplatesToFeatures(const EKC::EKFeatureArray& features)
{
    // The history is optional: without an engine or a scene the features still get their values,
    // just unrecorded.
    EKC::EKEditHistory* history =
        m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetRenderArgs()->GetEditHistory() : nullptr;
    const KVRBatchStyleTemplates& t = m_templates;
    // The walk also meets the features that the templates came from. Their altitude mode is then
    // set to itself, and they take the style copy like the rest.
    ForEachGeometry(features, [&](EKC::EKFeature* feature, EKC::EKGeometry* geometry) {
        switch (geometry->GetType()) {
        case EKC::EKGeometry::GEO_MARKER:
            if (t.markerStyle) {
                // Each geometry gets a copy, so the template can go on changing with the page
                // without touching styles already handed out.
                geometry->SetStyleCopy(t.markerStyle.get());
                geometry->SetAltitudeMode(t.markerGeometry->GetAltitudeMode());
            }
            break;
        case EKC::EKGeometry::GEO_POLYLINE:
            if (t.lineStyle) {
                geometry->SetStyleCopy(t.lineStyle.get());
                geometry->SetAltitudeMode(t.lineGeometry->GetAltitudeMode());
            }
            break;
        case EKC::EKGeometry::GEO_POLYGON:
            if (t.polygonStyle) {
                geometry->SetStyleCopy(t.polygonStyle.get());
                geometry->SetAltitudeMode(t.polygonGeometry->GetAltitudeMode());
            }
            break;
        case EKC::EKGeometry::GEO_MODEL:
            if (t.modelGeometry) {
                geometry->SetAltitudeMode(t.modelGeometry->GetAltitudeMode());
                auto* entity = dynamic_cast<EKC::EKGeoEntity*>(geometry);
                // Both sides have to be entities; otherwise the model takes the height mode alone.
                if (entity && t.modelEntity) {
                    entity->SetRotateX(t.modelEntity->GetRotateX());
                    entity->SetRotateY(t.modelEntity->GetRotateY());
                    entity->SetRotateZ(t.modelEntity->GetRotateZ());
                    entity->SetScale(t.modelEntity->GetScale());
                }
                // Models are recorded here, the other kinds aren't. Each call adds one entry per
                // model, so three models and two previews make six AddElem() calls.
                if (history)
                    history->AddElem(m_pLayer, feature, feature, EditModify);
            }
            break;
        default:
            break;
        }
    });
}

// Pairs live and saved features by position at each folder level, so nothing may be added, removed
// or moved between SetFeatures() and the restore.
void KVRBatchStyleEditor::RestoreFeatureStyles(const EKC::EKFeatureArray& features, const EKC::EKFeatureArray& backup)
{
    EKC::EKEditHistory* history =
        m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetRenderArgs()->GetEditHistory() : nullptr;
    // The shorter array sets the limit. With 5 features and 3 saved ones the first 3 are handled,
    // and with an emptied backup, as after Commit(), nothing happens.
    const int count = std::min(features.GetSize(), backup.GetSize());
    for (int i = 0; i < count; ++i) {
        EKC::EKFeature* feature = features[i];
        EKC::EKFeature* saved = backup[i];
        if (!feature || !saved)
            continue;
        if (feature->GetType() == EKC::EKFeature::TYPE_FOLDER) {
            // A folder whose counterpart is no folder is left alone, because ChildrenOf() casts
            // without a check.
            if (saved->GetType() == EKC::EKFeature::TYPE_FOLDER)
                RestoreFeatureStyles(ChildrenOf(feature), ChildrenOf(saved));
            continue;
        }
        EKC::EKGeometry* geometry = feature->GetGeometry();
        EKC::EKGeometry* savedGeometry = saved->GetGeometry();
        if (!geometry || !savedGeometry)
            continue;
        const int type = geometry->GetType();
        // The flags match the kinds that ApplyTemplatesToFeatures() changes. A kind without a
        // template wasn't touched and needs no restore.
        const bool templated = (type == EKC::EKGeometry::GEO_MARKER && m_bMarker) ||
                               (type == EKC::EKGeometry::GEO_POLYLINE && m_bLine) ||
                               (type == EKC::EKGeometry::GEO_POLYGON && m_bPolygon);
        if (templated) {
            // A copy of whatever the feature had, so cancel always puts back the state at opening.
            geometry->SetStyleCopy(savedGeometry->GetStyle());
            geometry->SetAltitudeMode(savedGeometry->GetAltitudeMode());
        } else if (type == EKC::EKGeometry::GEO_MODEL && m_bModel) {
            // Models get back the values that their page can change: height mode, rotation and
            // scale. Their style isn't written by a preview, so it isn't restored either.
            auto* entity = dynamic_cast<EKC::EKGeoEntity*>(geometry);
            auto* savedEntity = dynamic_cast<EKC::EKGeoEntity*>(savedGeometry);
            geometry->SetAltitudeMode(savedGeometry->GetAltitudeMode());
            if (entity && savedEntity) {
                entity->SetRotateX(savedEntity->GetRotateX());
                entity->SetRotateY(savedEntity->GetRotateY());
                entity->SetRotateZ(savedEntity->GetRotateZ());
                entity->SetScale(savedEntity->GetScale());
            }
            if (history)
                history->AddElem(m_pLayer, feature, saved, EditModify);
        }
    }
}

// The order matters: the templates must hold the page values before they are copied onto the
// features, and the refresh and redraw come last to show the result.
void KVRBatchStyleEditor::Preview()
{
    UpdateTemplatesFromPages();
    ApplyTemplatesToFeatures(m_features);
    RefreshScene();
    RedrawWindow();
}

// Doesn't read the pages, so a value changed since the last Preview() isn't part of the result.
void KVRBatchStyleEditor::Commit()
{
    if (m_features.GetSize() > 0) {
        // The marks are set before ImmediatelyRefresh(), so the frame drawn there already finds
        // them.
        for (int i = 0; i < m_features.GetSize(); ++i) {
            if (EKC::EKFeature* feature = m_features[i]) {
                feature->SetNeedRebuildRenderer(true);
                feature->MarkModifyFlag(EKC::EKFeature::MODIFY_CHANGED);
            }
        }
        if (m_pEngine && m_pEngine->window)
            m_pEngine->window->ImmediatelyRefresh();
    }
    EKC::ReleaseFeatures(m_backupFeatures);
    SaveLayer();
}

void KVRBatchStyleEditor::Revert()
{
    // Reads the backup, so it has to run before the release below.
    RestoreFeatureStyles(m_features, m_backupFeatures);
    EKC::ReleaseFeatures(m_backupFeatures);
    RedrawWindow();
    SaveLayer();
}

void KVRBatchStyleEditor::InitTexture()
{
    const EKC::EKTextureParam* shown = nullptr;
    if (m_templates.polygonStyle) {
        // Borrowed from the template, not owned. ChangeTexture() writes through this pointer,
        // which is why the backup is a copy by value and not a second pointer.
        m_pTextureParam = m_templates.polygonStyle->GetTextureParam();
        if (m_pTextureParam) {
            m_pTextureBackup = std::make_unique<EKC::EKTextureParam>(*m_pTextureParam);
            shown = m_pTextureParam;
        }
    }
    // A template without a texture passes null, so the window is set up in that case too.
    if (m_pAreaPage)
        KVRPropertyStyleTool::ShowTexture(m_pAreaPage->GetTexturePictureInfo(), shown);
}

void KVRBatchStyleEditor::ChangeTexture(const KVRPropertyStyleTool::TextureValues& values)
{
    if (!m_templates.polygonStyle)
        return;
    // There is no parameter yet when InitTexture() found none or a cancel has removed it.
    if (!m_pTextureParam)
        m_pTextureParam = new EKC::EKTextureParam;
    // Changes the template alone; the polygons on the map get the texture with the next
    // ApplyTemplatesToFeatures().
    KVRPropertyStyleTool::WriteTexture(*m_pTextureParam, values);
    // The template adopts a new parameter; its own one handed back stays as it is.
    m_templates.polygonStyle->SetTextureParamDirectly(m_pTextureParam);
}

void KVRBatchStyleEditor::CancelTexture()
{
    if (m_templates.polygonStyle) {
        // A backup exists once InitTexture() has found a texture, whose values are then written
        // back into the parameter. Without one the template goes back to having no texture.
        if (m_pTextureBackup) {
            if (!m_pTextureParam)
                m_pTextureParam = new EKC::EKTextureParam;
            *m_pTextureParam = *m_pTextureBackup;
            m_templates.polygonStyle->SetTextureParamDirectly(m_pTextureParam);
        } else {
            // Cleared together with the template's parameter, so a later ChangeTexture() makes a
            // new object and doesn't write through a stale pointer.
            m_pTextureParam = nullptr;
            m_templates.polygonStyle->SetTextureParamDirectly(nullptr);
        }
    }
    if (m_pAreaPage)
        m_pAreaPage->GetTexturePictureInfo()->close();
}

void KVRBatchStyleEditor::RedrawWindow()
{
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->Refresh();
}

void KVRBatchStyleEditor::RefreshScene()
{
    // Qualified because the plain name would find this member and not the function of the
    // namespace.
    KVRStylePageTool::RefreshScene(m_pEngine);
}

void KVRBatchStyleEditor::SaveLayer()
{
    // Without a layer nothing is saved and the changes stay in the features.
    if (m_pLayer)
        KVRLayerTool(m_pEngine).SaveLayer(m_pLayer);
}

} // namespace KVR
