// EKSupportGL: the device's X connection, hidden window, first GLX context and driver probe.
#pragma once

#include "ekplatform.h"
#include "ekstring.h"

namespace EKC {

// Owns a hidden 32 x 32 window with the first context that every later context shares with.
// Without an X server it stays empty: no flags, no contexts, version "1.3.0".
class EKSupportGL
{
public:
    EKSupportGL();
    virtual ~EKSupportGL();
    EKSupportGL(const EKSupportGL&) = delete;
    EKSupportGL& operator=(const EKSupportGL&) = delete;

    // Probes the driver on the current context and writes the report; runs once.
    void InitializeExtentions();
    bool CheckMinGLVersion(const EKString& required) const;
    void GetGlVersion(int& major, int& minor) const;
    // Sets the FBConfig of a window record; samples > 0 needs a config with that many samples.
    bool SelectPixelFormat(HDC hdc, int colourDepth, int samples, bool sRGB);

    const EKString& GetVersionInfo() const { return m_strVersion; }
    const EKString& GetVenderName() const { return m_strVendor; }
    const EKString& GetExtensions() const { return m_strExtensions; }
    int GetMaxTextureSize() const { return m_nMaxTextureSize; }
    int GetMaxTextureUnitNum() const { return m_nTextureUnits; }
    float GetMaxMaxAnisotropy() const { return m_fMaxAnisotropy; }
    float GetMaxPointSize() const { return m_fMaxPointSize; }
    float GetScreenDpi() const { return m_fDpi; }
    bool IsSupportMultiTexture() const { return m_bMultiTexture; }
    bool IsSupportShader() const { return m_bShader; }
    bool IsSupportVBO() const { return m_bVBO; }
    bool IsSupportFBO() const { return m_bFBO; }
    bool IsSupportMultisample() const { return m_bMultisample; }
    bool IsSupportTextureCompress() const { return m_bTextureCompress; }
    void SetSupportFBO(bool supported) { m_bFBO = supported; }
    void SetSupportTextureCompress(bool supported) { m_bTextureCompress = supported; }
    // Test-only: replaces the probed limits and the buffer-object flag.
    void SetLimitsForTest(int maxTextureSize, float maxAnisotropy, bool vbo)
    {
        m_nMaxTextureSize = maxTextureSize;
        m_fMaxAnisotropy = maxAnisotropy;
        m_bVBO = vbo;
    }

    // Contexts; a null drawable means the hidden window.
    HGLRC CreateContext(HDC hdc);
    void SetCurrentContext(HGLRC context, HDC hdc);
    void EndCurrentContext(HGLRC context, HDC hdc);
    void ShareContext(HGLRC context);
    void ReleaseContext(HGLRC context);
    HGLRC GetCurrentContext() const;

    // Drawable records of native windows; null without a connection or window.
    static HDC GetDC(HWND window);
    static void ReleaseDC(HDC hdc);
    // Size and depth of a native window; false when it cannot be asked.
    static bool GetWindowMetrics(HWND window, uint32_t& width, uint32_t& height, uint32_t& depth);
    static bool SwapBuffers(HDC hdc);
    // Deletes a context made for a window record; needs no support object, since windows may
    // outlive their device.
    static void DestroyContext(HDC hdc, HGLRC context);
    static void MakeNoneCurrent();
    // Swap interval 1 on the current drawable when the driver offers a way.
    static void SetSwapIntervalOne(HDC hdc);

    // Pure helpers of the probe.
    // The text up to its first blank; whole when there is none or it is at position 0.
    static EKString FirstWord(const EKString& text);
    static bool CompareVersions(const EKString& stored, const EKString& required);
    static void ParseMajorMinor(const char* text, int& major, int& minor);
    // Xft.dpi of the resource text when set and positive, else 96.
    static float ParseXftDpi(const char* resources);
    // Common's folder when it exists and is writable, else below <app data>/Orvanta/.
    static EKString ChooseReportPath(const EKString& commonFolder, const EKString& appDataFolder);
    // Test-only: report folder used instead of the chosen one; empty switches it off.
    static void SetReportFolderOverride(const EKString& folder);

private:
    void InitialiseGLX();
    void WriteReport(const char* version, const char* vendor, const char* extensions) const;
    HGLRC CreateSharedContext(HDC hdc) const;

    HINSTANCE m_hInstance = nullptr;
    HGLRC m_hFirstContext = nullptr;
    HDC m_hHiddenDC = nullptr;
    HWND m_hHiddenWindow = 0;
    EKString m_strVersion = "1.3.0";
    EKString m_strVendor;
    EKString m_strExtensions;
    bool m_bProbed = false;
    bool m_bMultiTexture = false;
    bool m_bShader = false;
    bool m_bVBO = false;
    bool m_bFBO = false;
    int m_nTextureUnits = 0;
    int m_nMaxTextureSize = 0;
    float m_fMaxAnisotropy = 0.0f;
    float m_fMaxPointSize = 0.0f;
    bool m_bPixelFormatARB = false;
    bool m_bMultisample = false;
    bool m_bSRGB = false;
    bool m_bTextureCompress = false;
    float m_fDpi = 96.0f;
};

} // namespace EKC
