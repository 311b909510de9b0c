// Label pictures of EKRenderWindowGL, painted on the CPU at the device's screen dpi.
#include "ekrenderwindowgl.h"

#include "ekgraphicsdevicegl.h"
#include "eklabelpaintergl.h"
#include "eksupportgl.h"

namespace EKC {

void EKRenderWindowGL::GenLabelImageData(EKImageData*& image, const EKString& text, const EKString& backgroundPath,
                                         EKLabelStyle* style)
{
    const EKGraphicsDeviceGL* device = dynamic_cast<EKGraphicsDeviceGL*>(m_pDevice);
    const float dpi = device ? device->GetSupport()->GetScreenDpi() : 96.0f;
    EKLabelPainterGL(dpi).GenLabelImageData(image, text, backgroundPath, style);
}

} // namespace EKC
