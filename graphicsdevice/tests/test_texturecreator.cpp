// The process-wide texture factory.
#include <memory>

#include <gtest/gtest.h>

#include "ektexturecreatormanager.h"
#include "texturedoubles.h"

using namespace EKC;

TEST(TextureCreatorManager, RegistersAndWithdrawsOnlyTheGivenFactory)
{
    // The factory is shared by the whole process, so the test first drops whatever was registered
    // earlier. Instance then starts again without a creator.
    EKTextureCreatorManager::Release();
    EXPECT_EQ(EKTextureCreatorManager::Instance()->CreateTexture(), nullptr);

    GDTest::CountingTextureCreator creator;
    GDTest::CountingTextureCreator other;
    EKTextureCreatorManager::Instance()->SetCreator(&creator);
    std::unique_ptr<EKTexture> texture(EKTextureCreatorManager::Instance()->CreateTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->GetFilePath().IsEmpty());
    EXPECT_EQ(texture->GetTextureManager(), nullptr);

    // A null creator is ignored and the registered one stays in use. Withdrawing goes through
    // ResetCreator, which acts only when given the registered creator.
    EKTextureCreatorManager::Instance()->SetCreator(nullptr);
    EXPECT_NE(std::unique_ptr<EKTexture>(EKTextureCreatorManager::Instance()->CreateTexture()), nullptr);
    EKTextureCreatorManager::ResetCreator(&other);
    EXPECT_NE(std::unique_ptr<EKTexture>(EKTextureCreatorManager::Instance()->CreateTexture()), nullptr);
    EKTextureCreatorManager::ResetCreator(&creator);
    EXPECT_EQ(EKTextureCreatorManager::Instance()->CreateTexture(), nullptr);

    EKTextureCreatorManager::Instance()->SetCreator(&creator);
    // Releasing the manager forgets the creator too, without deleting it: it is a local object
    // here.
    EKTextureCreatorManager::Release();
    EXPECT_EQ(EKTextureCreatorManager::Instance()->CreateTexture(), nullptr);
    EKTextureCreatorManager::Release();
}
