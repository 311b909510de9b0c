/*
 * Collects a field name and a type and hands both out through SignalInputedName. The type box
 * steers the name edit: the image type forces a fixed, read-only name, and the other types leave
 * it free. The edit in turn enables the OK button, and both Enter and OK lead to
 * SlotSaveChanges(), which checks the name before it emits. Whether the dialog then closes depends
 * on m_bCloseOnSave, read after the signal has been sent.
 */
#include "dialog/kvraddfielddialog.h"

#include "dialog/kvrfieldnamedialog.h"
#include "dialog/kvrprompt.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace KVR {

namespace {

// Has 10 characters, exactly kMaxFieldNameLength, so it still passes the length check; a longer
// fixed name would be refused on saving.
const char* const kImageFieldName = "KVRA-IMAGE";
const int kMaxFieldNameLength = 10;

} // namespace

KVRAddFieldDialog::KVRAddFieldDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    SetTitle(QStringLiteral("  增加字段"));
    setFixedSize(320, 150);

    m_pNameEdit = new KVREnteredLineEdit(this);
    m_pNameEdit->setFixedWidth(248);
    m_pTypeComboBox = new KVRComboBox(this);
    m_pTypeComboBox->setFixedWidth(248);
    // The order is a contract: SlotSaveChanges() casts the index to FieldType, and
    // SlotCurrentIndexChanged() takes the last entry for the image type. A new type therefore goes
    // before the image entry, with the enum renumbered to match.
    m_pTypeComboBox->addItems({QStringLiteral("整数"), QStringLiteral("小数"), QStringLiteral("文本"), QStringLiteral("图片")});
    m_pOkButton = new KVRPushButton(QStringLiteral("确定"), this);
    m_pOkButton->setEnabled(false);
    m_pOkButton->setDefault(true);
    auto* cancelButton = new KVRPushButton(QStringLiteral("取消"), this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new KVRLabel(QStringLiteral("字段名称"), this));
    nameRow->addWidget(m_pNameEdit);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new KVRLabel(QStringLiteral("字段类型"), this));
    typeRow->addWidget(m_pTypeComboBox);
    QHBoxLayout* buttonRow = NewFieldDialogButtonRow(m_pOkButton, cancelButton);
    QVBoxLayout* layout = NewFieldDialogLayout();
    layout->addLayout(nameRow);
    layout->addSpacing(10);
    layout->addLayout(typeRow);
    layout->addSpacing(20);
    layout->addLayout(buttonRow);
    layout->addStretch();
    AddContentLayout(layout);

    connect(m_pNameEdit, &KVREnteredLineEdit::entered, this, &KVRAddFieldDialog::SlotSaveChanges);
    connect(m_pOkButton, &QPushButton::released, this, &KVRAddFieldDialog::SlotSaveChanges);
    connect(cancelButton, &QPushButton::released, this, &KVRAddFieldDialog::SlotCancelChanges);
    connect(m_pTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &KVRAddFieldDialog::SlotCurrentIndexChanged);
    connect(m_pNameEdit, &QLineEdit::textChanged, this, &KVRAddFieldDialog::SlotTextChanges);
}

// Cancel also ends with the Accepted result, so callers cannot tell it from the result code; a
// name was entered only if SignalInputedName was sent.
void KVRAddFieldDialog::SlotCancelChanges()
{
    accept();
}

void KVRAddFieldDialog::SlotSaveChanges()
{
    const QString name = m_pNameEdit->text();
    // Still needed although OK is disabled for an empty name, because the edit's entered signal
    // reaches this slot without the button.
    if (name.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("字段名不能为空"));
    } else if (name.size() > kMaxFieldNameLength) {
        KVRPrompt::Information(
            this, QStringLiteral("提示"), QStringLiteral("字段名不能超过%1个字符").arg(kMaxFieldNameLength));
    } else {
        emit SignalInputedName(name, static_cast<FieldType>(m_pTypeComboBox->currentIndex()));
        // Tested after the emit, so a directly connected receiver that refuses the name can call
        // SetCloseOnSave(false) in its slot and keep the dialog open for another try.
        if (m_bCloseOnSave) {
            close();
            return;
        }
        if (m_pNameEdit->text() == QLatin1String(kImageFieldName))
            m_pNameEdit->clear();
        m_pNameEdit->setReadOnly(false);
    }
}

void KVRAddFieldDialog::SlotCurrentIndexChanged(int index)
{
    if (index == m_pTypeComboBox->count() - 1) {
        m_pNameEdit->setText(QLatin1String(kImageFieldName));
        m_pNameEdit->setReadOnly(true);
    } else {
        // Only the fixed image name is cleared; a name the user typed survives a change between
        // the other types.
        if (m_pNameEdit->text() == QLatin1String(kImageFieldName))
            m_pNameEdit->clear();
        m_pNameEdit->setReadOnly(false);
    }
}

void KVRAddFieldDialog::SlotTextChanges(const QString& text)
{
    m_pOkButton->setEnabled(!text.isEmpty());
}

} // namespace KVR
