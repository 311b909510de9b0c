#include "ektexturecreatormanager.h"

#include <mutex>

#include "ektexturecreator.h"

namespace EKC {

EKTextureCreatorManager* EKTextureCreatorManager::m_pInstance = nullptr;

namespace {

// Guards the instance and its factory pointer: textures may be created from loader threads
// while a device registers or withdraws its factory. Defined before the cleaner, so it
// outlives it.
std::mutex s_singletonMutex;
EKTextureCreatorManagerCleaner s_cleaner;

} // namespace

EKTextureCreatorManager* EKTextureCreatorManager::Instance()
{
    std::lock_guard<std::mutex> lock(s_singletonMutex);
    if (!m_pInstance)
        m_pInstance = new EKTextureCreatorManager();
    return m_pInstance;
}

void EKTextureCreatorManager::Release()
{
    std::lock_guard<std::mutex> lock(s_singletonMutex);
    delete m_pInstance;
    m_pInstance = nullptr;
}

void EKTextureCreatorManager::ResetCreator(EKTextureCreator* creator)
{
    std::lock_guard<std::mutex> lock(s_singletonMutex);
    if (m_pInstance && m_pInstance->m_pCreator == creator)
        m_pInstance->m_pCreator = nullptr;
}

void EKTextureCreatorManager::SetCreator(EKTextureCreator* creator)
{
    if (!creator)
        return;
    std::lock_guard<std::mutex> lock(s_singletonMutex);
    m_pCreator = creator;
}

EKTexture* EKTextureCreatorManager::CreateTexture()
{
    std::lock_guard<std::mutex> lock(s_singletonMutex);
    return m_pCreator ? m_pCreator->CreateTexture() : nullptr;
}

EKTextureCreatorManagerCleaner::~EKTextureCreatorManagerCleaner()
{
    EKTextureCreatorManager::Release();
}

} // namespace EKC
