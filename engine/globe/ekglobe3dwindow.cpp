#include "ekglobe3dwindow.h"

#include "ekglobe3dscene.h"
#include "ekglobefeatures.h"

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

void EKGlobe3DWindow::OnHudMouseMove(const EKPoint2i& point)
{
    if (EKGlobe3DScene* scene = GetGlobe3DScene())
        scene->GetFeatures()->OnMouseMove(point);
}

bool EKGlobe3DWindow::OnHudLButtonDown(const EKPoint2i& point)
{
    EKGlobe3DScene* scene = GetGlobe3DScene();
    return scene && scene->GetFeatures()->OnLButtonDown(point);
}

void EKGlobe3DWindow::OnLeftClick(const EKPoint2i& point)
{
    if (EKGlobe3DScene* scene = GetGlobe3DScene())
        scene->GetFeatures()->OnClick(point);
}

int EKGlobe3DWindow::AdjustCursorKind(int kind, const EKPoint2i& point)
{
    EKGlobe3DScene* scene = GetGlobe3DScene();
    return scene ? scene->GetFeatures()->AdjustCursorKind(kind, point) : kind;
}

} // namespace EKC
