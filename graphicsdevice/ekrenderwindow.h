// EKRenderWindow: a drawing surface of the device with its ordered list of viewports.
#pragma once

#include <cstdint>

#include "ekplatform.h"
#include "eklist.h"
#include "ekpoint.h"
#include "ekstring.h"

namespace EKC {

class EKCamera;
class EKGraphicsDevice;
class EKImageData;
class EKLabelStyle;
class EKViewport;

// One native window of the device. Rendering makes the context current and draws the viewports
// in list order, swapping the buffers after each one that drew. The window owns its viewports
// and is not copyable; the API form supplies context handling, swapping and creation.
class EKRenderWindow
{
public:
    EKRenderWindow();
    virtual ~EKRenderWindow();
    EKRenderWindow(const EKRenderWindow&) = delete;
    EKRenderWindow& operator=(const EKRenderWindow&) = delete;

    virtual const EKString& GetName() const;
    virtual void GetMetrics(uint32_t& width, uint32_t& height, uint32_t& colourDepth);
    virtual uint32_t GetWidth() const;
    virtual uint32_t GetHeight() const;
    virtual void SetWidth(uint32_t width);
    virtual void SetHeight(uint32_t height);
    virtual uint32_t GetColourDepth() const;
    virtual void Render();
    virtual void Invalidate() = 0;
    virtual void SwapBuffers(unsigned char waitForVSync) = 0;
    virtual void SetCurrent() = 0;
    virtual void EndCurrent() = 0;
    virtual HGLRC CloneContext() = 0;
    virtual HDC GetDisplay3D() = 0;
    // Recomputes every viewport in list order.
    virtual void UpdateDimensions();
    virtual uint16_t GetViewportsCount() const;
    // The first viewport whose z-order equals index.
    virtual EKViewport* GetViewport(int index);
    // The first viewport whose pixel rectangle holds the point.
    virtual EKViewport* GetViewportByPos(const EKPoint2i& point);
    // Takes ownership and appends; null and a viewport already held are ignored.
    virtual void AddViewport(EKViewport* viewport);
    // Unlinks and deletes the viewport; a pointer not in the list is left alone.
    virtual void RemoveViewport(EKViewport* viewport);
    virtual void RemoveViewport(int index);
    virtual void RemoveAllViewports();
    virtual void GetCustomAttribute(const EKString& name, void* value);
    virtual void SetDebugText(const EKString& text);
    virtual void SetPriority(unsigned char priority);
    virtual unsigned char GetPriority() const;
    virtual unsigned char IsActive() const;
    // Deactivating stops the camera of every viewport.
    virtual void SetActive(unsigned char active);
    virtual void SetAutoUpdated(unsigned char autoUpdated);
    virtual unsigned char IsAutoUpdated() const;
    virtual EKString WriteContentsToTimestampedFile(const EKString& prefix, const EKString& suffix);
    virtual void NotifyCameraRemoved(const EKCamera* camera);
    virtual unsigned char IsPrimary() const;
    virtual void ChangeRenderWindow() = 0;
    virtual void GenLabelImageData(EKImageData*& image, const EKString& text, const EKString& backgroundPath,
                                   EKLabelStyle* style);

    EKGraphicsDevice* GetGraphicsDevice() const { return m_pDevice; }
    void SetGraphicsDevice(EKGraphicsDevice* device) { m_pDevice = device; }
    HWND GetWindow() const { return m_hWnd; }
    const EKString& GetDebugText() const { return m_strDebugText; }

protected:
    EKString m_strName;
    unsigned char m_nPriority = 4;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nColourDepth = 0;
    int32_t m_nFSAA = 0;
    EKString m_strDebugText;
    unsigned char m_bActive = 0;
    unsigned char m_bAutoUpdated = 1;
    HWND m_hWnd = 0;
    HDC m_hDC = nullptr;
    EKGraphicsDevice* m_pDevice = nullptr;
    EKList<EKViewport*> m_lstViewports;
    int32_t m_nViewportCounter = 0;
};

} // namespace EKC
