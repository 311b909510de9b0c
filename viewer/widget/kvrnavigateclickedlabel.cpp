/*
 * Stores a node's text and identifier in two strings inherited from the base label; the setters do
 * not change the text on display.
 */
#include "widget/kvrnavigateclickedlabel.h"

namespace KVR {

KVRNavigateClickedLabel::KVRNavigateClickedLabel(QWidget* parent)
    : KVRClickedLabel(parent)
{
}

void KVRNavigateClickedLabel::SetNodeText(const QString& text)
{
    m_strFirstText = text;
}

QString KVRNavigateClickedLabel::GetNodeText() const
{
    return m_strFirstText;
}

void KVRNavigateClickedLabel::SetNodeGuid(const QString& guid)
{
    m_strSecondText = guid;
}

QString KVRNavigateClickedLabel::GetNodeGuid() const
{
    return m_strSecondText;
}

} // namespace KVR
