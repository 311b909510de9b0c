/*
 * Sets up the GL device, its windows and its shader programs, and passes context and capability
 * calls on to the EKSupportGL object it owns. The constructor connects the helper objects, while
 * the device's GL limits are read once the first window with a context has been created. That
 * window also triggers the one-time GL set-up; the basic depth and shading state is set again for
 * later windows.
 */
#include "ekgraphicsdevicegl.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include "ekfile.h"
#include "ekfontmanager.h"
#include "ekgraphicsdeviceexgl.h"
#include "ekrenderwindowgl.h"
#include "ekshadergl.h"
#include "eksupportgl.h"
#include "ektexturecreatorgl.h"
#include "ektexturecreatormanager.h"
#include "ektexturedata.h"
#include "ektexturemanagergl.h"

namespace EKC {

EKGraphicsDeviceGL::EKGraphicsDeviceGL()
    : m_pSupport(new EKSupportGL)
{
    // The texture creator and manager receive a raw pointer to the support object, which is why it
    // is already made in the initialiser list; m_pSupport keeps ownership.
    m_pTextureCreator = new EKTextureCreatorGL(m_pSupport.get());
    m_pTextureManager = new EKTextureManagerGL(m_pSupport.get());
    EKTextureCreatorManager::Instance()->SetCreator(m_pTextureCreator);
    m_pFontManager = new EKFontManager;
    m_pFontManager->SetGraphicsDevice(this);
    m_WorldMatrix = EKMatrix4d::IDENTITY;
    m_pExt.reset(new EKGraphicsDeviceExGL);
}

EKGraphicsDeviceGL::~EKGraphicsDeviceGL()
{
    // The VR targets live in the shared contexts; without a current one they went with them.
    if (glXGetCurrentContext())
        DeleteVRFrameBuffers();
}

const EKString& EKGraphicsDeviceGL::GetName() const
{
    static const EKString name("OpenGL Rendering Subsystem");
    return name;
}

EKRenderWindow* EKGraphicsDeviceGL::CreateRenderWindow(HWND window)
{
    return CreateRenderWindow(window, nullptr);
}

EKRenderWindow* EKGraphicsDeviceGL::CreateRenderWindow(HWND window, EKMap<EKString, EKString>* params)
{
    EKFile::WriteLogInfo("CreateRenderWindow开始");
    EKRenderWindowGL* renderWindow = new EKRenderWindowGL;
    renderWindow->SetGraphicsDevice(this);
    EKString name;
    // The window is named after its own address, which no other live window can share.
    name.Format("%p", (void*)renderWindow);
    renderWindow->Create(name, window, params);
    // A window without a context is still returned, so a non-null result does not prove that GL is
    // usable. The one-time set-up then waits for a later window that has a context.
    if (renderWindow->HasContext())
    {
        // Despite its name the flag is 0 until the one-time set-up has run and 1 from then on.
        if (!m_bFirstWindow)
        {
            InitGL();
            OneTimeContextInitialization();
            GLint largest = 0;
            glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
            m_nMaxFrameBufferSize = largest;
            m_bFirstWindow = 1;
        }
        // This state belongs to a GL context, so it is set for each window that has one, not just
        // the first. GL_NORMALIZE keeps normals at unit length under a scaled model-view matrix,
        // and GL_LEQUAL lets a later pass at the same depth draw over an earlier one.
        glShadeModel(GL_SMOOTH);
        glEnable(GL_NORMALIZE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    EKFile::WriteLogInfo("CreateRenderWindow结束");
    return renderWindow;
}

void EKGraphicsDeviceGL::OneTimeContextInitialization()
{
    // Separate specular colour is added after texturing, so a dark texture does not swallow the
    // highlights.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glEnable(GL_COLOR_SUM);
    glDisable(GL_DITHER);
}

void EKGraphicsDeviceGL::InitGL()
{
    // The limit is only a valid query with the extension; without it m_fMaxAnisotropy keeps its
    // earlier value.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_fMaxAnisotropy);
    m_pSupport->InitializeExtentions();
    // GL 2.0 made textures with sizes such as 300 x 200 part of the core. The flag is static and
    // only ever raised here, so it holds for the whole program, not just this device.
    if (m_pSupport->CheckMinGLVersion("2.0"))
        EKTextureData::ms_bSupportNoP2Tex = true;
}

EKTextureManager* EKGraphicsDeviceGL::CreateTextureManager()
{
    EKTextureManager* manager = new EKTextureManagerGL(m_pSupport.get());
    // Each call makes a further manager, recorded in m_TextureManagers; the one made in the
    // constructor is held separately in m_pTextureManager.
    m_TextureManagers.Add(manager);
    return manager;
}

unsigned EKGraphicsDeviceGL::GetGLTextureType(unsigned kind) const
{
    switch (kind)
    {
    case 1:
        return GL_TEXTURE_1D;
    case 2:
        return GL_TEXTURE_2D;
    case 3:
        return GL_TEXTURE_CUBE_MAP;
    default:
        // No GL texture target has the value 0, so callers can take it as "unknown kind".
        return 0;
    }
}

uint16_t EKGraphicsDeviceGL::GetNumTextureUnits() const
{
    return m_pSupport->IsSupportMultiTexture() ? (uint16_t)m_pSupport->GetMaxTextureUnitNum() : 1;
}

unsigned char EKGraphicsDeviceGL::IsSupportShader()
{
    return m_pSupport->IsSupportShader();
}

EKShader* EKGraphicsDeviceGL::createGpuProgram(const EKString& name)
{
    if (!IsSupportShader())
        return nullptr;
    // Programs are shared by name: asking twice for the same name gives the same object, so a
    // change made through one pointer shows through the other.
    if (EKShader* existing = getGpuProgram(name))
        return existing;
    EKShader* shader = new EKShaderGL;
    m_GpuPrograms[name] = shader;
    return shader;
}

void EKGraphicsDeviceGL::EnableFSAA(unsigned char enabled)
{
    // This switches multisampling in the current context only, so a context must be current.
    if (enabled)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}

unsigned char EKGraphicsDeviceGL::IsSupportTextureCompress()
{
    return m_pSupport && m_pSupport->IsSupportTextureCompress();
}

void EKGraphicsDeviceGL::SetSupportTextureCompress(unsigned char supported)
{
    if (m_pSupport)
        m_pSupport->SetSupportTextureCompress(supported != 0);
}

unsigned char EKGraphicsDeviceGL::IsSupportVBO()
{
    return m_pSupport && m_pSupport->IsSupportVBO();
}

unsigned char EKGraphicsDeviceGL::IsSupportFBO()
{
    return m_pSupport && m_pSupport->IsSupportFBO();
}

unsigned char EKGraphicsDeviceGL::IsSupportMultisample()
{
    return m_pSupport && m_pSupport->IsSupportMultisample();
}

void EKGraphicsDeviceGL::SetSupportFBO(unsigned char supported)
{
    if (m_pSupport)
        m_pSupport->SetSupportFBO(supported != 0);
}

EKString EKGraphicsDeviceGL::GetVenderName()
{
    return m_pSupport ? m_pSupport->GetVenderName() : EKString();
}

void EKGraphicsDeviceGL::GetGLVersionInfo(EKString& version, EKString& extensions)
{
    // Without a support object both strings keep what the caller put in them.
    if (!m_pSupport)
        return;
    version = m_pSupport->GetVersionInfo();
    extensions = m_pSupport->GetExtensions();
}

HGLRC EKGraphicsDeviceGL::GetCurrentContext()
{
    // The context methods from here to CreateContext all go through the support object; without
    // one the getters give null and the others do nothing.
    return m_pSupport ? m_pSupport->GetCurrentContext() : nullptr;
}

void EKGraphicsDeviceGL::SetCurrentContext(HGLRC context, HDC drawable)
{
    if (m_pSupport)
        m_pSupport->SetCurrentContext(context, drawable);
}

void EKGraphicsDeviceGL::EndCurrentContext(HGLRC context, HDC drawable)
{
    if (m_pSupport)
        m_pSupport->EndCurrentContext(context, drawable);
}

void EKGraphicsDeviceGL::ShareContext(HGLRC context)
{
    if (m_pSupport)
        m_pSupport->ShareContext(context);
}

void EKGraphicsDeviceGL::ReleaseContext(HGLRC context)
{
    if (m_pSupport)
        m_pSupport->ReleaseContext(context);
}

HGLRC EKGraphicsDeviceGL::CreateContext()
{
    return m_pSupport ? m_pSupport->CreateContext(nullptr) : nullptr;
}

EKGraphicsDeviceEx* EKGraphicsDeviceGL::GetExt()
{
    // The device keeps ownership, so the pointer is valid only as long as the device lives and
    // must not be deleted by the caller.
    return m_pExt.get();
}

} // namespace EKC

// C linkage and default visibility keep the symbol's name plain and exported, so it can be looked
// up by that name in a shared library.
extern "C" __attribute__((visibility("default"))) EKC::EKGraphicsDevice* CreateGraphicsDeviceGL()
{
    // Null is returned only when there is no memory for the device object itself; the plain new
    // expressions in its constructor report failure by throwing.
    return new (std::nothrow) EKC::EKGraphicsDeviceGL;
}
