#pragma once

#include "widget/kvrclickedlabel.h"

namespace KVR {

// Clickable label carrying a node's text and identifier (navigation bars, icon tiles).
class KVRNavigateClickedLabel : public KVRClickedLabel
{
    Q_OBJECT

public:
    explicit KVRNavigateClickedLabel(QWidget* parent = nullptr);

    // The node's text; the icon chooser keeps a tile's icon path here.
    void SetNodeText(const QString& text);
    QString GetNodeText() const;

    // The node's identifier, independent of its text.
    void SetNodeGuid(const QString& guid);
    QString GetNodeGuid() const;
};

} // namespace KVR
