/*
 * Turns three road-design input files and a station interval into a table of numbered stations
 * with coordinates and heights, and into a centre line saved as a shape file. The constructor
 * builds the form and loads the calculation library; the pickers only fill read-only path fields,
 * which are read when generation starts. SlotGenerate then drives the library through its fixed
 * sequence, decodes the raw result buffer once and hands the same records to the table and to the
 * scene's memory layer. The library is unloaded on close, so its loaded state must be checked
 * before any resolved entry point is used.
 */
#include "dialog/kvrhintcaddatadialog.h"

#include "dialog/kvrprompt.h"
#include "ek3dscene.h"
#include "ekfeature.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekmemorylayer.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrhintcadrecords.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrtablewidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <new>

namespace KVR {

namespace {

// One path shared by all dialogs and created on first use. It is returned by reference so that the
// setter can write through it.
QString& LibraryPathOverride()
{
    static QString path;
    return path;
}

// Converts to the system's local 8-bit encoding. The temporary byte array lives only until the end
// of the return expression, so its pointer must not be kept.
EKC::EKString ToLocal(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

// Func is deduced from the member passed in, so the cast follows that member's declared signature.
// An export that isn't found leaves the pointer null, which is why SlotGenerate tests each one
// before calling it.
template <class Func>
void Resolve(QLibrary& library, const char* name, Func& func)
{
    func = reinterpret_cast<Func>(library.resolve(name));
}

// Fixed notation with six decimals, never an exponent: 1234.5 becomes "1234.500000". The caller
// passes the item to the table, which then owns it.
QTableWidgetItem* NewNumberItem(double value)
{
    return new QTableWidgetItem(QString::number(value, 'f', 6));
}

} // namespace

KVRHintCADDataDialog::KVRHintCADDataDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pPmEdit(new KVREnteredLineEdit(this))
    , m_pPrjEdit(new KVREnteredLineEdit(this))
    , m_pZdmEdit(new KVREnteredLineEdit(this))
    , m_pShpEdit(new KVREnteredLineEdit(this))
    , m_pIntervalEdit(new KVREnteredLineEdit(this))
    , m_pTable(new KVRTableWidget(this))
{
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    // Each entry ties a caption, its path field and its picker slot together, so another file row
    // needs only one more line here. The captions are plain char literals, hence the fromUtf8
    // below.
    const struct
    {
        const char* caption;
        KVREnteredLineEdit* edit;
        void (KVRHintCADDataDialog::*choose)();
    } rows[] = {
        {"平面线文件", m_pPmEdit, &KVRHintCADDataDialog::SlotChoosePmFile},
        {"工程文件", m_pPrjEdit, &KVRHintCADDataDialog::SlotChoosePrjFile},
        {"竖曲线文件", m_pZdmEdit, &KVRHintCADDataDialog::SlotChooseZdmFile},
        {"生成shp文件", m_pShpEdit, &KVRHintCADDataDialog::SlotChooseShpFile},
    };
    int row = 0;
    for (const auto& r : rows) {
        auto* button = new KVRPushButton(QStringLiteral("..."), this);
        // Paths can come only from the pickers; the interval field below stays editable.
        r.edit->setReadOnly(true);
        grid->addWidget(new KVRLabel(QString::fromUtf8(r.caption), this), row, 0);
        grid->addWidget(r.edit, row, 1);
        grid->addWidget(button, row, 2);
        connect(button, &QPushButton::clicked, this, r.choose);
        ++row;
    }

    auto* intervalRow = new QHBoxLayout();
    intervalRow->addWidget(new KVRLabel(QStringLiteral("桩号间距"), this));
    intervalRow->addSpacing(30);
    intervalRow->addWidget(m_pIntervalEdit);
    intervalRow->addSpacing(10);
    intervalRow->addWidget(new KVRLabel(QStringLiteral("米"), this));
    intervalRow->addStretch();

    m_pTable->setColumnCount(5);
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("桩号"), QStringLiteral("坐标X"),
                                         QStringLiteral("坐标Y"), QStringLiteral("高程H")});
    // The first call applies to all columns, so the fixed mode for the number column has to follow
    // it. The columns must already exist for the call with an index.
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_pTable->setColumnWidth(0, 35);
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* generateButton = new KVRPushButton(QStringLiteral("生成"), this);
    auto* closeButton = new KVRPushButton(QStringLiteral("关闭"), this);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    buttonRow->addWidget(generateButton);
    buttonRow->addSpacing(60);
    buttonRow->addWidget(closeButton);
    buttonRow->addStretch();

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(grid);
    layout->addLayout(intervalRow);
    layout->addWidget(m_pTable);
    layout->addLayout(buttonRow);
    layout->addStretch();
    AddContentLayout(layout);

    setModal(false);
    setWindowTitle(QStringLiteral("纬地数据生成"));
    SetTitle(QStringLiteral("纬地数据生成"));
    setFixedSize(550, 430);

    // A failed load leaves the dialog usable; the user is told only when generation is pressed.
    LoadHintCADLibrary();
    connect(generateButton, &QPushButton::clicked, this, &KVRHintCADDataDialog::SlotGenerate);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

// QLibrary's own destructor does not unload, so this covers a dialog destroyed without passing
// through BeforeClose. After a normal close the check finds nothing left to do.
KVRHintCADDataDialog::~KVRHintCADDataDialog()
{
    if (m_library.isLoaded())
        m_library.unload();
}

QString KVRHintCADDataDialog::LibraryPath()
{
    const QString& path = LibraryPathOverride();
    return path.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/HintCADLibrary") : path;
}

// Takes effect for dialogs constructed afterwards, because the path is read once, while the
// constructor loads the library.
void KVRHintCADDataDialog::SetLibraryPath(const QString& path)
{
    LibraryPathOverride() = path;
}

void KVRHintCADDataDialog::LoadHintCADLibrary()
{
    m_library.setFileName(QDir::toNativeSeparators(LibraryPath()));
    if (!m_library.load()) {
        qDebug().noquote() << QStringLiteral("HintCADLibrary.dll加载失败") << m_library.errorString();
        return;
    }
    Resolve(m_library, "InitPmFileEx", m_pfnInitPmFileEx);
    Resolve(m_library, "InitPrjFileEx", m_pfnInitPrjFileEx);
    Resolve(m_library, "InitSqxFileEx", m_pfnInitSqxFileEx);
    Resolve(m_library, "CalculateStation", m_pfnCalculateStation);
    Resolve(m_library, "CalculatePlaneCoordinate", m_pfnCalculatePlaneCoordinate);
    Resolve(m_library, "CalculateHeight", m_pfnCalculateHeight);
    Resolve(m_library, "GetResultLength", m_pfnGetResultLength);
    Resolve(m_library, "GetResultData", m_pfnGetResultData);
}

// The resolved pointers keep their old values after the unload, so isLoaded() and not a null test
// tells whether they may be called. Returning true lets the close go ahead.
bool KVRHintCADDataDialog::BeforeClose()
{
    if (m_library.isLoaded())
        m_library.unload();
    return true;
}

// Cancelling keeps the path chosen before. A chosen path is also remembered, so the next picker
// starts from it.
void KVRHintCADDataDialog::ChooseOpenFile(KVREnteredLineEdit* pEdit, const QString& strFilter)
{
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开"), GetLastOpenFilePath(), strFilter);
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    pEdit->setText(path);
}

void KVRHintCADDataDialog::SlotChoosePmFile()
{
    ChooseOpenFile(m_pPmEdit, QStringLiteral("支持格式(*.pm)"));
}

void KVRHintCADDataDialog::SlotChoosePrjFile()
{
    ChooseOpenFile(m_pPrjEdit, QStringLiteral("支持格式(*.Prj)"));
}

void KVRHintCADDataDialog::SlotChooseZdmFile()
{
    ChooseOpenFile(m_pZdmEdit, QStringLiteral("支持格式(*.ZDM)"));
}

void KVRHintCADDataDialog::SlotChooseShpFile()
{
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("保存"), GetLastOpenFilePath(),
                                                    QStringLiteral("支持格式(*.shp)"));
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    m_pShpEdit->setText(path);
}

// The order is fixed: the input files first, then stations, plane coordinates and heights, and
// only then the result count and data. A missing export skips its step, except that without
// GetResultData the slot ends before the table or the layer is touched.
void KVRHintCADDataDialog::SlotGenerate()
{
    // The library exists only for another platform; a press without it must not look like success.
    if (!m_library.isLoaded()) {
        KVRPrompt::Information(this, QStringLiteral("提示"),
                               QStringLiteral("纬地数据计算库 %1 未能加载，无法生成。")
                                   .arg(QDir::toNativeSeparators(m_library.fileName())));
        return;
    }
    if (m_pfnInitPmFileEx)
        m_pfnInitPmFileEx(ToLocal(m_pPmEdit->text()));
    if (m_pfnInitPrjFileEx)
        m_pfnInitPrjFileEx(ToLocal(m_pPrjEdit->text()));
    if (m_pfnInitSqxFileEx)
        m_pfnInitSqxFileEx(ToLocal(m_pZdmEdit->text()));
    // Text that doesn't parse as a number, an empty field included, gives 0; "12.5" gives 12.5.
    if (m_pfnCalculateStation)
        m_pfnCalculateStation(static_cast<float>(m_pIntervalEdit->text().toDouble()));
    if (m_pfnCalculatePlaneCoordinate)
        m_pfnCalculatePlaneCoordinate();
    if (m_pfnCalculateHeight)
        m_pfnCalculateHeight();
    // Starts at zero so that the check below sees a defined value even if GetResultLength was not
    // resolved.
    int32_t count = 0;
    if (m_pfnGetResultLength)
        m_pfnGetResultLength(&count);
    if (!m_pfnGetResultData)
        return;

    KVRHintCADRecords records;
    if (IsValidHintCADCount(count)) {
        // The count is widened before multiplying so that the product is computed in size_t. The
        // validity check must come first, since a negative count would turn into a huge size.
        const size_t bytes = static_cast<size_t>(count) * kHintCADRecordSize;
        // The nothrow form makes a failed allocation a null pointer, handled below, instead of an
        // exception. The trailing parentheses zero the buffer, so bytes the library leaves
        // unwritten read as zero.
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bytes]());
        if (buffer) {
            m_pfnGetResultData(buffer.get());
            records = DecodeHintCADRecords(count, buffer.get(), bytes);
        } else {
            qDebug().noquote() << QStringLiteral("HintCADLibrary结果内存分配失败:") << count;
        }
    } else {
        qDebug().noquote() << QStringLiteral("HintCADLibrary结果个数无效:") << count;
    }
    InsertRows(records);
    SaveLine(records);

    const QString folder = KVRFileTool::GetFileDir(m_pShpEdit->text());
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Record i goes in at row i and pushes older rows down: three new records over two old rows take
// rows 0 to 2, and the old ones move to 3 and 4. Numbering restarts at 1 for each run.
void KVRHintCADDataDialog::InsertRows(const KVRHintCADRecords& records)
{
    for (int i = 0; i < records.rows.size(); ++i) {
        const KVRHintCADRow& record = records.rows[i];
        m_pTable->insertRow(i);
        m_pTable->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        m_pTable->setItem(i, 1, new QTableWidgetItem(record.station));
        m_pTable->setItem(i, 2, NewNumberItem(record.x));
        m_pTable->setItem(i, 3, NewNumberItem(record.y));
        m_pTable->setItem(i, 4, NewNumberItem(record.height));
    }
}

void KVRHintCADDataDialog::SaveLine(const KVRHintCADRecords& records)
{
    // The engine is set after construction and may be absent. In that case the table is still
    // filled but no file is written.
    EKC::EKMemoryLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    if (!layer) {
        qDebug().noquote() << QStringLiteral("纬地数据中心线无内存图层可存");
        return;
    }
    auto line = std::make_unique<EKC::EKGeoPolyline3D>();
    if (!records.line.isEmpty())
        line->AddPoints(records.line.constData(), records.line.size());
    line->SetName("HintCADLine");
    auto feature = std::make_unique<EKC::EKFeature>();
    feature->SetGeometryDirectly(line.release());

    // The layer belongs to the scene and is only borrowed for the export. It is hidden before the
    // line goes in, and emptied first so that the file holds nothing but this line.
    layer->SetVisible(false);
    layer->RemoveAllFeature();
    // On refusal the feature is still held by the unique_ptr and is freed on return.
    if (!layer->AddFeature(feature.get()))
        return;
    // The layer owns it now.
    feature.release();
    if (!layer->SaveAs(ToLocal(m_pShpEdit->text())))
        qDebug().noquote() << QStringLiteral("纬地数据中心线保存失败:") << m_pShpEdit->text();
    // Must follow SaveAs, which writes what the layer holds. It runs whether or not the save
    // succeeded, so no line stays behind.
    layer->RemoveAllFeature();
}

} // namespace KVR
