// EKStyleTexture: the picture a style's texture parameter names, held between frames.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKTexture;
class EKTextureManager;
class EKTextureParam;

// Fetched through the device's texture manager (registered under the path, repeating) and held
// with one reference until the path changes, the parameter says the texture changed, or the
// holder goes. An unreadable picture (the loader logs it) is not tried again until then.
class EKStyleTexture
{
public:
    EKStyleTexture() = default;
    ~EKStyleTexture();
    EKStyleTexture(const EKStyleTexture&) = delete;
    EKStyleTexture& operator=(const EKStyleTexture&) = delete;

    // The loaded picture of the parameter; null for none, no path or an unreadable picture.
    EKTexture* Get(EKTextureManager* textures, EKTextureParam* param);

private:
    void Drop();

    EKTextureManager* m_pTextures = nullptr;
    EKTexture* m_pTexture = nullptr;
    EKString m_strPath;
    bool m_bFailed = false;
};

} // namespace EKC
