/*
 * Keeps a window's viewport list and the drawing steps that do not depend on the graphics API,
 * leaving context switching and buffer swapping to pure virtual calls. Adding a viewport hands
 * over its ownership and stamps it with a z-order from a running counter; lookup by index goes by
 * that stamp. Drawing, resizing and deactivation walk the same list from its head. Nothing here
 * locks, so the list must not change while a walk is in progress.
 */
#include "ekrenderwindow.h"

#include "ekcamera.h"
#include "ekrect.h"
#include "ekviewport.h"

namespace EKC {

EKRenderWindow::EKRenderWindow() = default;

EKRenderWindow::~EKRenderWindow()
{
    // Virtual dispatch in a destructor stops at this class, so this version runs even if a derived
    // class overrides it.
    RemoveAllViewports();
}

const EKString& EKRenderWindow::GetName() const
{
    return m_strName;
}

void EKRenderWindow::GetMetrics(uint32_t& width, uint32_t& height, uint32_t& colourDepth)
{
    width = m_nWidth;
    height = m_nHeight;
    colourDepth = m_nColourDepth;
}

uint32_t EKRenderWindow::GetWidth() const
{
    return m_nWidth;
}

uint32_t EKRenderWindow::GetHeight() const
{
    return m_nHeight;
}

void EKRenderWindow::SetWidth(uint32_t width)
{
    m_nWidth = width;
}

void EKRenderWindow::SetHeight(uint32_t height)
{
    m_nHeight = height;
}

uint32_t EKRenderWindow::GetColourDepth() const
{
    return m_nColourDepth;
}

void EKRenderWindow::Render()
{
    // Both calls come before the walk because the viewports draw into whichever context is
    // current.
    ChangeRenderWindow();
    SetCurrent();
    auto pos = m_lstViewports.GetHeadPosition();
    while (!m_lstViewports.IsEOF(pos)) {
        EKViewport* viewport = m_lstViewports.GetNext(pos);
        if (viewport && viewport->Render()) {
            SwapBuffers(1);
        }
    }
}

void EKRenderWindow::UpdateDimensions()
{
    auto pos = m_lstViewports.GetHeadPosition();
    while (!m_lstViewports.IsEOF(pos)) {
        EKViewport* viewport = m_lstViewports.GetNext(pos);
        if (viewport) {
            viewport->UpdateDimensions();
        }
    }
}

uint16_t EKRenderWindow::GetViewportsCount() const
{
    return uint16_t(m_lstViewports.GetCount());
}

// The index is a z-order stamp, not a list position. After adding three viewports (0, 1, 2) and
// removing the second, index 1 gives null and index 2 still finds the third, although the count is
// 2.
EKViewport* EKRenderWindow::GetViewport(int index)
{
    auto pos = m_lstViewports.GetHeadPosition();
    while (!m_lstViewports.IsEOF(pos)) {
        EKViewport* viewport = m_lstViewports.GetNext(pos);
        if (viewport && viewport->GetZOrder() == index) {
            return viewport;
        }
    }
    return nullptr;
}

EKViewport* EKRenderWindow::GetViewportByPos(const EKPoint2i& point)
{
    auto pos = m_lstViewports.GetHeadPosition();
    while (!m_lstViewports.IsEOF(pos)) {
        EKViewport* viewport = m_lstViewports.GetNext(pos);
        if (!viewport) {
            continue;
        }
        const int left = viewport->GetActualLeft();
        const int bottom = viewport->GetActualBottom();
        // Built from the bottom-left corner: left 10, bottom 20, width 100 and height 50 give (10,
        // 20, 110, 70). The point must use the same origin. Where viewports overlap, the one
        // nearer the list head wins.
        const EKRect2i rect(left, bottom, left + viewport->GetActualWidth(), bottom + viewport->GetActualHeight());
        if (rect.PtInRect(point)) {
            return viewport;
        }
    }
    return nullptr;
}

void EKRenderWindow::AddViewport(EKViewport* viewport)
{
    // A second entry for the same viewport would be deleted twice.
    if (!viewport || m_lstViewports.IsExist(viewport)) {
        return;
    }
    viewport->SetZOrder(m_nViewportCounter);
    m_lstViewports.AddTail(viewport);
    // Advances only on a real insert and is not wound back on removal, so stamps given here do not
    // repeat.
    ++m_nViewportCounter;
}

void EKRenderWindow::RemoveViewport(EKViewport* viewport)
{
    if (!viewport) {
        return;
    }
    const auto pos = m_lstViewports.Find(viewport);
    if (m_lstViewports.IsEOF(pos)) {
        return;
    }
    // Unlinked before the delete, so the list does not hold a dangling pointer while the
    // viewport's destructor runs.
    m_lstViewports.RemoveAt(pos);
    delete viewport;
}

void EKRenderWindow::RemoveViewport(int index)
{
    // An index without a match yields null, which the pointer overload ignores.
    RemoveViewport(GetViewport(index));
}

void EKRenderWindow::RemoveAllViewports()
{
    auto pos = m_lstViewports.GetHeadPosition();
    while (!m_lstViewports.IsEOF(pos)) {
        delete m_lstViewports.GetNext(pos);
    }
    // The loop frees the viewports but leaves their entries in place; this drops the stale
    // pointers.
    m_lstViewports.RemoveAll();
}

void EKRenderWindow::GetCustomAttribute(const EKString&, void*)
{
}

void EKRenderWindow::SetDebugText(const EKString&)
{
}

void EKRenderWindow::SetPriority(unsigned char priority)
{
    m_nPriority = priority;
}

unsigned char EKRenderWindow::GetPriority() const
{
    return m_nPriority;
}

unsigned char EKRenderWindow::IsActive() const
{
    return m_bActive;
}

void EKRenderWindow::SetActive(unsigned char active)
{
    // The flag is stored before any camera is stopped; activating ends here and does not restart
    // cameras.
    m_bActive = active;
    if (active) {
        return;
    }
    auto pos = m_lstViewports.GetHeadPosition();
    while (!m_lstViewports.IsEOF(pos)) {
        EKViewport* viewport = m_lstViewports.GetNext(pos);
        if (viewport && viewport->GetCamera()) {
            viewport->GetCamera()->StopCamera();
        }
    }
}

void EKRenderWindow::SetAutoUpdated(unsigned char autoUpdated)
{
    m_bAutoUpdated = autoUpdated;
}

unsigned char EKRenderWindow::IsAutoUpdated() const
{
    return m_bAutoUpdated;
}

EKString EKRenderWindow::WriteContentsToTimestampedFile(const EKString&, const EKString&)
{
    return EKString();
}

void EKRenderWindow::NotifyCameraRemoved(const EKCamera*)
{
}

unsigned char EKRenderWindow::IsPrimary() const
{
    return 0;
}

void EKRenderWindow::GenLabelImageData(EKImageData*&, const EKString&, const EKString&, EKLabelStyle*)
{
}

} // namespace EKC
