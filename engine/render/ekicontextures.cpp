/*
 * Caches images and their textures by path, in two stages: Find decodes a file when it is first
 * asked for, which is enough for Get to report its size, and GetTexture makes the texture at the
 * first draw. Clear hands the textures back to the device's manager, so the device must still
 * exist when Clear or the destructor runs.
 */
#include "ekicontextures.h"

#include "ekfile.h"
#include "ekgraphicsdevice.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ektexture.h"
#include "ektexturemanager.h"

namespace EKC {

EKIconTextures::EKIconTextures() = default;

EKIconTextures::~EKIconTextures()
{
    Clear();
}

void EKIconTextures::Clear()
{
    for (auto& entry : m_entries)
        if (entry.second.texture && m_pDevice && m_pDevice->GetTextureManager())
            m_pDevice->GetTextureManager()->RemoveTexture(entry.second.texture);
    m_entries.clear();
    m_pDevice = nullptr;
}

EKIconTextures::Entry* EKIconTextures::Find(const char* path)
{
    if (!path || !*path)
        return nullptr;
    auto found = m_entries.find(path);
    if (found != m_entries.end())
        return &found->second;
    // The entry is made before the file is tried, so a missing or unreadable path is remembered
    // and not read again until Clear.
    Entry& entry = m_entries[path];
    if (EKFile::IsExist(path)) {
        entry.image.reset(EKImgUtility::LoadImageData(path));
        if (entry.image && entry.image->GetWidth() > 0 && entry.image->GetHeight() > 0) {
            entry.icon.readable = true;
            entry.icon.width = entry.image->GetWidth();
            entry.icon.height = entry.image->GetHeight();
        } else {
            entry.image.reset();
        }
    }
    return &entry;
}

const EKIconTextures::Icon* EKIconTextures::Get(const char* path)
{
    Entry* entry = Find(path);
    return entry ? &entry->icon : nullptr;
}

EKTexture* EKIconTextures::GetTexture(EKGraphicsDevice* device, const char* path)
{
    Entry* entry = Find(path);
    if (!entry || entry->texture || !entry->icon.readable || !device || !device->GetTextureManager())
        return entry ? entry->texture : nullptr;
    // Textures belong to one device; a second one draws without them.
    if (m_pDevice && m_pDevice != device)
        return nullptr;
    m_pDevice = device;
    // A name of our own, so a texture of the same file elsewhere keeps its own settings.
    entry->texture = device->GetTextureManager()->GetTextureAndAddRef(EKString((std::string("icon:") + path).c_str()));
    // Filled only when the manager's texture has no image yet. Releasing gives up the decoded
    // pixels; the size stays available in icon.
    if (entry->texture && !entry->texture->IsLoaded() && entry->image)
        entry->texture->SetImageDataDirectly(entry->image.release());
    return entry->texture;
}

} // namespace EKC
