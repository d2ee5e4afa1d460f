// Lights written to a stream and read back as unregistered lights of the same kind.

#include "render/impl/ilight.hpp"
#include "render/light.hpp"

#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace
{
// Handle classes and record classes are both registered, since a stream holding a light names one
// of each, as the byte checks below show for the sun.
void registerLights()
{
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<RenDirectionalLight>();
    persistence.registerClass<RenPointLight>();
    persistence.registerClass<RenIDirectionalLight>();
    persistence.registerClass<RenIPointLight>();
}

// Writes the light through its base pointer, so the concrete class has to come back from the
// stream itself. The result is null when the object read is not a T.
template <class T>
std::unique_ptr<T> roundTrip(const RenLight* pLight, std::string* pBytes = nullptr)
{
    std::stringstream bytes;
    {
        // The inner scope ends the writer before the bytes are copied or read.
        PerOstream out(bytes);
        out << pLight;
    }
    if (pBytes)
        *pBytes = bytes.str();
    RenLight* pRead = nullptr;
    PerIstream in(bytes);
    in >> pRead;
    EXPECT_FALSE(in.failed()) << in.errorText();
    std::unique_ptr<RenLight> owned(pRead);
    T* pTyped = dynamic_cast<T*>(pRead);
    // Ownership moves to the typed pointer only when the cast succeeds; otherwise `owned` deletes
    // the light on return.
    if (pTyped)
        owned.release();
    return std::unique_ptr<T>(pTyped);
}
} // namespace

TEST(RenLightPersistence, DirectionalAndPointLightsReadBackThroughTheHandleClass)
{
    registerLights();
    RenDirectionalLight sun;
    sun.setColour(RenColour(0.9f, 0.8f, 0.7f, 0.5f));
    sun.setDirection(MexVec3(0, -0.6f, 0.8f));
    sun.turnOff();
    std::string bytes;
    const std::unique_ptr<RenDirectionalLight> pSun = roundTrip<RenDirectionalLight>(&sun, &bytes);
    ASSERT_TRUE(pSun);
    EXPECT_EQ(pSun->colour().g(), 0.8f);
    EXPECT_EQ(pSun->colour().alpha(), 0.5f);
    EXPECT_EQ(pSun->direction().y(), -0.6f);
    EXPECT_FALSE(pSun->isOn());
    // Registration is not part of what is restored: the light comes back with no index and no
    // manager.
    EXPECT_EQ(pSun->record().index(), RenILight::noIndex);
    EXPECT_EQ(pSun->record().manager(), nullptr);
    // Class names go with the pointers.
    EXPECT_NE(bytes.find("RenDirectionalLight"), std::string::npos);
    // Neither class name contains the other, so each search proves a name of its own.
    EXPECT_NE(bytes.find("RenIDirectionalLight"), std::string::npos);

    RenPointLight lamp(50);
    lamp.setPosition(MexPoint3d(1, 2, 3));
    lamp.setLinearAttenuation(0.5f);
    const float intensity = lamp.totalIntensity();
    const std::unique_ptr<RenPointLight> pLamp = roundTrip<RenPointLight>(&lamp);
    ASSERT_TRUE(pLamp);
    EXPECT_EQ(&pLamp->attenuatedRecord(), &pLamp->record());
    EXPECT_EQ(pLamp->position().z(), 3.0f);
    EXPECT_EQ(pLamp->range(), 50.0f);
    // Range 50 gives 1 / 50 = 0.02.
    EXPECT_FLOAT_EQ(pLamp->attenuatedRecord().reciprocalRange(), 0.02f);
    EXPECT_EQ(pLamp->attenuatedRecord().constantAttenuation(), 0.0f);
    EXPECT_EQ(pLamp->attenuatedRecord().linearAttenuation(), 0.5f);
    // This test sets just the linear term; the constant 0 and quadratic 0.3 were already in the
    // lamp.
    EXPECT_EQ(pLamp->attenuatedRecord().quadraticAttenuation(), 0.3f);
    EXPECT_TRUE(pLamp->isOn());
    // The cached intensity is not written: computed again, it is the same.
    EXPECT_FLOAT_EQ(pLamp->totalIntensity(), intensity);
}
