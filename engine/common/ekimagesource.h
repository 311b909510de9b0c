// EKImageSource and its two kinds: where a texture's picture comes from (a path or an image).
#pragma once

#include <memory>

#include "ekimagedata.h"
#include "ekstring.h"

namespace EKC {

// The source of a texture's picture; the texture manager asks its kind and then the kind's data.
class EKImageSource
{
public:
    enum Type
    {
        PATH_SOURCE = 0,
        BUFFER_SOURCE = 1
    };

    virtual ~EKImageSource() = default;
    // 0 path source, 1 buffer source.
    virtual int GetType() const = 0;
    virtual EKImageSource* Clone() const = 0;

    // An asynchronously loaded source leaves loading to the engine's loader threads.
    bool IsAsynLoaded() const { return m_bAsynLoaded; }
    void SetAsynLoaded(bool bAsyn) { m_bAsynLoaded = bAsyn; }

private:
    bool m_bAsynLoaded = false;
};

// A picture file named by its path.
class EKPathImageSource : public EKImageSource
{
public:
    EKPathImageSource() = default;
    explicit EKPathImageSource(const EKString& path) : m_strPath(path) {}

    int GetType() const override { return PATH_SOURCE; }
    EKImageSource* Clone() const override { return new EKPathImageSource(*this); }

    const EKString& GetImagePath() const { return m_strPath; }
    void SetImagePath(const EKString& path) { m_strPath = path; }

private:
    EKString m_strPath;
};

// A picture already in memory, owned by the source.
class EKBufferImageSource : public EKImageSource
{
public:
    EKBufferImageSource() = default;
    // Takes the image over.
    explicit EKBufferImageSource(EKImageData* pImage) : m_pImage(pImage) {}
    EKBufferImageSource(const EKBufferImageSource& other);
    EKBufferImageSource& operator=(const EKBufferImageSource& other);

    int GetType() const override { return BUFFER_SOURCE; }
    EKImageSource* Clone() const override { return new EKBufferImageSource(*this); }

    // The image or null.
    EKImageData* GetImageData() const { return m_pImage.get(); }
    // Takes the image over, deleting the one held before.
    void SetImageDataDirectly(EKImageData* pImage) { m_pImage.reset(pImage); }

private:
    std::unique_ptr<EKImageData> m_pImage;
};

} // namespace EKC
