// The red frame over the 3D view while files are dragged onto it.
#include "window/kvrmainwindow.h"

#include "widget/kvrhighlightwidget.h"
#include "widget/kvrleftcontrolwidget.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrribboncontrolwidget.h"

namespace KVR {

void KVRMainWindow::SlotHighLightDragArea()
{
    auto* highlight = new KVRHighlightWidget(this);
    highlight->resize(m_pRenderWidget->width() + 1, m_pRenderWidget->height() + 1);
    highlight->move(x() + m_pLeftControlWidget->width() + 12, y() + m_pRibbonControlWidget->height() + 29);
    highlight->show();
}

void KVRMainWindow::SlotDestroyHighLightDragArea()
{
    const QObjectList kids = children(); // deleting a child changes children()
    for (QObject* child : kids) {
        if (child->objectName() == QLatin1String("Highlight")) {
            if (auto* widget = qobject_cast<QWidget*>(child))
                widget->hide();
            delete child;
        }
    }
}

} // namespace KVR
