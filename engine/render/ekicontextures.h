// EKIconTextures: screen pictures (marker icons, HUD images) read once per path.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace EKC {

class EKGraphicsDevice;
class EKImageData;
class EKTexture;

// The picture of a path is read on first use (its size known without a device) and becomes a
// texture of the device's texture manager when first drawn. A path that cannot be read stays
// unreadable until Clear.
class EKIconTextures
{
public:
    struct Icon
    {
        bool readable = false;
        int width = 0;
        int height = 0;
    };

    EKIconTextures();
    ~EKIconTextures();
    EKIconTextures(const EKIconTextures&) = delete;
    EKIconTextures& operator=(const EKIconTextures&) = delete;

    // Null for an empty path.
    const Icon* Get(const char* path);
    // The texture of a readable path; null otherwise or without a texture manager.
    EKTexture* GetTexture(EKGraphicsDevice* device, const char* path);
    // Gives every texture back.
    void Clear();

private:
    struct Entry
    {
        Icon icon;
        std::unique_ptr<EKImageData> image;
        EKTexture* texture = nullptr;
    };
    Entry* Find(const char* path);

    std::map<std::string, Entry> m_entries;
    EKGraphicsDevice* m_pDevice = nullptr;
};

} // namespace EKC
