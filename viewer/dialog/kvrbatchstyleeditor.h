#pragma once

#include "dialog/kvrbatchstyletemplates.h"
#include "dialog/kvrpropertystyletool.h"

#include "ekfeaturearray.h"

#include <memory>

class QTabWidget;
class QWidget;

namespace EKC {
class EKFeature;
class EKLayer;
class EKTextureParam;
} // namespace EKC

namespace KVR {

class KVRAreaStyleInfo;
class KVREngine;
class KVRLineStyleInfo;
class KVRModelPathInfo;
class KVRPointPropertyStyleInfo;

// What the layer and folder batch style dialogs share: the features being edited with their
// backup copy, one template and one style page per geometry kind found, writing the pages into
// the templates, copying the templates onto every feature, the restore on cancel and the
// polygon template's texture. GUI thread only.
class KVRBatchStyleEditor
{
public:
    explicit KVRBatchStyleEditor(KVREngine* engine);
    ~KVRBatchStyleEditor();
    KVRBatchStyleEditor(const KVRBatchStyleEditor&) = delete;
    KVRBatchStyleEditor& operator=(const KVRBatchStyleEditor&) = delete;

    // The layer that holds the features: saved on OK and cancel, named in the edit history.
    void SetLayer(EKC::EKLayer* layer) { m_pLayer = layer; }
    EKC::EKLayer* GetLayer() const { return m_pLayer; }
    // The features to edit (not owned) and a deep copy of them, taken now, for cancel.
    void SetFeatures(const EKC::EKFeatureArray& features);
    const EKC::EKFeatureArray& GetFeatures() const { return m_features; }
    // Empty once committed or reverted.
    const EKC::EKFeatureArray& GetBackupFeatures() const { return m_backupFeatures; }

    // One template per kind from the first geometry of that kind, depth first.
    void CollectStyleTemplates(const EKC::EKFeatureArray& features);
    // The same, but the top-level walk stops at the first kind found (a shapefile holds one).
    void CollectShpStyleTemplates(const EKC::EKFeatureArray& features);
    // The style pages of the kinds found, as tabs; the polygon page's texture window is wired to
    // the dialog's texture slots.
    void AddPages(QTabWidget* tabs, QWidget* dialog);
    void InitWidgetValue();
    void UpdateTemplatesFromPages();
    // Copies of the templates onto every geometry of a kind that has one.
    void ApplyTemplatesToFeatures(const EKC::EKFeatureArray& features);
    // Each geometry of a templated kind gets back the style and height mode of its backup copy.
    void RestoreFeatureStyles(const EKC::EKFeatureArray& features, const EKC::EKFeatureArray& backup);

    // Templates into the features, then a scene refresh and a redraw.
    void Preview();
    // After a preview: marks the top-level entries for rebuilding, draws one frame, drops the
    // backup and saves the layer.
    void Commit();
    // Every feature back as it was, the backup dropped, a redraw and the layer saved.
    void Revert();

    // The texture window's three moments: before it opens, its OK and its cancel.
    void InitTexture();
    void ChangeTexture(const KVRPropertyStyleTool::TextureValues& values);
    void CancelTexture();

    void RedrawWindow();
    void RefreshScene();

    const KVRBatchStyleTemplates& GetTemplates() const { return m_templates; }

private:
    // First geometry of its kind: becomes the template; false when the kind had one already
    // or the geometry is of no kind.
    bool TakeTemplate(EKC::EKFeature* feature);
    void SaveLayer();

    KVREngine* m_pEngine;
    EKC::EKLayer* m_pLayer = nullptr;
    EKC::EKFeatureArray m_features;
    EKC::EKFeatureArray m_backupFeatures;

    bool m_bMarker = false;
    bool m_bLine = false;
    bool m_bPolygon = false;
    bool m_bModel = false;
    KVRBatchStyleTemplates m_templates;
    // The polygon template's parameter under edit (the template's own) and the dialog's copy of it.
    EKC::EKTextureParam* m_pTextureParam = nullptr;
    std::unique_ptr<EKC::EKTextureParam> m_pTextureBackup;

    KVRPointPropertyStyleInfo* m_pMarkerPage = nullptr;
    KVRLineStyleInfo* m_pLinePage = nullptr;
    KVRAreaStyleInfo* m_pAreaPage = nullptr;
    KVRModelPathInfo* m_pModelPage = nullptr;
};

} // namespace KVR
