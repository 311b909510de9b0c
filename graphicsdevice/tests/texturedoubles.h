// Texture doubles for device tests: a registry manager, a counting texture and a creator.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "ektexture.h"
#include "ektexturecreator.h"
#include "ektexturemanager.h"

namespace GDTest {

// Records every texture destruction by the texture's name; safe from any thread.
class TextureDeaths
{
public:
    void Record(const std::string& name);
    int Total() const;
    int Of(const std::string& name) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_byName;
    int m_nTotal = 0;
};

// A texture that reports its destruction; it has no GPU side.
class CountingTexture : public EKC::EKTexture
{
public:
    CountingTexture(const EKC::EKString& name, EKC::EKTextureManager* manager, TextureDeaths* deaths);
    ~CountingTexture() override;

    bool downloadGpuData(EKC::EKImageData&) const override { return false; }

private:
    TextureDeaths* m_pDeaths;
};

// A manager with the registry rules of a device's manager: GetTexture registers without a
// reference, GetTextureAndAddRef adds one, CreateTexture does not register, AddNewTexture
// replaces the entry without deleting the texture it held.
class RegistryTextureManager : public EKC::EKTextureManager
{
public:
    explicit RegistryTextureManager(TextureDeaths* deaths = nullptr) : m_pDeaths(deaths) {}

    EKC::EKTexture* GetTexture(const EKC::EKString& name) override;
    EKC::EKTexture* GetTextureAndAddRef(const EKC::EKString& name) override;
    EKC::EKTexture* CreateTexture(const EKC::EKString& name) override;
    EKC::EKTexture* AddNewTexture(const EKC::EKString& name) override;

    int RegisteredCount();

protected:
    TextureDeaths* m_pDeaths;

private:
    EKC::EKTexture* FindOrRegister(const EKC::EKString& name, bool addRef);
};

// A factory of counting textures (empty name, no manager).
class CountingTextureCreator : public EKC::EKTextureCreator
{
public:
    explicit CountingTextureCreator(TextureDeaths* deaths = nullptr) : m_pDeaths(deaths) {}
    EKC::EKTexture* CreateTexture() override;

private:
    TextureDeaths* m_pDeaths;
};

} // namespace GDTest
