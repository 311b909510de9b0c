// EKGlobe3DScene's high-resolution picture: the current view rendered once off screen.
#include "ekglobe3dscene.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <thread>

#include "ek3dwindow.h"
#include "ekfile.h"
#include "ekframebuffer.h"
#include "ekframebufferattachment.h"
#include "ekglobetiles.h"
#include "ekgraphicsdevice.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekrenderbuffer.h"
#include "ekrenderwindow.h"
#include "ekviewport.h"

namespace EKC {

namespace {

// Upper bound for the tile wait in OutputHighPic; the loop there ends earlier once the tile loader
// is idle.
const int kLoadWaitSeconds = 20;

// Compares the text after the last dot without regard to case: "shot.PNG" gives "png" and passes.
// In "maps.v2/shot" a slash follows the last dot, so the dot belongs to a folder and the path is
// refused.
bool IsPictureExtension(const EKString& path)
{
    std::string text = path.Str();
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos || text.find('/', dot) != std::string::npos)
        return false;
    std::string ext = text.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "bmp";
}

// Sets the render window to a size for as long as it lives, and back.
class WindowSize
{
public:
    // The old size is read in the initialiser list, before Apply overwrites it, so that the
    // destructor can put it back on whichever way the scope is left.
    WindowSize(EKRenderWindow* window, uint32_t width, uint32_t height)
        : m_pWindow(window), m_nWidth(window->GetWidth()), m_nHeight(window->GetHeight())
    {
        Apply(width, height);
    }
    ~WindowSize() { Apply(m_nWidth, m_nHeight); }

private:
    void Apply(uint32_t width, uint32_t height)
    {
        m_pWindow->SetWidth(width);
        m_pWindow->SetHeight(height);
        m_pWindow->UpdateDimensions();
    }
    EKRenderWindow* m_pWindow;
    uint32_t m_nWidth;
    uint32_t m_nHeight;
};

} // namespace

bool EKGlobe3DScene::OutputHighPic(EKViewport* viewport, bool, int width, int height, const EKString& path,
                                   HighPicProgressFunc progress, int64_t context, int)
{
    EKGraphicsDevice* device = m_pWindow ? m_pWindow->GetGraphicsDevice() : nullptr;
    EKRenderWindow* window = m_pWindow ? m_pWindow->GetRenderWindow() : nullptr;
    if (!viewport)
        viewport = m_pViewport;
    // All checks that need no device objects come first, so a refused call changes neither the
    // window nor the scene and never calls progress.
    if (!device || !window || !viewport || width <= 0 || height <= 0)
        return false;
    // Refused rather than clamped: the caller tells the user the size is too large.
    const int largest = device->GetMaxFrameBufferSize();
    if (width > largest || height > largest) {
        EKFile::WriteLogInfo("OutputHighPic: %d x %d exceeds the device's %d", width, height, largest);
        return false;
    }
    const EKString folder = EKFile::GetDir(path);
    // A path without a folder part is accepted as it is; a named folder must already exist, since
    // none is created here.
    if (!IsPictureExtension(path) || (!folder.IsEmpty() && !EKFile::IsExist(folder)))
        return false;
    std::unique_ptr<EKImageData> image(new EKImageData);
    if (!image->CreateData(width, height, EKPF_BYTE_BGR))
        return false;
    if (progress)
        progress(context, 0);

    // Device objects are created in the current context, so the window's has to be made current
    // first.
    window->SetCurrent();
    std::unique_ptr<EKRenderBuffer> colour(device->createRenderBuffer());
    std::unique_ptr<EKRenderBuffer> depth(device->createRenderBuffer());
    // Declared after the two render buffers and so destroyed before them: the frame buffer refers
    // to both through its attachments.
    std::unique_ptr<EKFrameBuffer> target(device->createFrameBuffer());
    if (!colour || !depth || !target)
        return false;
    colour->setSize(width, height);
    colour->setFormat(EKPF_BYTE_BGRA);
    depth->setSize(width, height);
    depth->setFormat(EKPF_DEPTH24);
    target->setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(colour.get()));
    target->setAttachment(EKFrameBuffer::DEPTH_BUFFER, EKFrameBufferAttachment(depth.get()));

    std::function<void(EKViewport*)> drawn;
    // Swapping with an empty function silences the frame callback while the picture is drawn; the
    // second swap below hands it back.
    std::swap(drawn, m_FrameDrawn);
    {
        // Lives to the end of this block, so the window has its old size again before Refresh asks
        // for a normal frame.
        WindowSize size(window, (uint32_t)width, (uint32_t)height);
        target->bind();
        auto frame = [&] {
            device->BeginFrame();
            viewport->BeginFrame();
            RenderFrame(viewport);
            viewport->EndFrame();
            device->EndFrame();
        };
        // The tiles of this view load first; the loader's results are taken in every frame.
        const auto start = std::chrono::steady_clock::now();
        // Runs before the first idle test, because a loader that has not yet seen this view at the
        // new size could look idle.
        frame();
        // When the time is up the picture is taken with the tiles that have arrived; that is not
        // treated as a failure.
        while (!m_pTiles->IsLoaderIdle() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(kLoadWaitSeconds)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            frame();
        }
        frame();
        // Must come before unbind, while the off-screen target is still the one being read.
        device->FetchPixel(image->GetData(), width, height);
        target->unbind();
    }
    std::swap(drawn, m_FrameDrawn);
    Refresh();

    const bool saved = EKImgUtility::SaveImageFile(image.get(), path);
    if (!saved)
        EKFile::WriteLogInfo("OutputHighPic: could not write %s", path.Cstr());
    // A run that gets this far reports 0 and then 100, the latter even if the file could not be
    // written; only the return value tells success.
    if (progress)
        progress(context, 100);
    return saved;
}

} // namespace EKC
