#include "ekglobe3dwindow.h"

#include "ekglobe3dscene.h"

namespace EKC {

EKGlobe3DWindow::EKGlobe3DWindow(HWND window)
    : EK3DWindow(window)
{
    if (GetRenderWindow())
        SetScene(new EKGlobe3DScene(this));
}

EKGlobe3DWindow::~EKGlobe3DWindow() = default;

EKGlobe3DScene* EKGlobe3DWindow::GetGlobe3DScene() const
{
    return static_cast<EKGlobe3DScene*>(Get3DScene());
}

} // namespace EKC
