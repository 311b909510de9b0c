/*
 * Turns a caller's window into a GL drawing surface: it takes a drawable record, chooses a pixel
 * format and creates a context through the device's support object. Setup stops without a message
 * at the first step that fails, so HasContext tells a caller whether Create succeeded. The other
 * methods work on the stored record and context.
 */
#include "ekrenderwindowgl.h"

#include "ekgraphicsdevicegl.h"
#include "ekinvalidatehandler.h"
#include "eksupportgl.h"

namespace EKC {

namespace {

EKSupportGL* SupportOf(EKGraphicsDevice* device)
{
    // The cast also yields null for a null device, so callers need only one test.
    EKGraphicsDeviceGL* glDevice = dynamic_cast<EKGraphicsDeviceGL*>(device);
    return glDevice ? glDevice->GetSupport() : nullptr;
}

} // namespace

EKRenderWindowGL::~EKRenderWindowGL()
{
    Destroy();
}

void EKRenderWindowGL::Create(const EKString& name, HWND window, EKMap<EKString, EKString>*)
{
    m_strName = name;
    m_hWnd = window;
    CreateGLResources();
}

void EKRenderWindowGL::CreateGLResources()
{
    EKSupportGL* support = SupportOf(m_pDevice);
    if (!support)
        return;
    m_hDC = EKSupportGL::GetDC(m_hWnd);
    if (!m_hDC)
        return;
    EKSupportGL::GetWindowMetrics(m_hWnd, m_nWidth, m_nHeight, m_nColourDepth);
    int samples = 4;
    if (!support->SelectPixelFormat(m_hDC, (int)m_nColourDepth, samples, false))
    {
        // Multisampling was refused, so ask again without it. If this fails too, the window keeps
        // its drawable record but gets no context.
        samples = 0;
        if (!support->SelectPixelFormat(m_hDC, (int)m_nColourDepth, samples, false))
            return;
    }
    m_nFSAA = samples;
    m_hContext = support->CreateContext(m_hDC);
    if (!m_hContext)
        return;
    support->SetCurrentContext(m_hContext, m_hDC);
    support->ShareContext(m_hContext);
    EKSupportGL::SetSwapIntervalOne(m_hDC);
}

void EKRenderWindowGL::DestroyGLResources()
{
    // The context goes before the record because DestroyContext still needs m_hDC. Clearing each
    // handle lets a second call skip it, and a half-finished setup is undone as far as it got.
    if (m_hContext)
    {
        // The support object may already be gone; the drawable record carries the connection.
        EKSupportGL::DestroyContext(m_hDC, m_hContext);
        m_hContext = nullptr;
    }
    if (m_hDC)
    {
        EKSupportGL::ReleaseDC(m_hDC);
        m_hDC = nullptr;
    }
    m_bActive = 0;
    m_hWnd = 0;
}

void EKRenderWindowGL::Invalidate()
{
    EKInvalidateHandler::Invoke();
}

void EKRenderWindowGL::SwapBuffers(unsigned char)
{
    EKSupportGL::SwapBuffers(m_hDC);
}

void EKRenderWindowGL::SetCurrent()
{
    if (EKSupportGL* support = SupportOf(m_pDevice))
        support->SetCurrentContext(m_hContext, m_hDC);
}

void EKRenderWindowGL::EndCurrent()
{
    EKSupportGL::MakeNoneCurrent();
}

HGLRC EKRenderWindowGL::CloneContext()
{
    EKSupportGL* support = SupportOf(m_pDevice);
    return support && m_hDC ? support->CreateContext(m_hDC) : nullptr;
}

} // namespace EKC
