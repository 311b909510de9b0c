// EKRenderWindowGL: a caller's X window turned into a GL drawing surface of the device.
#pragma once

#include "ekmap.h"
#include "ekrenderwindow.h"

namespace EKC {

// Holds the window's drawable record and its context, which shares with the device's first
// context. The native window belongs to the caller and is never destroyed here.
class EKRenderWindowGL : public EKRenderWindow
{
public:
    EKRenderWindowGL() = default;
    ~EKRenderWindowGL() override;

    void Invalidate() override;
    void SwapBuffers(unsigned char waitForVSync) override;
    void SetCurrent() override;
    void EndCurrent() override;
    HGLRC CloneContext() override;
    HDC GetDisplay3D() override { return m_hDC; }
    void ChangeRenderWindow() override {}
    // Painted on the CPU (ekrenderwindowgllabel.cpp); see EKLabelPainterGL.
    void GenLabelImageData(EKImageData*& image, const EKString& text, const EKString& backgroundPath,
                           EKLabelStyle* style) override;

    // The parameter map is not read.
    virtual void Create(const EKString& name, HWND window, EKMap<EKString, EKString>* params);

    bool HasContext() const { return m_hContext != nullptr; }
    HGLRC GetContext() const { return m_hContext; }
    int32_t GetFSAA() const { return m_nFSAA; }

protected:
    void CreateGLResources();
    void DestroyGLResources();
    void Destroy() { DestroyGLResources(); }

private:
    HGLRC m_hContext = nullptr;
};

} // namespace EKC
