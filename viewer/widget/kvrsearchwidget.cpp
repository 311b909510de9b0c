/*
 * Runs a keyword search with one of two providers and shows the hits page by page. A search goes
 * from SlotDoSearch through RequestPage to KVRSearchModel, and the answer comes back by signal to
 * HandleSearchResult, which empties the old page and appends new rows. Rows put their features
 * into the engine's memory layer, so ClearResults takes these out before it drops the rows. The
 * paging slots follow the same path with another start offset, and the text of m_pCurrentButton is
 * where the current page number is kept. SetEngine has to come before a search, since rows without
 * an engine put nothing on the globe.
 */
#include "widget/kvrsearchwidget.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrsearchmodel.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrlistiwidgettool.h"
#include "widget/autocompletelineedit.h"
#include "widget/kvrsearchinput.h"
#include "widget/kvrradiobutton.h"
#include "widget/kvrsearchresultitemwidget.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelist.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "ekmemorylayer.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

// ClearResults finds the centre markers in the memory layer by this name, since no row points to
// them.
const char* const kCenterFeatureName = "CenterPointFeature";
const char* const kNoResult = "\t在当前视野内未搜索到结果";

// The hover image also serves as the pressed one; strImage and strHover are resource paths set
// into the style sheet.
QPushButton* PagingButton(const QString& strImage, const QString& strHover, const QString& strTip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setToolTip(strTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(20, 20);
    const QString base = QStringLiteral("border:0px;background-position:center;background-repeat:no-repeat;");
    button->setStyleSheet(QStringLiteral("QPushButton{%1background-image:url(%2);}"
                                         "QPushButton:hover,QPushButton:pressed{background-image:url(%3);}")
                              .arg(base, strImage, strHover));
    return button;
}

} // namespace

KVRSearchWidget::KVRSearchWidget(QWidget* parent)
    : QWidget(parent)
{
    // The widgets must exist before the lines below check a button, hide the results and make the
    // connections.
    InitUI();
    m_pModel = new KVRSearchModel(this);
    m_pAMapButton->setChecked(true);
    // buttonClicked is emitted for user clicks and not for setChecked, so the provider number is
    // set here by hand to match the checked button.
    m_nProvider = 3;
    SetResultsVisible(false);

    connect(m_pSearchButton, &QPushButton::clicked, this, &KVRSearchWidget::SlotDoSearch);
    // The text sent with the signal is dropped because RequestPage reads the keyword from the
    // input itself.
    connect(m_pInput, &AutoCompleteLineEdit::SearchSignal, this, [this](QString) { SlotDoSearch(); });
    connect(m_pInput, &AutoCompleteLineEdit::SuggestSignal, this, &KVRSearchWidget::SlotGetSuggests);
    connect(m_pResultList, &QListWidget::currentItemChanged, this, &KVRSearchWidget::SlotCurrentItemChanged);
    connect(m_pClearButton, &QPushButton::clicked, this, &KVRSearchWidget::SlotClearSearchResultAndLayer);
    connect(m_pFirstButton, &QPushButton::clicked, this, &KVRSearchWidget::SlotJumpToFirstPage);
    connect(m_pPreButton, &QPushButton::clicked, this, &KVRSearchWidget::SlotJumpToPrePage);
    connect(m_pNextButton, &QPushButton::clicked, this, &KVRSearchWidget::SlotJumpToNextPage);
    connect(m_pFinalButton, &QPushButton::clicked, this, &KVRSearchWidget::SlotJumpToFinalPage);
    connect(m_pSaveButton, &QPushButton::clicked, this, &KVRSearchWidget::SlotSaveSearchResult);
    connect(m_pModel, &KVRSearchModel::SignalSearchResult, this, &KVRSearchWidget::HandleSearchResult);
    connect(m_pProviderGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &KVRSearchWidget::HandleProviderClicked);
}

// The model needs the engine as well, so both are set together.
void KVRSearchWidget::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    m_pModel->SetEngine(pEngine);
}

void KVRSearchWidget::InitUI()
{
    const KVRSearchInputRow search = NewSearchInputRow(QStringLiteral("TDTSearch_InputWidget"),
                                                       QStringLiteral(":/Images/kvr_icon/sidecolumn/zbssl.png"), this);
    m_pInput = search.input;
    m_pClearButton = search.clearButton;
    m_pSearchButton = search.searchButton;
    m_pSaveButton = search.saveButton;

    const QString radioStyle = QStringLiteral(
        "QRadioButton::indicator::checked {image: url(:/Images/kvr_icon/style/xz.png);}QRadioButton::indicator::"
        "unchecked {image: url(:/Images/kvr_icon/style/wxz.png);}");
    m_pAMapButton = new KVRRadioButton(QStringLiteral("高德"), this);
    m_pTDTButton = new KVRRadioButton(QStringLiteral("天地图"), this);
    m_pProviderGroup = new QButtonGroup(this);
    m_pProviderGroup->setExclusive(true);
    auto* providerRow = new QHBoxLayout;
    for (KVRRadioButton* radio : {m_pAMapButton, m_pTDTButton}) {
        radio->setStyleSheet(radioStyle);
        m_pProviderGroup->addButton(radio);
        // Spacing goes in only between two radio buttons, not before the first.
        if (providerRow->count() > 0)
            providerRow->addSpacing(10);
        providerRow->addWidget(radio);
    }
    providerRow->addStretch();

    m_pStatusLabel = NewSearchStatusLabel(this);
    m_pResultList = new QListWidget(this);
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(m_pStatusLabel);
    resultRow->addWidget(m_pResultList);

    m_pFirstButton = PagingButton(QStringLiteral(":/Images/kvr_icon/paging/syl.png"),
                                  QStringLiteral(":/Images/kvr_icon/paging/sy.png"), QStringLiteral("首页"), this);
    m_pPreButton = PagingButton(QStringLiteral(":/Images/kvr_icon/paging/syy.png"),
                                QStringLiteral(":/Images/kvr_icon/paging/syyl.png"), QStringLiteral("前一页"), this);
    // Stays disabled because it is an indicator, not a control. Its "p/n" text is read back by
    // CurrentPage.
    m_pCurrentButton = new QPushButton(this);
    m_pCurrentButton->setEnabled(false);
    m_pCurrentButton->setStyleSheet(QStringLiteral("QPushButton{border:0px;}"));
    m_pCurrentButton->setToolTip(QStringLiteral("当前页"));
    m_pNextButton = PagingButton(QStringLiteral(":/Images/kvr_icon/paging/xyy.png"),
                                 QStringLiteral(":/Images/kvr_icon/paging/xyyl.png"), QStringLiteral("下一页"), this);
    m_pFinalButton = PagingButton(QStringLiteral(":/Images/kvr_icon/paging/wy.png"),
                                  QStringLiteral(":/Images/kvr_icon/paging/wyl.png"), QStringLiteral("尾页"), this);
    auto* pagingRow = new QHBoxLayout;
    pagingRow->addStretch();
    for (QPushButton* button : {m_pFirstButton, m_pPreButton, m_pCurrentButton, m_pNextButton, m_pFinalButton})
        pagingRow->addWidget(button, 0, Qt::AlignCenter);
    pagingRow->addStretch();

    auto* column = new QVBoxLayout(this);
    column->addLayout(search.row);
    column->addLayout(providerRow);
    column->addLayout(resultRow);
    column->addLayout(pagingRow);
}

// The captions are compared with those given in InitUI, so a caption changed in one place must be
// changed in the other. The provider number 3 stands for AMap and 1 for Tianditu; a click starts
// no search by itself.
void KVRSearchWidget::HandleProviderClicked(QAbstractButton* button)
{
    if (button->text() == QStringLiteral("高德") && button->isChecked())
        m_nProvider = 3;
    else if (button->text() == QStringLiteral("天地图") && button->isChecked())
        m_nProvider = 1;
}

void KVRSearchWidget::SlotDoSearch()
{
    // The search area is taken once per search and reused by the paging requests, so moving the
    // camera between pages does not change what the pages are cut from.
    m_strSearchRect = m_pModel->GetSearchRectText(m_nProvider);
    // -1 marks the counts as unknown, which makes HandleSearchResult take them from the first
    // answer and start again at page 1.
    m_nTotalCount = -1;
    m_nPageCount = -1;
    // A list that is already showing keeps its old rows until the answer arrives, so the waiting
    // text is shown only when there is no list on display.
    if (m_pResultList->isHidden())
        ShowStatus(QStringLiteral("正在搜索"));
    RequestPage(QStringLiteral("10"), QStringLiteral("0"), false);
    emit SignalRecordUserOperation(QStringLiteral("0198"), QString(), QString());
}

// Sends one request for the page that begins at the zero-based offset strStart. The search button
// stays disabled until HandleSearchResult runs, which keeps a second click from starting another
// search meanwhile. bPaging is kept for the answer, where an empty page is treated differently
// from an empty search.
void KVRSearchWidget::RequestPage(const QString& strCount, const QString& strStart, bool bPaging)
{
    m_pSearchButton->setEnabled(false);
    m_bPaging = bPaging;
    const QString keyword = m_pInput->text();
    // Without a keyword no request goes out and no answer will come, so the button has to be
    // enabled again here.
    if (keyword.isEmpty()) {
        SlotClearSearchResultAndLayer();
        m_pSearchButton->setEnabled(true);
        return;
    }
    KVRSearchPostInfo postInfo;
    postInfo.strCount = strCount;
    postInfo.strMapBound = m_strSearchRect;
    postInfo.strKeyWord = keyword;
    if (m_nProvider == 1) {
        // Tianditu gets the offset as it is, together with a level read from the camera at the
        // time of each request.
        postInfo.strStart = strStart;
        postInfo.strLevel = QString::number(m_pModel->GetLevelFromCamera());
        m_pModel->SearchByTDT(postInfo);
    } else if (m_nProvider == 3) {
        // AMap gets a page number counted from 1 instead of an offset: offset 0 gives page 1,
        // offset 20 gives 20 / 10 + 1 = 3.
        postInfo.strStart = QString::number(strStart.toInt() / 10 + 1);
        m_pModel->SearchByAMap(postInfo);
    }
}

// Receives the model's answer for new searches and for paging alike. The result is changed in
// place when its coordinates are converted.
void KVRSearchWidget::HandleSearchResult(bool bResult, SearchResult& result)
{
    m_pSearchButton->setEnabled(true);
    if (!bResult) {
        // Clearing blanks the status and hides the clear button, so the message and the button
        // must come after it.
        SlotClearSearchResultAndLayer();
        ShowStatus(QStringLiteral("\t未连接上服务器，请检查你的网络"));
        m_pClearButton->show();
        return;
    }
    // Only a new search without hits ends here; a paging answer with a zero count goes on and is
    // judged by its type.
    if (result.nCount < 1 && !m_bPaging) {
        ShowMessage(QString::fromUtf8(kNoResult));
        return;
    }
    // Holds only for the first answer after SlotDoSearch, so later pages keep the total and the
    // indicator set by JumpToPage.
    if (m_nTotalCount == -1) {
        m_nTotalCount = result.nCount;
        // Rounds up to whole pages: 23 hits give int(2.3) = 2, and 2 * 10 < 23 makes it 3, while
        // 20 hits stay at 2.
        m_nPageCount = int(m_nTotalCount / 10.0);
        if (m_nPageCount * 10 < m_nTotalCount)
            ++m_nPageCount;
        m_pCurrentButton->setText(QStringLiteral("1/%1").arg(m_nPageCount));
        UpdatePagingButtons();
    }
    ShowStatus(QString());
    // Old rows and features go before new ones are appended, so the list and the layer hold one
    // page at a time.
    ClearResults();
    // AMap positions use a shifted Chinese datum, so they are converted before any marker or
    // outline is built from them.
    if (m_nProvider == 3)
        KVRSearchModel::ConvertResultToWGS84(result);
    // Type 1 carries single places and type 3 carries regions. AMap delivers a list of groups,
    // Tianditu a single one, which is wrapped in a list so that both take the same path.
    if (result.nType == 1)
        ShowPoiResults(result.listPoi);
    else if (result.nType == 3)
        ShowGroupResults(m_nProvider == 3 ? result.listGroup : QList<KVRSearchResultGroup>{result.stuGroup});
    else
        ShowMessage(QString::fromUtf8(kNoResult));
}

KVRSearchResultItemWidget* KVRSearchWidget::AppendRow(const QString& strText)
{
    auto* item = new QListWidgetItem;
    auto* row = new KVRSearchResultItemWidget(m_pResultList);
    // The engine has to be set before the caller fills the row, because filling is what adds the
    // feature to the memory layer.
    row->SetEngine(m_pEngine);
    row->SetText(strText);
    item->setSizeHint(KVRListIWidgetTool::CalcItemSize(width(), strText.length()));
    // The item must be in the list before a widget can be set on it; from then on the list owns
    // both.
    m_pResultList->addItem(item);
    m_pResultList->setItemWidget(item, row);
    // The row's signals are passed straight on as this widget's own, so the panel need not know
    // the rows.
    connect(row, &KVRSearchResultItemWidget::SignalAddFeatureToMyPlace, this, &KVRSearchWidget::SignalAddFeatureToMyPlace);
    connect(row, &KVRSearchResultItemWidget::SignalRecordUserOperation, this, &KVRSearchWidget::SignalRecordUserOperation);
    return row;
}

void KVRSearchWidget::ShowPoiResults(const QList<KVRSearchResultPoi>& pois)
{
    for (int i = 0; i < pois.size(); ++i) {
        KVRSearchResultPoi poi = pois[i];
        // Numbers restart at 1 on each page, so the icons match the order of the rows on display.
        // The copy is needed because the list is const.
        poi.nIndex = i + 1;
        QString text = poi.strName + QStringLiteral("\n    坐标:") + poi.strLocation;
        if (!poi.strTel.isEmpty())
            text += QStringLiteral("\n    电话:") + poi.strTel;
        if (!poi.strAddress.isEmpty())
            text += QStringLiteral("\n    地址:") + poi.strAddress;
        // A place whose location does not parse still gets its row, but no marker.
        AppendRow(text)->SetSearchResult(poi);
    }
    if (!pois.isEmpty())
        m_pModel->FlyToPois(pois);
    ShowStatus(QString());
    SetResultsVisible(true);
}

// Gives each group a centre marker where it has one, then its rows, then moves the camera. Groups
// whose centre is not two numbers are skipped whole.
void KVRSearchWidget::ShowGroupResults(const QList<KVRSearchResultGroup>& groups)
{
    for (const KVRSearchResultGroup& group : groups) {
        double lon = 0.0;
        double lat = 0.0;
        if (!KVRSearchModel::SplitLocation(group.strCenter, QLatin1Char(','), lon, lat))
            continue;
        int height = 0;
        KVRSearchModel::GetHeightOfLevel(group.nLevel, height);
        const EKC::EKPoint3d centre(lon, lat, height);
        // Zero counts as a missing coordinate, so a centre with either value at 0 gets no marker
        // and no flight.
        const bool hasCentre = lon != 0.0 && lat != 0.0;
        if (hasCentre)
            m_pModel->AddCenterPointFeature(centre, group.strName);
        // Centres come as "lon,lat" while SetSearchResult splits at a space, so "116.4,39.9" is
        // passed on as "116.4 39.9".
        if (group.listRegion.isEmpty())
            AddPointRows({QString(group.strCenter).replace(QLatin1Char(','), QLatin1Char(' '))}, group.strName);
        else
            AddOutlineRows(group.listRegion, group.strName);

        // For AMap the flight covers the rows added so far, so the one after the last group takes
        // in the earlier groups too. For Tianditu the order of choice is the group's bounds, then
        // its centre, then the rows.
        if (m_nProvider == 3)
            FlyToResults();
        else if (!group.strBound.isEmpty())
            m_pModel->FlyToBoundText(group.strBound);
        else if (hasCentre && m_pEngine)
            m_pEngine->FlyToPoint(centre, 10000);
        else
            FlyToResults();
    }
    ShowStatus(QString());
    SetResultsVisible(true);
}

void KVRSearchWidget::AddPointRows(const QStringList& locations, const QString& strName)
{
    for (int i = 0; i < locations.size(); ++i) {
        KVRSearchResultPoi poi;
        poi.strName = strName;
        poi.strLocation = locations[i];
        // Numbering starts at 1 because it selects the marker image.
        poi.nIndex = i + 1;
        AppendRow(strName)->SetSearchResult(poi);
    }
}

void KVRSearchWidget::AddOutlineRows(const QStringList& outlines, const QString& strName)
{
    for (const QString& outline : outlines)
        AppendRow(strName)->SetCityOutline(outline, strName);
}

void KVRSearchWidget::FlyToResults()
{
    EKC::EKFeatureList features;
    // Rows whose location or outline did not parse have no geometry and would add nothing to the
    // view.
    for (KVRSearchResultItemWidget* row : Rows())
        if (row->GetFeature() && row->GetFeature()->GetGeometry())
            features.AddTail(row->GetFeature(), false);
    m_pModel->FlyToFeatures(features);
}

QList<KVRSearchResultItemWidget*> KVRSearchWidget::Rows() const
{
    QList<KVRSearchResultItemWidget*> rows;
    // Rows are read from the list each time, so there is no second container to keep in step with
    // it.
    for (int i = 0; i < m_pResultList->count(); ++i)
        if (auto* row = qobject_cast<KVRSearchResultItemWidget*>(m_pResultList->itemWidget(m_pResultList->item(i))))
            rows << row;
    return rows;
}

// Either pointer may be null, previous on the first selection and current when the selection is
// lost. Outline rows ignore both icon calls.
void KVRSearchWidget::SlotCurrentItemChanged(QListWidgetItem* current, QListWidgetItem* previous)
{
    if (auto* row = previous ? qobject_cast<KVRSearchResultItemWidget*>(m_pResultList->itemWidget(previous)) : nullptr)
        row->SetNormalIcon();
    if (auto* row = current ? qobject_cast<KVRSearchResultItemWidget*>(m_pResultList->itemWidget(current)) : nullptr)
        row->SetCurrentIcon();
}

// Empties the layer and the list but leaves the input, the status and the paging text, so it can
// run between two pages.
void KVRSearchWidget::ClearResults()
{
    EKC::EKMemoryLayer* layer =
        m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    for (KVRSearchResultItemWidget* row : Rows()) {
        // The row forgets its feature only once the layer has removed it. A feature that never
        // entered the layer stays with the row, whose destructor frees it.
        if (row->GetFeature() && layer && layer->RemoveFeature(row->GetFeature()))
            row->ClearFeature();
    }
    if (layer) {
        EKC::EKFeatureList centres;
        layer->GetFeatureByName(centres, EKC::EKString(kCenterFeatureName), true);
        // The loop walks the separate list of found features, so removing from the layer does not
        // disturb it.
        for (EKC::EKFeatureList::POSITION pos = centres.GetHeadPosition(); !centres.IsEOF(pos);)
            layer->RemoveFeature(centres.GetNext(pos));
    }
    // The current-item signal must not reach rows that are going away.
    m_pResultList->blockSignals(true);
    m_pResultList->clear();
    m_pResultList->blockSignals(false);
    // The window is redrawn so that the removed features disappear from view.
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->Refresh();
}

// The full reset, including the typed keyword. Callers that want a message or the clear button on
// display must set them afterwards.
void KVRSearchWidget::SlotClearSearchResultAndLayer()
{
    m_pClearButton->hide();
    m_pInput->clear();
    m_pCurrentButton->setText(QString());
    m_pStatusLabel->clear();
    m_pStatusLabel->show();
    ClearResults();
    SetResultsVisible(false);
}

void KVRSearchWidget::SetResultsVisible(bool bVisible)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{m_pResultList, m_pFirstButton, m_pPreButton, m_pCurrentButton,
                                                           m_pNextButton, m_pFinalButton, m_pSaveButton})
        widget->setVisible(bVisible);
}

void KVRSearchWidget::ShowMessage(const QString& strText)
{
    SlotClearSearchResultAndLayer();
    ShowStatus(strText);
    m_pClearButton->show();
}

void KVRSearchWidget::ShowStatus(const QString& strText)
{
    // An empty text hides the label, so ShowStatus(QString()) is how the result methods make room
    // for the list.
    m_pStatusLabel->setText(strText);
    m_pStatusLabel->setVisible(!strText.isEmpty());
}

// Follows the typed text: any text brings up the clear button, and emptying the input also drops
// the results.
void KVRSearchWidget::SlotGetSuggests(QStringListModel*, QString strKeyWords)
{
    if (!strKeyWords.isEmpty())
        m_pClearButton->show();
    else
        SlotClearSearchResultAndLayer();
}

int KVRSearchWidget::CurrentPage() const
{
    // "3/7" gives 3; the empty text left by a reset gives 0.
    return m_pCurrentButton->text().section(QLatin1Char('/'), 0, 0).toInt();
}

void KVRSearchWidget::UpdatePagingButtons()
{
    // On "1/1" all four buttons are off, on "1/3" only the two that lead back.
    const int page = CurrentPage();
    m_pFirstButton->setEnabled(page != 1);
    m_pPreButton->setEnabled(page != 1);
    m_pNextButton->setEnabled(page != m_nPageCount);
    m_pFinalButton->setEnabled(page != m_nPageCount);
}

void KVRSearchWidget::JumpToPage(int nPage, int nStart)
{
    // The text is set first because UpdatePagingButtons reads the page from it. The page is not
    // checked against the range here; the buttons disabled at both ends keep it within 1 to
    // m_nPageCount.
    m_pCurrentButton->setText(QStringLiteral("%1/%2").arg(nPage).arg(m_nPageCount));
    UpdatePagingButtons();
    RequestPage(QStringLiteral("10"), QString::number(nStart), true);
    emit SignalRecordUserOperation(QStringLiteral("0201"), QString(), QString());
}

void KVRSearchWidget::SlotJumpToFirstPage()
{
    JumpToPage(1, 0);
}

void KVRSearchWidget::SlotJumpToPrePage()
{
    const int page = CurrentPage();
    // From page 3 this asks for page 2 at offset 3 * 10 - 20 = 10.
    JumpToPage(page - 1, page * 10 - 20);
}

void KVRSearchWidget::SlotJumpToNextPage()
{
    const int page = CurrentPage();
    // Page p starts at (p - 1) * 10, so the page after 3 starts at offset 30.
    JumpToPage(page + 1, page * 10);
}

void KVRSearchWidget::SlotJumpToFinalPage()
{
    // With 3 pages the last one starts at offset 20.
    JumpToPage(m_nPageCount, m_nPageCount * 10 - 10);
}

// Writes the rows on display, not the whole search, by way of a temporary KML layer.
void KVRSearchWidget::SlotSaveSearchResult()
{
    if (m_pResultList->count() == 0)
        return;
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("另存数据"), GetLastOpenFilePath(),
                                                    QStringLiteral("KML数据(*.kml)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    KVRLayerTool layerTool(m_pEngine, this);
    EKC::EKLayer* layer = layerTool.CreateTempKmlLayer();
    if (!layer)
        return;
    EKC::EKFeatureArray copies;
    for (KVRSearchResultItemWidget* row : Rows())
        if (row->GetFeature())
            copies.Add(row->GetFeature()->Clone());
    layer->AddFeatures(copies);
    layerTool.SaveDataAs(layer, path);
    // The layer served only for writing, so it is removed once SaveDataAs has returned.
    layerTool.RemoveLayer(layer);
    emit SignalRecordUserOperation(QStringLiteral("0199"), QString(), QString());
}

} // namespace KVR
