/*
 * Test textures report their own destruction to a shared, mutex-guarded tally, so a test can count
 * deletions by name or in total. The manager creates such textures and keeps them in its name map
 * under the manager's mutex, with both lookup calls going through one find-or-create routine. The
 * tally is held by plain pointer and must outlive the textures that report to it.
 */
#include "texturedoubles.h"

using EKC::EKString;
using EKC::EKTexture;

namespace GDTest {

void TextureDeaths::Record(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_byName[name];
    ++m_nTotal;
}

int TextureDeaths::Total() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nTotal;
}

int TextureDeaths::Of(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_byName.find(name);
    // A name that was never recorded counts as 0, and the lookup adds no entry for it.
    return it == m_byName.end() ? 0 : it->second;
}

CountingTexture::CountingTexture(const EKString& name, EKC::EKTextureManager* manager, TextureDeaths* deaths)
    : EKTexture(name, manager), m_pDeaths(deaths)
{
}

CountingTexture::~CountingTexture()
{
    // The base part is still intact while this body runs, so the name can be read here. A null
    // tally turns reporting off.
    if (m_pDeaths)
        m_pDeaths->Record(GetFilePath().Cstr());
}

EKTexture* RegistryTextureManager::FindOrRegister(const EKString& name, bool addRef)
{
    if (name.IsEmpty())
        return nullptr;
    // One lock spans the lookup, the creation and the added reference, so two threads asking for
    // the same new name cannot both create a texture for it.
    std::lock_guard<EKC::EKMutex> lock(m_Mutex);
    EKTexture* texture = nullptr;
    if (!m_TextureMap.Lookup(name, texture))
    {
        texture = new CountingTexture(name, this, m_pDeaths);
        m_TextureMap.SetAt(name, texture);
    }
    if (addRef)
        texture->AddRef();
    return texture;
}

EKTexture* RegistryTextureManager::GetTexture(const EKString& name)
{
    return FindOrRegister(name, false);
}

EKTexture* RegistryTextureManager::GetTextureAndAddRef(const EKString& name)
{
    return FindOrRegister(name, true);
}

EKTexture* RegistryTextureManager::CreateTexture(const EKString& name)
{
    return new CountingTexture(name, this, m_pDeaths);
}

EKTexture* RegistryTextureManager::AddNewTexture(const EKString& name)
{
    if (name.IsEmpty())
        return nullptr;
    std::lock_guard<EKC::EKMutex> lock(m_Mutex);
    EKTexture* texture = new CountingTexture(name, this, m_pDeaths);
    m_TextureMap.SetAt(name, texture);
    return texture;
}

int RegistryTextureManager::RegisteredCount()
{
    std::lock_guard<EKC::EKMutex> lock(m_Mutex);
    return m_TextureMap.GetCount();
}

EKTexture* CountingTextureCreator::CreateTexture()
{
    return new CountingTexture(EKString(), nullptr, m_pDeaths);
}

} // namespace GDTest
