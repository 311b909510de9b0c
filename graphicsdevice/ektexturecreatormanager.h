// EKTextureCreatorManager: the process-wide holder of the active device's texture factory.
#pragma once

namespace EKC {

class EKTexture;
class EKTextureCreator;

// The single instance lives in this shared library, so every module sees the same factory.
// The factory belongs to the device that registered it.
class EKTextureCreatorManager
{
public:
    // The instance, created on first use without a factory.
    static EKTextureCreatorManager* Instance();
    // Deletes the instance (not the factory).
    static void Release();
    // Clears the registered factory when it is exactly this one, so a device going away never
    // leaves a dangling factory behind.
    static void ResetCreator(EKTextureCreator* creator);

    // Registers a factory; null is ignored.
    void SetCreator(EKTextureCreator* creator);
    // A new texture from the factory, or null before one is registered.
    EKTexture* CreateTexture();

    EKTextureCreatorManager& operator=(const EKTextureCreatorManager& other) = default;

protected:
    EKTextureCreatorManager() = default;
    EKTextureCreatorManager(const EKTextureCreatorManager& other) = default;

private:
    EKTextureCreator* m_pCreator = nullptr;
    static EKTextureCreatorManager* m_pInstance;
};

// Deletes the factory singleton when the library holding it is unloaded.
class EKTextureCreatorManagerCleaner
{
public:
    EKTextureCreatorManagerCleaner() = default;
    ~EKTextureCreatorManagerCleaner();
};

} // namespace EKC
