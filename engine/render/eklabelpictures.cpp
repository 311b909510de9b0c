/*
 * Paints a label's text and style into a texture through the render window and keeps one texture
 * per owner. Get hashes text and style into a key and repaints when that key differs from the
 * stored one. It also marks the entry as used, and Sweep erases entries left unmarked since the
 * previous sweep, so a picture survives while it is asked for between sweeps.
 */
#include "eklabelpictures.h"

#include "ekfnvhash.h"
#include "ekgraphicsdevice.h"
#include "ekimagedata.h"
#include "eklabelstyle.h"
#include "ekrenderwindow.h"
#include "ektexture.h"
#include "ektexturemanager.h"

namespace EKC {

namespace {

// Values read from the style are hashed in a fixed order. A property that changes the picture but
// is not added here would leave the old picture in place after an edit. The style must have a text
// style, which is dereferenced directly.
uint64_t KeyOf(const char* text, const EKLabelStyle& style)
{
    EKFnvHash key;
    key.Add(text);
    const EKTextStyle& t = *style.GetTextStyle();
    key.Add(t.GetFaceName().Cstr());
    for (double v : {t.GetFontSize(), t.GetAngle()})
        key.Add(v);
    for (int v : {t.GetFontWeight(), t.GetFontOutlineWeight(), t.GetWeight(), t.GetAlign(), t.GetLineGap()})
        key.Add(v);
    for (float v : {t.GetScale(), t.GetCharacterExtraGap()})
        key.Add(v);
    for (const EKColor3& c : {t.GetForeColor(), t.GetOutLineColor(), t.GetBackColor()})
        key.Add(c);
    for (float v : {style.GetRowGap(), style.GetOutlineWidth(), style.GetHMargin(), style.GetVMargin()})
        key.Add(v);
    key.Add(style.GetBkEffect());
    for (const EKColor3& c : {style.GetBkBeginColor(), style.GetBkMiddleColor(), style.GetBkEndColor(),
                              style.GetOutlineColor()})
        key.Add(c);
    return key.Get();
}

} // namespace

EKLabelPictures::EKLabelPictures() = default;
EKLabelPictures::~EKLabelPictures() = default;

bool EKLabelPictures::IsFramed(const EKLabelStyle* style)
{
    if (!style)
        return false;
    if (style->GetBkEffect() != 0)
        return true;
    // With effect 0 the alpha counts too: white at alpha 0.5 is framed.
    const EKColor3& c = style->GetBkBeginColor();
    return c.r != 1.0f || c.g != 1.0f || c.b != 1.0f || c.a != 1.0f;
}

EKTexture* EKLabelPictures::Get(EKGraphicsDevice* device, const void* owner, const char* text,
                                const EKLabelStyle& style)
{
    // Returning here leaves the owner's entry unmarked, so the picture of a label whose text
    // became empty goes at a following Sweep.
    if (!device || !m_pWindow || !text || !*text || !device->GetTextureManager())
        return nullptr;
    const uint64_t key = KeyOf(text, style);
    Entry& entry = m_Entries[owner];
    entry.used = true;
    // A new entry has key 0 and no texture, so the texture test keeps a hash of 0 from matching
    // it.
    if (entry.texture && entry.key == key)
        return entry.texture.get();
    entry.key = key;
    // Dropped before painting, so a failed attempt leaves no outdated picture and the next Get
    // tries again.
    entry.texture.reset();
    EKImageData* image = nullptr;
    // The painter only reads the style.
    m_pWindow->GenLabelImageData(image, EKString(text), EKString(), const_cast<EKLabelStyle*>(&style));
    // Takes ownership at once, so the early returns below free the image.
    std::unique_ptr<EKImageData> owned(image);
    if (!owned || !owned->HasPixels())
        return nullptr;
    entry.texture.reset(device->GetTextureManager()->CreateTexture(EKString()));
    if (!entry.texture)
        return nullptr;
    entry.texture->SetImageDataCopy(owned.get());
    entry.texture->m_nLoadState = 4;
    return entry.texture.get();
}

void EKLabelPictures::Sweep()
{
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        if (!it->second.used) {
            it = m_Entries.erase(it);
        } else {
            // A picture asked for before one sweep survives it, and the next sweep erases it
            // unless Get marks it again.
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace EKC
