/*
 * Shows a layer's features as an editable table, a row per feature and a column per field, and
 * carries edits back into the layer. FillTable rebuilds the table and records in m_itemFeatures
 * which feature a cell belongs to, so that slots can get from an item to its feature. Value edits
 * arrive through itemChanged and are stored by WriteBack, while deletions and bulk visibility go
 * out as signals. Adding or deleting a field ends in a new FillTable, so no item may be kept
 * across it. Edits mark the layer as modified, and the destructor saves it.
 */
#include "dialog/kvrshppropertydialog.h"

#include "dialog/kvrdelfielddialog.h"
#include "dialog/kvrprompt.h"
#include "dialog/kvrsettextdialog.h"
#include "engine/kvrengine.h"
#include "tool/kvrballoonpictures.h"
#include "tool/kvrfiletool.h"
#include "widget/kvrenteredlineedit.h"

#include "ekfeature.h"
#include "ekfeaturedataset.h"
#include "ekfieldattr.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ektime.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace KVR {

namespace {

// The column with this header takes photos: double-clicking a cell there opens a file picker.
const char* const kImageField = "KVRA-IMAGE";
// Used both to show times and to parse typed ones. The two must agree, or a date would be refused
// in the very form in which the table shows it.
const char* const kDateFormat = "yyyy-MM-dd";

QString FromLocal(const EKC::EKString& text)
{
    return QString::fromLocal8Bit(text.Cstr());
}

// Counterpart of FromLocal. Characters that the local code page lacks do not survive the trip to
// the engine and back.
EKC::EKString ToLocal(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

// A fixed-point number without its trailing zeros (and without a point left bare).
QString Stripped(const QString& number)
{
    // The optional point lets "2.000000" become "2" and not "2.", while "1.500000" becomes "1.5".
    // Numbers without a point are returned before this, since the pattern would turn "100" into
    // "1".
    static const QRegularExpression trailingZeros(QStringLiteral("(\\.){0,1}0+$"));
    if (!number.contains(QLatin1Char('.')))
        return number;
    QString text = number;
    text.remove(trailingZeros);
    return text;
}

// How a cell shows the feature's value of the field.
QString CellText(const EKFeature* feature, const EKC::EKFieldAttr::EKFieldDef& def)
{
    const EKC::EKString& name = def.m_strName;
    switch (def.m_nType) {
    case EKC::EKFieldAttr::FT_INT32:
        return QString::number(feature->GetINT32(name));
    case EKC::EKFieldAttr::FT_FLOAT:
        return Stripped(QString::number(feature->GetFloat(name), 'f', 6));
    case EKC::EKFieldAttr::FT_DOUBLE:
        return Stripped(QString::number(feature->GetDouble(name), 'f', 9));
    case EKC::EKFieldAttr::FT_TIME:
        return FromLocal(feature->GetTime(name).Format(kDateFormat));
    default:
        return FromLocal(feature->GetString(name));
    }
}

// The engine field of a new column: integers, doubles of 9 decimals, or text (also for photos).
EKC::EKFieldAttr NewFieldAttr(const QString& name, FieldType type)
{
    switch (type) {
    case FIELD_INTEGER:
        return EKC::EKFieldAttr(ToLocal(name), EKC::EKFieldAttr::FT_INT32);
    case FIELD_DECIMAL:
        return EKC::EKFieldAttr(ToLocal(name), EKC::EKFieldAttr::FT_DOUBLE, 0, 9);
    default:
        return EKC::EKFieldAttr(ToLocal(name), EKC::EKFieldAttr::FT_STRING);
    }
}

QTableWidgetItem* CentredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// A file name that keeps the ";"-separated photo list and the balloon description well-formed.
QString SafeFileName(const QString& name)
{
    // The semicolon separates the entries of the photo list, so one inside a name would split it
    // in two. The characters are replaced one for one, for example "a;b" by "a_b".
    QString safe = name;
    for (QChar& c : safe)
        if (c.category() == QChar::Other_Control || QStringLiteral(";]<>&\"%").contains(c))
            c = QLatin1Char('_');
    return safe;
}

bool SameBytes(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    // Comparing sizes first settles most differing files without reading them. A file that cannot
    // be opened counts as different.
    if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    // Reads in blocks of 64 KiB, so that large photos are not loaded whole. The sizes are equal
    // here, so both files end in the same block.
    while (!a.atEnd())
        if (a.read(1 << 16) != b.read(1 << 16))
            return false;
    return true;
}

// Copies the photo into the folder under its safe name; an identical file of that name is
// reused, a different one keeps its place and the copy takes the first free "name_N". Returns
// the name used, empty when the copy failed.
QString PlacePhoto(const QString& source, const QString& folder)
{
    const QFileInfo info(source);
    // Only the last suffix is split off: "a.b.jpg" gives the base "a.b" and the suffix ".jpg", so
    // a number goes in as "a.b_1.jpg".
    const QString base = SafeFileName(info.completeBaseName());
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + SafeFileName(info.suffix());
    // Ends at the first name that is free or already holds the same bytes. If "p.jpg" is taken by
    // another picture and "p_1.jpg" by this one, "p_1.jpg" is returned and nothing is copied.
    for (int n = 0;; ++n) {
        const QString name = n == 0 ? base + suffix : QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
        const QString target = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(target)) {
            if (SameBytes(source, target))
                return name;
            continue;
        }
        return KVRFileTool::CopyFile(source, target, false) ? name : QString();
    }
}

} // namespace

KVRShpPropertyDialog::KVRShpPropertyDialog(QWidget* parent)
    : QDialog(parent, Qt::Window)
{
    // Closing the window deletes it, and with that the destructor saves the layer. The dialog must
    // therefore be created with new, and callers must not use it after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    m_pTable = new QTableWidget(this);
    m_pTable->verticalHeader()->hide();
    m_pTable->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background-color: rgb(0, 120, 215) }"));
    m_pTable->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pRecordLabel = new QLabel(this);

    auto* delButton = new QPushButton(QStringLiteral("删除数据"), this);
    auto* addFieldButton = new QPushButton(QStringLiteral("增加字段"), this);
    auto* delFieldButton = new QPushButton(QStringLiteral("删除字段"), this);
    auto* labelButton = new QPushButton(QStringLiteral("选择标注名"), this);
    auto* buttonRow = new QHBoxLayout;
    for (QPushButton* button : {delButton, addFieldButton, delFieldButton, labelButton})
        buttonRow->addWidget(button);
    buttonRow->addStretch();
    auto* group = new QGroupBox(QStringLiteral("属性"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(buttonRow);
    groupLayout->addWidget(m_pTable);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_pRecordLabel);

    m_pMenu = new QMenu(this);
    m_pDelAction = new QAction(QStringLiteral("删除"), this);
    m_pEditAction = new QAction(QStringLiteral("编辑"), this);
    m_pSelectAction = new QAction(QStringLiteral("选中"), this);

    m_pAllButton = new QPushButton(QStringLiteral("全选"), this);
    m_pInvertButton = new QPushButton(QStringLiteral("反选"), this);
    m_pAllButton->setFixedSize(40, 40);
    m_pInvertButton->setFixedSize(40, 40);
    m_pSearchEdit = new KVREnteredLineEdit(this);
    m_pSearchEdit->setPlaceholderText(QStringLiteral("输入关键字"));
    m_pSearchEdit->setObjectName(QStringLiteral("InputWidget"));
    m_pSearchEdit->setTextMargins(16, 0, 0, 0);
    m_pSearchButton = new QPushButton(this);
    m_pSearchButton->setToolTip(QStringLiteral("搜索"));
    m_pSearchButton->setCursor(Qt::PointingHandCursor);
    m_pSelectResultButton = new QPushButton(this);
    m_pSelectResultButton->setToolTip(QStringLiteral("勾选搜索结果"));
    m_pPreviousResultButton = new QPushButton(this);
    m_pPreviousResultButton->setToolTip(QStringLiteral("前一个搜索结果"));
    m_pNextResultButton = new QPushButton(this);
    m_pNextResultButton->setToolTip(QStringLiteral("后一个搜索结果"));
    for (QPushButton* button : {m_pSelectResultButton, m_pPreviousResultButton, m_pNextResultButton})
        button->setFixedSize(14, 14);
    // These widgets are children of the dialog but in no layout; unless hidden they would appear
    // on top of its upper left corner.
    for (QWidget* unplaced : std::initializer_list<QWidget*>{m_pAllButton, m_pInvertButton, m_pSearchEdit,
             m_pSearchButton, m_pSelectResultButton, m_pPreviousResultButton, m_pNextResultButton})
        unplaced->hide();

    resize(600, 600);
    // Without a parent the window starts at the left edge. Vertically it is centred for its height
    // of 600: a screen 1080 high gives y = 240.
    const int parentWidth = parent ? parent->width() : 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int desktopHeight = screen ? screen->geometry().height() : 600;
    move(parentWidth / 2, (desktopHeight - 600) / 2);

    connect(m_pTable, &QTableWidget::itemClicked, this, &KVRShpPropertyDialog::SlotClickItem);
    connect(m_pTable, &QTableWidget::itemDoubleClicked, this, &KVRShpPropertyDialog::SlotDoubleClickItem);
    connect(m_pTable, &QWidget::customContextMenuRequested, this, &KVRShpPropertyDialog::SlotCustomContextMenuRequested);
    connect(delButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotDelAction);
    connect(addFieldButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotAddField);
    connect(delFieldButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotDelField);
    connect(labelButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotSetText);
    connect(m_pDelAction, &QAction::triggered, this, &KVRShpPropertyDialog::SlotDelAction);
    connect(m_pEditAction, &QAction::triggered, this, &KVRShpPropertyDialog::SlotEditAction);
    connect(m_pSelectAction, &QAction::triggered, this, &KVRShpPropertyDialog::SlotSelectAction);
    connect(m_pAllButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotAllSelected);
    connect(m_pInvertButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotInvertSelected);
    connect(m_pSearchEdit, &KVREnteredLineEdit::entered, this, &KVRShpPropertyDialog::SlotDoSearch);
    connect(m_pSearchButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotDoSearch);
    connect(m_pSelectResultButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotSelectSearchResult);
    connect(m_pPreviousResultButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotPreviousResult);
    connect(m_pNextResultButton, &QPushButton::released, this, &KVRShpPropertyDialog::SlotNextResult);
}

// The layer, and the highlighted feature if there is one, are still used here, so both must be
// alive when the dialog is destroyed. Value and field edits reach the file through this save,
// which depends on the modified flag.
KVRShpPropertyDialog::~KVRShpPropertyDialog()
{
    ClearHighlight();
    if (m_pLayer && m_pLayer->IsModified())
        m_pLayer->Save();
}

// The layer's alias names the field its labels come from, which SlotItemChanged needs to keep
// labels in step with edits. A null layer empties the table but leaves the window title as it was.
void KVRShpPropertyDialog::SetLayer(EKLayer* pLayer)
{
    m_pLayer = pLayer;
    if (pLayer) {
        m_strLabelField = FromLocal(pLayer->GetAlias());
        setWindowTitle(QStringLiteral("%1.shp-属性表").arg(FromLocal(pLayer->GetCaption())));
    }
    FillTable();
}

// Gives an empty array without a layer, so callers that find features may rely on m_pLayer being
// set.
EKFeatureArray KVRShpPropertyDialog::AllFeatures() const
{
    EKFeatureArray features;
    if (m_pLayer)
        m_pLayer->GetAllFeature(features, false);
    return features;
}

void KVRShpPropertyDialog::ConnectItemChanged()
{
    // Called after each fill and each bulk change. Qt::UniqueConnection keeps repeated calls from
    // stacking up connections that would run the slot several times per edit.
    connect(m_pTable, &QTableWidget::itemChanged, this, &KVRShpPropertyDialog::SlotItemChanged, Qt::UniqueConnection);
}

void KVRShpPropertyDialog::DisconnectItemChanged()
{
    disconnect(m_pTable, &QTableWidget::itemChanged, this, &KVRShpPropertyDialog::SlotItemChanged);
}

void KVRShpPropertyDialog::FillTable()
{
    // Filling is not editing: the slot stays disconnected while cells, headers and m_itemFeatures
    // are out of step with each other. Each way out of this method has to connect it again.
    DisconnectItemChanged();
    const EKFeatureArray features = AllFeatures();
    m_pTable->setRowCount(0);
    m_pTable->setColumnCount(0);
    // Setting the row count to 0 deleted the old items, so their addresses must not remain as
    // keys: a new item could be given the same address.
    m_itemFeatures.clear();
    m_fieldNames.clear();
    m_pRecordLabel->clear();
    const int count = int(features.GetSize());
    // The columns are taken from the first feature, so without one there is nothing to build and
    // the table stays empty.
    if (count == 0 || !features[0]) {
        ConnectItemChanged();
        return;
    }

    const EKC::EKArray<EKC::EKFieldAttr::EKFieldDef>& defs = features[0]->GetFieldDefines();
    // One column more than there are fields, because column 0 holds the ID. Field k of a feature
    // is therefore shown in column k + 1.
    const int columns = int(defs.GetSize()) + 1;
    QStringList headers{QStringLiteral("    ID")};
    for (int k = 0; k < int(defs.GetSize()); ++k)
        m_fieldNames << FromLocal(defs[k].m_strName);
    headers << m_fieldNames;
    m_pTable->setColumnCount(columns);
    m_pTable->setHorizontalHeaderLabels(headers);
    m_pTable->setRowCount(count);
    m_itemFeatures.reserve(count * columns);

    for (int row = 0; row < count; ++row) {
        // Rows run against the layer's order: of three features, row 0 with ID 1 shows features[2]
        // and row 2 with ID 3 shows features[0]. Go through m_itemFeatures to find a feature, not
        // through the row number.
        EKFeature* feature = features[count - 1 - row];
        QTableWidgetItem* id = CentredItem(QString::number(row + 1));
        // The ID is only a row number and no field of the feature, so it must not be typed over.
        // Column 0 carries the check mark for visibility instead.
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        m_pTable->setItem(row, 0, id);
        // Also done for a null feature, whose row consists of the ID cell alone.
        m_itemFeatures.insert(id, feature);
        if (!feature)
            continue;
        const EKC::EKArray<EKC::EKFieldAttr::EKFieldDef>& own = feature->GetFieldDefines();
        // Cells are placed by the position of the feature's own fields. Fields beyond the columns
        // of the first feature are not shown, and missing ones leave the row without an item
        // there.
        for (int k = 0; k < int(own.GetSize()) && k + 1 < columns; ++k) {
            QTableWidgetItem* cell = CentredItem(CellText(feature, own[k]));
            m_pTable->setItem(row, k + 1, cell);
            m_itemFeatures.insert(cell, feature);
        }
    }

    m_pTable->resizeColumnsToContents();
    m_pRecordLabel->setText(QStringLiteral("共有%1条记录").arg(count));
    ConnectItemChanged();
}

void KVRShpPropertyDialog::SelectRowByFeature(EKFeature* pFeature)
{
    // Rows of null entries are mapped to null, so a null argument could match one of them.
    if (!pFeature)
        return;
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        if (FeatureOf(m_pTable->item(row, 0)) == pFeature) {
            m_pTable->selectRow(row);
            return;
        }
    }
}

QString KVRShpPropertyDialog::HeaderText(int column) const
{
    const QTableWidgetItem* header = m_pTable->horizontalHeaderItem(column);
    return header ? header->text() : QString();
}

// Ignores case, so "Name" and "NAME" count as the same field. The ID header starts with four
// spaces, so a field called "ID" does not clash with it.
bool KVRShpPropertyDialog::HasColumn(const QString& name) const
{
    for (int column = 0; column < m_pTable->columnCount(); ++column)
        if (HeaderText(column).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void KVRShpPropertyDialog::Inform(const QString& text)
{
    KVRPrompt::Information(this, QStringLiteral("提示"), text);
}

bool KVRShpPropertyDialog::AskDelete(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), text, QMessageBox::NoButton, this);
    QPushButton* del = box.addButton(QStringLiteral("删除"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::NoRole);
    box.setDefaultButton(del);
    // Cancelling or dismissing the box gives something other than the delete button, which counts
    // as no.
    return KVRPrompt::Exec(box) == del;
}

void KVRShpPropertyDialog::RefreshScene()
{
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->Refresh();
}

// Uses the remembered feature, so the pointer has to be dropped before that feature is deleted, as
// SlotDelAction does. If nothing is remembered, the scene's selection is left alone.
void KVRShpPropertyDialog::ClearHighlight()
{
    if (!m_pHighlighted)
        return;
    m_pHighlighted->SetHighlight(false);
    m_pHighlighted = nullptr;
    if (m_pEngine && m_pEngine->scene && m_pEngine->scene->GetRenderArgs())
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
}

void KVRShpPropertyDialog::MarkChanged(EKFeature* feature)
{
    feature->SetNeedRebuildRenderer(true);
    feature->MarkModifyFlag(2);
    // The layer saves on close only when it knows of the change.
    if (m_pLayer)
        m_pLayer->SetModified(true);
}

void KVRShpPropertyDialog::ShowText(QTableWidgetItem* item, const QString& text)
{
    // setText would otherwise raise itemChanged and run SlotItemChanged again for a text that only
    // mirrors what is stored. The blocker ends with this method.
    const QSignalBlocker blocker(m_pTable);
    item->setText(text);
}

// Stores a cell's text in the feature by the type of its field. Returns false if the column
// matches no field or the text does not fit the type; the feature then keeps its value.
bool KVRShpPropertyDialog::WriteBack(QTableWidgetItem* item, EKFeature* feature)
{
    const QString name = HeaderText(item->column());
    if (name.isEmpty())
        return false;
    // Looked up by name in this very feature, because the index of a field may differ from one
    // feature to another.
    const int index = feature->GetFieldIndex(ToLocal(name));
    if (index < 0)
        return false;
    const EKC::EKFieldAttr::EKFieldDef& def = feature->GetFieldDefines()[index];
    const QString text = item->text();
    // Tells the user and puts the stored value back into the cell, so that table and feature agree
    // again. It returns false to be usable directly in a return statement.
    const auto refuse = [&](const QString& message) {
        Inform(message);
        ShowText(item, CellText(feature, def));
        return false;
    };

    bool ok = true;
    switch (def.m_nType) {
    case EKC::EKFieldAttr::FT_INT32: {
        // An emptied number cell means 0. Text such as "12a" or "3.7", or a number beyond the
        // range of int, clears ok and is refused.
        const int value = text.isEmpty() ? 0 : text.toInt(&ok, 10);
        if (!ok)
            return refuse(QStringLiteral("请输入有效的整数数据"));
        feature->SetINT32(index, value);
        break;
    }
    case EKC::EKFieldAttr::FT_FLOAT: {
        const float value = text.isEmpty() ? 0.0f : text.toFloat(&ok);
        // The conversion accepts words such as "inf" and "nan" as numbers; the finite check keeps
        // them out of the field.
        if (!ok || !std::isfinite(value))
            return refuse(QStringLiteral("请输入有效的小数数据"));
        feature->SetFloat(index, value);
        break;
    }
    case EKC::EKFieldAttr::FT_DOUBLE: {
        const double value = text.isEmpty() ? 0.0 : text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return refuse(QStringLiteral("请输入有效的小数数据"));
        feature->SetDouble(index, value);
        break;
    }
    case EKC::EKFieldAttr::FT_TIME: {
        const QDate date = QDate::fromString(text, QLatin1String(kDateFormat));
        // Unlike the number types, an empty text is refused here, as is a day that does not exist,
        // such as "2023-02-30". An accepted date is stored with the time 00:00:00.
        if (!date.isValid())
            return refuse(QStringLiteral("请按照%1的格式输入时间").arg(QLatin1String(kDateFormat)));
        feature->SetTime(index, EKC::EKTime(date.year(), date.month(), date.day(), 0, 0, 0));
        break;
    }
    default:
        feature->SetString(index, ToLocal(text));
        break;
    }
    MarkChanged(feature);
    m_pTable->resizeColumnToContents(item->column());
    return true;
}

// Column 0 is handled as a visibility switch, other columns as edited values. Bulk changes
// disconnect this slot first, while CheckRows relies on it to run for each row.
void KVRShpPropertyDialog::SlotItemChanged(QTableWidgetItem* item)
{
    EKFeature* feature = FeatureOf(item);
    if (!feature)
        return;
    if (item->column() == 0) {
        if (item->checkState() == Qt::Checked) {
            // A shown feature is of no use in a hidden layer, so the layer is switched on as well,
            // though only while the dialog itself is visible. Unchecking leaves the layer as it
            // is.
            if (m_pLayer && isVisible())
                m_pLayer->SetVisible(true);
            feature->SetVisible(true);
        } else {
            feature->SetVisible(false);
        }
        RefreshScene();
        m_pRecordLabel->setText(QStringLiteral("共有%1条记录").arg(m_pTable->rowCount()));
        return;
    }
    if (!WriteBack(item, feature))
        return;
    // Labels show the value of one field, so an accepted edit in that column has to reach the
    // label too. The comparison ignores case in the same way as HasColumn.
    if (!m_strLabelField.isEmpty() && HeaderText(item->column()).compare(m_strLabelField, Qt::CaseInsensitive) == 0)
        emit SignalSetItemText(feature, item->text());
}

void KVRShpPropertyDialog::SlotClickItem(QTableWidgetItem* item)
{
    EKFeature* feature = FeatureOf(item);
    if (!feature)
        return;
    if (m_pEngine)
        m_pEngine->SlotFlyToFeature(feature);
    emit SignalSetCurItem(feature);
    emit SignalSetLayerItem(m_pLayer);
    // The old highlight goes before the new one is set. In the other order a second click on the
    // same feature would switch off the highlight it had just set.
    ClearHighlight();
    feature->SetHighlight(true);
    m_pHighlighted = feature;
}

void KVRShpPropertyDialog::SlotCustomContextMenuRequested(const QPoint& point)
{
    // QWidget moves an action that is already in the menu rather than adding it twice, so the menu
    // can be filled anew each time; this also brings back an edit action removed earlier.
    m_pMenu->addAction(m_pDelAction);
    m_pMenu->addAction(m_pEditAction);
    const QList<QTableWidgetSelectionRange> ranges = m_pTable->selectedRanges();
    // Editing makes sense for one row only. Two ranges, or one range of several rows, make this
    // false; no selection at all leaves it true.
    bool single = ranges.size() <= 1;
    for (const QTableWidgetSelectionRange& range : ranges)
        single = single && range.rowCount() <= 1;
    // The ID cell is not editable, so the edit action is dropped there as well.
    if (!single || (ranges.size() == 1 && m_pTable->currentColumn() == 0))
        m_pMenu->removeAction(m_pEditAction);
    m_pMenu->popup(m_pTable->viewport()->mapToGlobal(point));
}

void KVRShpPropertyDialog::SlotEditAction()
{
    if (QTableWidgetItem* item = m_pTable->currentItem())
        m_pTable->editItem(item);
}

void KVRShpPropertyDialog::SlotDelAction()
{
    const QList<QTableWidgetSelectionRange> ranges = m_pTable->selectedRanges();
    if (ranges.isEmpty()) {
        Inform(QStringLiteral("当前没有选中任何数据，请用鼠标拖放选中要删除的数据!"));
        return;
    }
    int rows = 0;
    for (const QTableWidgetSelectionRange& range : ranges)
        rows += range.bottomRow() - range.topRow() + 1;
    if (!AskDelete(QStringLiteral("确定删除当前选中的%1行数据吗?").arg(rows)))
        return;

    EKFeatureArray doomed;
    // A row can lie in several ranges, for instance after a search with hits in two of its
    // columns. The set makes sure its feature enters the array once.
    std::set<EKFeature*> seen;
    for (const QTableWidgetSelectionRange& range : ranges) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            // The ID cell: a layer whose features have no fields has no other.
            EKFeature* feature = FeatureOf(m_pTable->item(row, 0));
            if (!feature || !seen.insert(feature).second)
                continue;
            // The receiver may free the feature, so the highlight pointer is dropped here.
            // ClearHighlight would otherwise touch a dead object on the next click or in the
            // destructor.
            if (feature == m_pHighlighted) {
                m_pHighlighted = nullptr;
                if (m_pEngine && m_pEngine->scene && m_pEngine->scene->GetRenderArgs())
                    m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
            }
            doomed.Add(feature);
        }
    }
    // The dialog does not delete anything itself. The refill below reads the layer again, so the
    // receiver has to finish its work within the emit for the rows to disappear.
    if (doomed.GetSize() > 0)
        emit SignalDelFeatureArray(doomed);
    FillTable();
}

void KVRShpPropertyDialog::SlotDoubleClickItem(QTableWidgetItem* item)
{
    if (!item || HeaderText(item->column()) != QLatin1String(kImageField))
        return;
    const QString dataFile = m_pLayer ? FromLocal(m_pLayer->GetName()) : QString();
    const QString dataFolder = QFileInfo(dataFile).absolutePath();
    // Photos are kept in a folder beside the data file, so that file needs an absolute path in an
    // existing directory. A relative path would be resolved against the working directory of the
    // process.
    if (dataFile.isEmpty() || QFileInfo(dataFile).isRelative() || !QFileInfo(dataFolder).isDir()) {
        Inform(QStringLiteral("当前图层没有数据文件，无法添加图片"));
        return;
    }
    const QStringList files = KVRPrompt::GetOpenFileNames(
        this, QStringLiteral("打开"), QString(), QStringLiteral("照片格式(*.jpg *.png)"));
    if (files.isEmpty())
        return;
    const QString photoFolder = KVRFileTool::GetEKStringFileDir(m_pLayer->GetName()) + QStringLiteral("/Image");
    QDir().mkpath(photoFolder);

    // Becomes a list such as "./Image/a.jpg;./Image/b.png;", relative to the data file, so that
    // data and photos can be moved together. Photos that could not be copied are left out.
    QString paths;
    for (const QString& file : files) {
        const QString name = PlacePhoto(file, photoFolder);
        if (!name.isEmpty())
            paths += QStringLiteral("./Image/") + name + QLatin1Char(';');
    }
    // With no photo copied, the cell keeps its earlier list.
    if (paths.isEmpty())
        return;
    // Replaces the earlier list. Signals are on here, so this runs SlotItemChanged, and WriteBack
    // stores the text in the field; only the description remains to be set.
    item->setText(paths);
    if (EKFeature* feature = FeatureOf(item)) {
        feature->SetDescription(ToLocal(BalloonPictureDescription(paths)));
        MarkChanged(feature);
    }
}

void KVRShpPropertyDialog::SlotAddField()
{
    // The dialog is shown without waiting for it; the name arrives later in SlotInputedName. The
    // pointer is kept so that a refusal can be passed back to it.
    auto* dialog = new KVRAddFieldDialog(this);
    m_pAddFieldDialog = dialog;
    connect(dialog, &KVRAddFieldDialog::SignalInputedName, this, &KVRShpPropertyDialog::SlotInputedName);
    dialog->show();
}

void KVRShpPropertyDialog::SlotInputedName(const QString& strName, FieldType type)
{
    if (HasColumn(strName)) {
        Inform(QStringLiteral("发现重复字段，请重新输入"));
        if (m_pAddFieldDialog)
            m_pAddFieldDialog->SetCloseOnSave(false);
        return;
    }
    const EKFeatureArray features = AllFeatures();
    // This also covers a missing layer, for which AllFeatures is empty, so m_pLayer can be used
    // without a check below.
    if (features.GetSize() == 0) {
        Inform(QStringLiteral("当前SHP表为空，无法添加字段"));
        return;
    }
    const EKC::EKFieldAttr attr = NewFieldAttr(strName, type);
    // The dataset adds the field to every feature itself.
    if (auto* dataset = dynamic_cast<EKC::EKFeatureDataset*>(m_pLayer->GetDataset())) {
        if (!dataset->AddField(attr)) {
            Inform(QStringLiteral("发现重复字段，请重新输入"));
            if (m_pAddFieldDialog)
                m_pAddFieldDialog->SetCloseOnSave(false);
            return;
        }
    } else {
        // For other datasets the field is added feature by feature, skipping null entries.
        for (int i = 0; i < int(features.GetSize()); ++i)
            if (features[i])
                features[i]->AddFieldAttr(attr);
    }
    m_pLayer->SetModified(true);
    // A new column changes headers, field names and the item map together, so the table is built
    // again from the layer.
    FillTable();
}

void KVRShpPropertyDialog::SlotDelField()
{
    auto* dialog = new KVRDelFieldDialog(this);
    m_pDelFieldDialog = dialog;
    dialog->SetFieldNames(m_fieldNames);
    connect(dialog, &KVRDelFieldDialog::SignalDelName, this, &KVRShpPropertyDialog::SlotDelName);
    dialog->show();
}

void KVRShpPropertyDialog::SlotDelName(const QString& strName)
{
    // Tells the dialog not to close on this save, so that the user can correct the name. An empty
    // message stands for a deletion the user declined, which needs no further notice.
    const auto refuse = [this](const QString& message) {
        if (!message.isEmpty())
            Inform(message);
        if (m_pDelFieldDialog)
            m_pDelFieldDialog->SetCloseOnSave(false);
    };
    // A match also shows that the table was filled from a layer, so m_pLayer is set from here on.
    if (!HasColumn(strName))
        return refuse(QStringLiteral("未找到指定字段"));
    if (!AskDelete(QStringLiteral("确定删除 %1 字段吗?").arg(strName)))
        return refuse(QString());
    if (auto* dataset = dynamic_cast<EKC::EKFeatureDataset*>(m_pLayer->GetDataset())) {
        // The dataset removes the field from every feature itself.
        if (!dataset->DeleteField(ToLocal(strName)))
            return refuse(QStringLiteral("未找到指定字段"));
    } else {
        const EKFeatureArray features = AllFeatures();
        // The index is looked up per feature, since the field may sit at a different position in
        // each.
        for (int i = 0; i < int(features.GetSize()); ++i)
            if (features[i])
                features[i]->DelFieldAttr(features[i]->GetFieldIndex(ToLocal(strName)));
    }
    // Undoes the effect of an earlier refusal in the same dialog.
    if (m_pDelFieldDialog)
        m_pDelFieldDialog->SetCloseOnSave(true);
    m_pLayer->SetModified(true);
    FillTable();
}

void KVRShpPropertyDialog::SlotSetText()
{
    auto* dialog = new KVRSetTextDialog(this);
    m_pSetTextDialog = dialog;
    dialog->SetFieldNames(m_fieldNames);
    connect(dialog, &KVRSetTextDialog::SignalSetText, this, &KVRShpPropertyDialog::SlotSetTextByField);
    dialog->show();
}

void KVRShpPropertyDialog::SlotSetTextByField(const QString& strName)
{
    const EKFeatureArray features = AllFeatures();
    // "无" is the entry KVRSetTextDialog puts ahead of the names. It is checked first, sends an
    // empty field name and clears m_strLabelField, so that later edits no longer touch labels.
    if (strName == QStringLiteral("无")) {
        emit SignalSetFeatureArrayText(features, QString(), false);
        m_strLabelField.clear();
        return;
    }
    if (HasColumn(strName)) {
        if (m_pSetTextDialog)
            m_pSetTextDialog->SetCloseOnSave(true);
        emit SignalSetFeatureArrayText(features, strName, false);
        // Remembered so that SlotItemChanged can pass on later edits in this column.
        m_strLabelField = strName;
    } else {
        Inform(QStringLiteral("未找到指定字段"));
        if (m_pSetTextDialog)
            m_pSetTextDialog->SetCloseOnSave(false);
    }
}

// The signal stays connected, so each newly checked row runs SlotItemChanged and makes its feature
// visible. Rows given twice or already checked change nothing.
void KVRShpPropertyDialog::CheckRows(const QList<int>& rows)
{
    for (int row : rows)
        if (QTableWidgetItem* id = m_pTable->item(row, 0))
            id->setCheckState(Qt::Checked);
}

void KVRShpPropertyDialog::SlotAllSelected()
{
    if (m_pLayer)
        m_pLayer->SetVisible(true);
    emit SignalSetLayerItem(m_pLayer);
    // With the slot connected, each row would refresh the scene by itself. Here the changes are
    // gathered and sent as one map; applying them to the features is up to the receiver.
    DisconnectItemChanged();
    QMap<EKFeature*, bool> changed;
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        QTableWidgetItem* id = m_pTable->item(row, 0);
        // Rows already checked are left out, so the map holds only features whose state changes.
        if (!id || id->checkState() == Qt::Checked)
            continue;
        id->setCheckState(Qt::Checked);
        if (EKFeature* feature = FeatureOf(id))
            changed.insert(feature, true);
    }
    ConnectItemChanged();
    emit SignalSetFeatureArray(changed);
}

void KVRShpPropertyDialog::SlotInvertSelected()
{
    DisconnectItemChanged();
    QMap<EKFeature*, bool> changed;
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        QTableWidgetItem* id = m_pTable->item(row, 0);
        if (!id)
            continue;
        // Anything but fully checked becomes checked. A checked and an unchecked row therefore
        // enter the map as false and true.
        const bool check = id->checkState() != Qt::Checked;
        id->setCheckState(check ? Qt::Checked : Qt::Unchecked);
        if (EKFeature* feature = FeatureOf(id))
            changed.insert(feature, check);
    }
    ConnectItemChanged();
    emit SignalSetFeatureArray(changed);
}

void KVRShpPropertyDialog::SlotSelectAction()
{
    QList<int> rows;
    for (const QTableWidgetSelectionRange& range : m_pTable->selectedRanges())
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            rows << row;
    CheckRows(rows);
}

void KVRShpPropertyDialog::SlotDoSearch()
{
    const QString key = m_pSearchEdit->text();
    if (key.isEmpty()) {
        Inform(QStringLiteral("搜索内容不能为空"));
        return;
    }
    // Hits are added to the selection range by range, so the old selection has to go first.
    m_pTable->clearSelection();
    bool found = false;
    // Starts at 1, so that a search for digits does not match the ID numbers.
    for (int column = 1; column < m_pTable->columnCount(); ++column) {
        int first = -1;
        // Runs one row past the end, where the item is null and counts as a miss, to close a run
        // that reaches the last row. With five rows and hits in 2 to 4, row 5 selects that range.
        for (int row = 0; row <= m_pTable->rowCount(); ++row) {
            const QTableWidgetItem* item = row < m_pTable->rowCount() ? m_pTable->item(row, column) : nullptr;
            const bool hit = item && !item->text().isEmpty() && item->text().contains(key, Qt::CaseInsensitive);
            if (hit && first < 0)
                first = row;
            // Neighbouring hits are selected as one range, from the first hit to the row before
            // this miss.
            if (!hit && first >= 0) {
                m_pTable->setRangeSelected(QTableWidgetSelectionRange(first, column, row - 1, column), true);
                first = -1;
                found = true;
            }
        }
    }
    m_pSelectResultButton->setVisible(found && m_pSearchEdit->isVisible());
    if (!found)
        Inform(QStringLiteral("未搜索到任何内容，请重新输入关键词"));
}

void KVRShpPropertyDialog::SlotSelectSearchResult()
{
    // SlotDoSearch leaves its hits as the table's selection, so checking the selected rows checks
    // the results. A selection changed since then is what counts.
    SlotSelectAction();
}

void KVRShpPropertyDialog::SlotPreviousResult() {}

void KVRShpPropertyDialog::SlotNextResult() {}

} // namespace KVR
