/*
 * Builds the height-mode label and box and lets dialogs set, show and read them.
 * CreateHeightModeRow must run before the setters, which use both pointers unchecked while these
 * are still null.
 */
#include "widget/kvrheightmoderow.h"

#include "widget/kvrstylepagetool.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace KVR {

void KVRHeightModeRow::SetHeightModeIndex(int index)
{
    m_pHeightModeComboBox->setCurrentIndex(index);
}

void KVRHeightModeRow::SetHeightModeVisible(bool visible)
{
    m_pHeightModeLabel->setVisible(visible);
    m_pHeightModeComboBox->setVisible(visible);
}

QComboBox* KVRHeightModeRow::GetHeightModeBox() const
{
    return m_pHeightModeComboBox;
}

QHBoxLayout* KVRHeightModeRow::CreateHeightModeRow(QWidget* page)
{
    m_pHeightModeLabel = new QLabel(QStringLiteral("高度模式:"), page);
    m_pHeightModeComboBox = KVRStylePageTool::CreateHeightModeBox(page);
    // An explicit hide keeps both out of sight when the page itself is shown.
    m_pHeightModeLabel->hide();
    m_pHeightModeComboBox->hide();
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_pHeightModeLabel);
    row->addWidget(m_pHeightModeComboBox);
    return row;
}

} // namespace KVR
