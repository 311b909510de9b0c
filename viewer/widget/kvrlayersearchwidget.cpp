/*
 * Searches feature names in the engine's memory layer and scene layers, then shows, toggles, flies
 * to and exports the matches. A search fills two arrays, exact and partial, with counted
 * references, and the result tree is built from them. Tree items carry the same features as raw
 * pointers, so the arrays and the tree have to be emptied together. Saving goes through a
 * temporary scene layer that is removed again afterwards. SetEngine must come first: without an
 * engine a search ends in the "nothing found" message and saving does nothing.
 */
#include "widget/kvrlayersearchwidget.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/autocompletelineedit.h"
#include "widget/kvrsearchinput.h"
#include "widget/kvrexptreewidget.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekterrain.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

QString SystemAppDataPath()
{
    return QString::fromLocal8Bit(EKC::EKFile::GetSystemAppDataPath().Cstr());
}

// Engine strings are handled in the local code page here, so characters outside it do not survive
// the conversion. The temporary byte array lives until the constructor call has finished.
EKC::EKString Local8Bit(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

// Tells for which item kinds the untyped data pointer may be cast to EKFeature. The range test
// relies on the enum keeping the feature kinds between point and polygon together.
bool IsShownFeatureKind(int nKind)
{
    return nKind == KVRIK_MULTI_GEOMETRY || (nKind >= KVRIK_POINT && nKind <= KVRIK_POLYGON) || nKind == KVRIK_MODEL ||
           nKind == KVRIK_GEOMETRY_405 || nKind == KVRIK_GEOMETRY_409;
}

// KML keeps a placemark's name on the feature; other readers name the geometry.
const EKC::EKString& ShownName(const EKC::EKFeature* feature)
{
    // The geometry must not be null; CollectMatches drops features without one before any name is
    // read.
    const EKC::EKString& name = feature->GetGeometry()->GetName();
    return name.IsEmpty() ? feature->GetName() : name;
}

// The arrays hold a reference of each match, so a layer removed meanwhile leaves no dangling
// pointer in them or in the result tree.
void HoldMatch(EKC::EKFeatureArray& matches, EKC::EKFeature* feature)
{
    feature->AddRef();
    matches.Add(feature);
}

// Returns the one reference HoldMatch took for each entry. Emptying the array afterwards makes a
// second call harmless, where otherwise references would be given back twice.
void ReleaseMatches(EKC::EKFeatureArray& matches)
{
    for (int i = 0; i < matches.GetSize(); ++i)
        matches[i]->DecRef();
    matches.RemoveAll();
}

} // namespace

KVRLayerSearchWidget::KVRLayerSearchWidget(QWidget*)
    : QWidget(nullptr)
    , m_pTreeTool(new KVRTreeWidgetTool())
{
    // Qt parentage makes the widget the owner of the tool, so the destructor need not delete it.
    m_pTreeTool->setParent(this);
    InitUI();
    connect(m_pSearchButton, &QPushButton::released, this, &KVRLayerSearchWidget::SlotDoSearch);
    // The signal's text is dropped because DoSearch reads the input itself, so the Enter path and
    // the button path behave the same.
    connect(m_pInput, &AutoCompleteLineEdit::SearchSignal, this, [this](QString) { SlotDoSearch(); });
    connect(m_pInput, &AutoCompleteLineEdit::SuggestSignal, this, &KVRLayerSearchWidget::SlotGetSuggests);
    connect(m_pClearButton, &QPushButton::clicked, this, &KVRLayerSearchWidget::SlotClearSearchResult);
    connect(m_pResultTree, &QTreeWidget::itemClicked, this, &KVRLayerSearchWidget::SlotResultItemClicked);
    connect(m_pResultTree, &QTreeWidget::itemDoubleClicked, this, &KVRLayerSearchWidget::SlotResultItemDoubleClicked);
    connect(m_pSaveButton, &QPushButton::clicked, this, &KVRLayerSearchWidget::SlotSaveSearchResult);
    connect(m_pResultTree, &KVRExpTreeWidget::CheckedChanged, this,
            &KVRLayerSearchWidget::SlotItemCheckedChangedEventHandle);
    // Comes after the connections above, so CheckedChanged already has its receiver.
    m_pResultTree->ConnectItemChanged();
}

// Gives back the references of the last search; the child widgets are destroyed later by the base
// class.
KVRLayerSearchWidget::~KVRLayerSearchWidget()
{
    ReleaseMatches(m_exactMatches);
    ReleaseMatches(m_partialMatches);
}

// The layer tool is bound to one engine, so a new engine needs a new tool. On the first call the
// pointer is null and the delete does nothing.
void KVRLayerSearchWidget::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    delete m_pLayerTool;
    m_pLayerTool = new KVRLayerTool(pEngine, this);
}

// DoSearch recognises the layer to skip by comparing its name with this path, ignoring case, so
// the layer has to be added to the scene under this same text.
QString KVRLayerSearchWidget::TempSearchPosLayerPath()
{
    return SystemAppDataPath() + QStringLiteral("/Orvanta/TempSearchPosLayer.kml");
}

QString KVRLayerSearchWidget::TempSearchLayerPath()
{
    return SystemAppDataPath() + QStringLiteral("/Orvanta/TempSearchLayer.kml");
}

QString KVRLayerSearchWidget::SaveFileFilter()
{
    return QStringLiteral("KML数据(*.kml);;KMZ数据(*.kmz);;矢量数据(*.zgd);;矢量数据(*.shp);;矢量数据(*.dxf);;"
                          "矢量数据(*.tab);;矢量数据(*.dgn);;矢量数据(*.gml);;"
                          "支持格式(*.zgd *.kml *.kmz *.shp *.dxf *.tab *.dgn *.gml);;其它格式(*.*)");
}

// The status label and the result tree share one row and take turns: ShowMessage shows the label
// and hides the tree, FillResultTree does the opposite. At the start the label is empty and the
// tree and save button are hidden.
void KVRLayerSearchWidget::InitUI()
{
    const KVRSearchInputRow search = NewSearchInputRow(QStringLiteral("LayerSearch_InputWidget"),
                                                       QStringLiteral(":/Images/kvr_icon/sidecolumn/tcss2.png"), this);
    m_pInput = search.input;
    m_pClearButton = search.clearButton;
    m_pSearchButton = search.searchButton;
    m_pSaveButton = search.saveButton;

    m_pStatusLabel = NewSearchStatusLabel(this);
    m_pResultTree = new KVRExpTreeWidget(this);
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(m_pStatusLabel);
    resultRow->addWidget(m_pResultTree);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->setAlignment(Qt::AlignRight);

    auto* column = new QVBoxLayout(this);
    column->addLayout(search.row);
    column->addLayout(resultRow);
    column->addLayout(bottomRow);

    m_pStatusLabel->setText(QString());
    m_pResultTree->hide();
    m_pSaveButton->hide();
}

// The operation is recorded for every attempt, including an empty keyword or a search without
// matches.
void KVRLayerSearchWidget::SlotDoSearch()
{
    DoSearch();
    emit SignalRecordUserOperation(QStringLiteral("0206"), QString(), QString());
}

// Drops the old results, gathers matches from the memory layer and then from the scene layers, and
// ends in either a message or a filled tree. Missing engine, scene or layers are passed over,
// which leads to the message.
void KVRLayerSearchWidget::DoSearch()
{
    ReleaseMatches(m_exactMatches);
    ReleaseMatches(m_partialMatches);
    m_pResultTree->clear();
    const QString keyword = m_pInput->text();
    if (keyword.isEmpty()) {
        SlotClearSearchResult();
        return;
    }
    // Converted once per search, since CollectMatches compares it with engine names in the same
    // encoding.
    m_strKeyword = Local8Bit(keyword);
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    if (scene && scene->GetMemoryLayer()) {
        EKC::EKFeatureArray features;
        scene->GetMemoryLayer()->GetAllFeature(features, false);
        CollectMatches(features);
    }
    EKC::EKLayers* layers = scene ? scene->GetLayers() : nullptr;
    const EKC::EKString skipped = Local8Bit(TempSearchPosLayerPath());
    // The null test on the layer list sits in the loop condition, so without a scene the loop body
    // does not run.
    for (int i = 0; layers && i < layers->GetLayerCount(); ++i) {
        EKC::EKLayer* layer = layers->GetLayer(i);
        if (!layer || layer->GetName().CompareNoCase(skipped.Cstr()) == 0)
            continue;
        EKC::EKFeatureArray features;
        layer->GetAllFeature(features, false);
        CollectMatches(features);
    }
    if (m_exactMatches.GetSize() == 0 && m_partialMatches.GetSize() == 0) {
        ShowMessage(QStringLiteral("\t图层内未搜索到结果"));
        return;
    }
    FillResultTree();
}

void KVRLayerSearchWidget::CollectMatches(const EKC::EKFeatureArray& features)
{
    for (int i = 0; i < features.GetSize(); ++i) {
        EKC::EKFeature* feature = features[i];
        if (!feature)
            continue;
        if (feature->GetType() == EKC::EKFeature::TYPE_FOLDER) {
            EKC::EKFeatureArray children;
            // The child array is local to this step; matches found in it stay valid through the
            // reference that HoldMatch adds.
            static_cast<EKC::EKFeatureFolder*>(feature)->GetFeatureArray(children);
            CollectMatches(children);
            continue;
        }
        if (!feature->GetGeometry())
            continue;
        const EKC::EKString& name = ShownName(feature);
        const char* keyword = m_strKeyword.Cstr();
        // The keyword itself keeps its case: "Road" does not find "road 2".
        bool bMatch = name.Find(keyword) >= 0;
        // Three forms of the name are tried against the unchanged keyword. For "road" and the name
        // "Main Road", the original and "MAIN ROAD" fail and "main road" hits. A mixed-case
        // keyword such as "Road" can only hit the original form.
        if (!bMatch) {
            // The name is const and belongs to the engine's object, so the case change is made on
            // a copy.
            EKC::EKString upper(name);
            bMatch = upper.MakeUpper().Find(keyword) >= 0;
        }
        if (!bMatch) {
            EKC::EKString lower(name);
            bMatch = lower.MakeLower().Find(keyword) >= 0;
        }
        // Exactness ignores case but is tested only after a hit: "road" puts "ROAD" in the exact
        // array and "ROAD 2" in the partial one, while "Road" finds neither. A feature lands in
        // one array at most.
        if (bMatch)
            HoldMatch(name.CompareNoCase(keyword) == 0 ? m_exactMatches : m_partialMatches, feature);
    }
}

// Builds one checkable item per match under a common root. Because of the prepending, exact
// matches A and B followed by partial match C are listed as C, B, A, so partial matches stand
// above exact ones.
void KVRLayerSearchWidget::FillResultTree()
{
    auto* root = new KVRQTreeWidgetItem();
    // The root gets no data pointer, so the check handler changes no object for it and a double
    // click on it does nothing.
    root->SetType(KVRIK_NONE);
    root->SetRenamable(false);
    root->setText(0, QStringLiteral("搜索结果"));
    root->SetCheckState(0, Qt::Checked);
    root->SetDeletable(false);
    // Items are made whole before they join the tree; each one goes on top of the earlier ones.
    QList<QTreeWidgetItem*> items;
    for (const EKC::EKFeatureArray* matches : {&m_exactMatches, &m_partialMatches}) {
        for (int i = 0; i < matches->GetSize(); ++i) {
            EKC::EKFeature* feature = (*matches)[i];
            auto* item = new KVRQTreeWidgetItem();
            // The item stores a bare pointer; it stays valid only while the match arrays keep
            // their reference.
            item->SetData(feature);
            item->SetCheckState(0, feature->IsVisible() ? Qt::Checked : Qt::Unchecked);
            item->setText(0, QString::fromLocal8Bit(ShownName(feature).Cstr()));
            m_pTreeTool->SetFeatureItemType(feature, item);
            QIcon icon;
            m_pTreeTool->SetGeometryIcon(feature->GetGeometry(), icon);
            item->setIcon(0, icon);
            items.prepend(item);
        }
    }
    root->addChildren(items);
    m_pResultTree->addTopLevelItem(root);
    // Has to follow addTopLevelItem, because expanding an item that belongs to no tree has no
    // effect.
    root->setExpanded(true);
    m_pStatusLabel->hide();
    m_pResultTree->show();
    m_pSaveButton->show();
}

// The item kind decides what the untyped data pointer is cast to, so kind and data must agree. The
// redraw and the signal lie outside the data test and therefore also happen for items without
// data, such as the root.
void KVRLayerSearchWidget::SlotItemCheckedChangedEventHandle(QTreeWidgetItem* pItem)
{
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pItem);
    if (!item)
        return;
    const Qt::CheckState state = item->checkState(0);
    const int nKind = item->GetType();
    if (void* data = item->GetData()) {
        if (IsLayerItemKind(nKind)) {
            // A partly checked layer counts as visible; only a fully unchecked one is hidden.
            static_cast<EKC::EKLayer*>(data)->SetVisible(state != Qt::Unchecked);
        } else if (IsTerrainItemKind(nKind)) {
            // For terrain a partial check carries no decision, so the current visibility is left
            // alone.
            if (state != Qt::PartiallyChecked)
                static_cast<EKC::EKTerrain*>(data)->SetVisible(state == Qt::Checked);
        } else if (IsShownFeatureKind(nKind)) {
            auto* feature = static_cast<EKC::EKFeature*>(data);
            // SetVisible is called only when the state really differs; a partial check matches
            // neither branch and changes nothing.
            if (state == Qt::Unchecked && feature->IsVisible())
                feature->SetVisible(false);
            else if (state == Qt::Checked && !feature->IsVisible())
                feature->SetVisible(true);
        }
    }
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->Refresh();
    emit SignalTreeItemSynByItemCheckedChanged(pItem);
}

void KVRLayerSearchWidget::SlotResultItemClicked(QTreeWidgetItem*) {}

void KVRLayerSearchWidget::SlotResultItemDoubleClicked(QTreeWidgetItem* pItem)
{
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pItem);
    // The kind test must pass before the cast, since the data pointer itself does not tell its
    // type.
    if (item && item->GetData() && IsShownFeatureKind(item->GetType()) && m_pEngine)
        m_pEngine->FlyToFeature(static_cast<EKC::EKFeature*>(item->GetData()));
}

// The tree is emptied before the references are returned, so no item is left with a released
// feature. SlotGetSuggests calls this slot for an empty keyword, so it may be entered again while
// the input is being cleared; every step can be repeated without effect.
void KVRLayerSearchWidget::SlotClearSearchResult()
{
    m_pInput->clear();
    m_pResultTree->clear();
    m_pStatusLabel->clear();
    m_pSaveButton->hide();
    m_pClearButton->hide();
    ReleaseMatches(m_exactMatches);
    ReleaseMatches(m_partialMatches);
}

// Emptying the input discards the results at once, while changing it to other text keeps the old
// results until the next search. The model argument is not used.
void KVRLayerSearchWidget::SlotGetSuggests(QStringListModel*, QString strKeyWords)
{
    if (!strKeyWords.isEmpty())
        m_pClearButton->show();
    else
        SlotClearSearchResult();
}

void KVRLayerSearchWidget::ShowMessage(const QString& strText)
{
    m_pStatusLabel->setText(strText);
    m_pStatusLabel->show();
    m_pResultTree->hide();
    m_pSaveButton->hide();
}

// Collects the matches in a temporary layer, lets the user choose a target, and has that layer
// write itself there. Returns silently when there are no matches or when the engine, scene or
// layer tool is missing.
void KVRLayerSearchWidget::SlotSaveSearchResult()
{
    if ((m_exactMatches.GetSize() == 0 && m_partialMatches.GetSize() == 0) || !m_pEngine || !m_pEngine->scene ||
        !m_pLayerTool)
        return;
    const QString tempPath = TempSearchLayerPath();
    // Creates the missing folders of the path before the layer is added under it.
    QDir().mkpath(QFileInfo(tempPath).path());
    EKC::EKLayer* layer = m_pEngine->scene->GetLayers()->AddLayer(Local8Bit(tempPath), "", 0);
    if (!layer)
        return;
    // A file left behind by an earlier run would otherwise be saved along with the matches.
    layer->RemoveAllFeature();
    layer->AddFeatures(m_exactMatches);
    layer->AddFeatures(m_partialMatches);
    // Every exit after this point has to run this. Otherwise the temporary layer would stay in the
    // scene, and the next search would find its copies too, since DoSearch skips only the position
    // layer.
    auto dropTempLayer = [this, layer] {
        layer->RemoveAllFeature();
        m_pLayerTool->RemoveLayer(layer);
    };

    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("另存数据"), GetLastOpenFilePath(), SaveFileFilter());
    if (path.isEmpty()) {
        dropTempLayer();
        return;
    }
    // Remembered before the save is tried, so the next dialog gets this path even if saving fails.
    SetLastOpenFilePath(path);
    const EKC::EKString target = Local8Bit(path);
    // The extension includes its dot and is compared without regard to case, so "roads.SHP" counts
    // too. The notice only informs; saving goes on after it.
    if (EKC::EKFile::GetExt(target).CompareNoCase(".shp") == 0) {
        EKC::EKFeatureArray features;
        layer->GetAllFeature(features, false);
        if (KVRLayerTool::HasMixedGeometryType(features))
            KVRPrompt::Information(this, QStringLiteral("提示"),
                                   QStringLiteral("您所导出的元素包含多种类型，shpfile是单类型图层，将为您分开保存！"));
    }
    // The result is kept so that the temporary layer is gone and the scene redrawn before either
    // message box blocks.
    const bool bSaved = layer->SaveAs(target);
    dropTempLayer();
    m_pEngine->scene->Refresh();
    if (!bSaved) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("保存失败！"));
        return;
    }
    // Reached only after a successful save, unlike the search record, which is sent for every
    // attempt.
    emit SignalRecordUserOperation(QStringLiteral("0207"), QString(), QString());
    KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("保存成功"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
}

} // namespace KVR
