// Multi-texturing techniques, the multi-texture files and the choice of an alternative.

#include "render/globaltexture.hpp"
#include "render/mtalternatives.hpp"
#include "render/mtenvironmentmap.hpp"
#include "render/mtgeneric.hpp"
#include "render/mtreplacecolour.hpp"
#include "render/mtsingletex.hpp"
#include "render/texturestage.hpp"

#include "effectsfixture.hpp"

#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "system/registry.hpp"

#include <sstream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

namespace
{
// Gives the tests multi-texture files to read, either the demo's own or short texts written on the
// spot, and devices with a chosen number of stages. Which technique was picked is mostly told by
// its quality and stage count.
class RenMultiTextureTest : public RenEffectsTest
{
protected:
    // The tests count on two alternatives in this file: three stages at quality 2, listed first,
    // and two stages at quality 1.
    static SysPathName demoFile() { return SysPathName(demoTextures() + "/stone.mtd"); }
    // A multi-texture file of the given text in the working folder.
    static SysPathName file(const std::string& text)
    {
        // Each call overwrites the same file, so its content must be used before the next call.
        // The tests also rely on the file being read afresh each time.
        testsupport::writeFile("effect.mtd", text);
        return SysPathName("effect.mtd");
    }
    // One block as text. The extra lines stand inside the braces ahead of the stages and must end
    // with their own line break. The first stage uses stone.tga and later ones detail.tga, so
    // block(1, 2) is quality 1 with one stage of each.
    static std::string block(int quality, int stages, const std::string& extra = "")
    {
        std::string text = "multitexture\n{\nquality " + std::to_string(quality) + "\n" + extra;
        for (int i = 0; i < stages; ++i)
            text += "stage\n{\ntexture " + std::string(i == 0 ? "stone.tga" : "detail.tga") + "\n}\n";
        return text + "}\n";
    }
    // The cast to a reference throws if the technique is of another class, so a wrong choice ends
    // the test at once. The pointer must be set.
    static RenMTGeneric& generic(const RenMultiTexture::Ptr& p) { return dynamic_cast<RenMTGeneric&>(*p); }
    // A game device, with the demo's global texture.
    void makeGlobalDevice(std::uint32_t stages)
    {
        // The old device goes first, so that two never exist side by side and the new stage count
        // is in place before the next one is made.
        pDevice_.reset();
        overrideStages(stages);
        testsupport::writeFile("fow.gtd", testsupport::readFile(demoModels() + "/fow/fow.gtd"));
        ctl_vector<SysPathName> paths;
        paths.push_back(SysPathName(demoTextures()));
        paths.push_back(SysPathName(testsupport::demoDir().string()));
        // The search paths are set before the device is made, because its constructor is already
        // given the global texture's file.
        RenTexManager::instance().setSearchPaths(paths);
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48, SysPathName("fow.gtd"));
    }
};
} // namespace

TEST_F(RenMultiTextureTest, TheDemoFileOnATwoStageDeviceGivesTheTwoStageAlternative)
{
    makeDevice(2);
    ASSERT_EQ(pDevice_->capabilities().maxTextureStages(), 2u);
    const CtlIntrusiveCountedPtr<RenIMTAlternatives> pAlternatives(new RenIMTAlternatives(demoFile()));
    ASSERT_EQ(pAlternatives->alternatives().size(), 2u);
    EXPECT_TRUE(pAlternatives->isGlobalTextureCompatible());
    // The first alternative needs three stages, one more than this device has, so the choice below
    // must fall on the second.
    EXPECT_EQ(pAlternatives->alternatives()[0]->stageCount(), 3u);

    const RenMultiTexture::Ptr chosen = RenMultiTexture::fromFile(demoFile(), pDevice_.get());
    ASSERT_TRUE(chosen.isSet());
    EXPECT_EQ(chosen->quality(), 1);
    EXPECT_EQ(chosen->stageCount(), 2u);
    EXPECT_EQ(chosen->texturesUsed(), 2u);
    EXPECT_EQ(chosen->texture(), RenTexManager::instance().createTexture("stone.tga"));
    // The chosen technique keeps hold of the alternatives it came from, so that a choice can be
    // made again for another device.
    EXPECT_TRUE(generic(chosen).alternativesPtr().isSet());
    // The list answers for the file, the technique for the choice that was made: both stages of
    // the device are in use here, so the answer is no.
    EXPECT_FALSE(chosen->isGlobalTextureCompatible());

    // Enough stages: the best; the registry may lower the stages the device is taken to have.
    makeDevice(4);
    EXPECT_EQ(RenMultiTexture::fromFile(demoFile(), pDevice_.get())->quality(), 2);
}

TEST_F(RenMultiTextureTest, RegistryStageLimitAndMissingFiles)
{
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    registry.setIntegerValue("display", "Max Texture Stages", 2, SysRegistry::CURRENT_USER);
    makeDevice(4);
    // The value is put back before the first expectation, so a failure can't leave the limit to
    // later tests. That the device still reports two stages below shows that it took the limit
    // over when it was made.
    registry.setIntegerValue("display", "Max Texture Stages", 0, SysRegistry::CURRENT_USER);
    EXPECT_EQ(pDevice_->capabilities().maxTextureStages(), 2u);
    EXPECT_EQ(RenMultiTexture::fromFile(demoFile(), pDevice_.get())->quality(), 1);
    // A missing file gives an empty pointer, which callers have to check for.
    EXPECT_FALSE(RenMultiTexture::fromFile(SysPathName("absent.mtd"), pDevice_.get()).isSet());
    // Nothing fits: no technique.
    EXPECT_FALSE(RenMultiTexture::fromFile(file(block(1, 3)), pDevice_.get()).isSet());
}

TEST_F(RenMultiTextureTest, WithTheGlobalTextureInTheSamePassOrNot)
{
    // Three stages: quality 2 needs four with the global texture, quality 1 three.
    makeGlobalDevice(3);
    // Without a global texture the stage counts below would prove nothing, so the test stops here
    // if it is absent.
    ASSERT_TRUE(pDevice_->hasGlobalTexture());
    RenMultiTexture::Ptr chosen = RenMultiTexture::fromFile(demoFile(), pDevice_.get());
    EXPECT_EQ(chosen->quality(), 1);
    EXPECT_TRUE(chosen->isGlobalTextureCompatible());

    // Two stages: nothing fits with it; without it quality 1, drawn with the global texture apart.
    makeGlobalDevice(2);
    // The earlier technique came from a device that is gone, so the file is chosen from again for
    // the new one.
    chosen = RenMultiTexture::fromFile(demoFile(), pDevice_.get());
    EXPECT_EQ(chosen->quality(), 1);
    EXPECT_FALSE(chosen->isGlobalTextureCompatible());

    // A file that refuses the global texture is chosen without it.
    makeGlobalDevice(3);
    // The refusal stands ahead of the block and holds for the file. Two stages and the global
    // texture would have fitted into three, so it is not the stage count that decides here.
    chosen = RenMultiTexture::fromFile(file("globaltexturecompatible false\n" + block(1, 2)), pDevice_.get());
    EXPECT_FALSE(chosen->isGlobalTextureCompatible());
}

TEST_F(RenMultiTextureTest, ChoiceAndAlphaOfTheBlocks)
{
    makeDevice(4);
    // Equal qualities: the earlier.
    RenMultiTexture::Ptr chosen = RenMultiTexture::fromFile(file(block(1, 1) + block(1, 2)), pDevice_.get());
    // Both blocks fit into four stages and have quality 1, so a single stage means the first was
    // taken.
    EXPECT_EQ(chosen->stageCount(), 1u);

    chosen = RenMultiTexture::fromFile(file(block(0, 1, "alphaoverride false\n")), pDevice_.get());
    // stone_a.tga has alpha of its own, as the case without an override shows further down. With
    // the override at false it must not count, and with true the technique has alpha whatever its
    // texture.
    chosen->setStageTexture(0, RenTexManager::instance().createTexture("stone_a.tga"));
    EXPECT_FALSE(chosen->hasAlpha());
    EXPECT_FALSE(chosen->isTranslucent());
    chosen = RenMultiTexture::fromFile(file(block(0, 1, "alphaoverride true\n")), pDevice_.get());
    EXPECT_TRUE(chosen->hasAlpha());
    EXPECT_TRUE(chosen->isTranslucent());
    // With neither a quality nor an override, the texture alone decides about alpha.
    chosen = RenMultiTexture::fromFile(file("multitexture\n{\nstage\n{\ntexture stone_a.tga\n}\n}\n"), pDevice_.get());
    EXPECT_TRUE(chosen->hasAlpha());
    EXPECT_TRUE(chosen->isTranslucent());

    // A line of the wrong length is skipped; reading goes on.
    chosen = RenMultiTexture::fromFile(file("multitexture extra\n" + block(3, 1)), pDevice_.get());
    // The first line has a second word and opens no block. The real block after it is still found,
    // which its quality of 3 shows.
    EXPECT_EQ(chosen->quality(), 3);
}

TEST_F(RenMultiTextureTest, StagesOnTheDevice)
{
    makeDevice(4);
    // No stages: stage 0 disabled.
    RenMultiTexture::Ptr none = RenMultiTexture::fromFile(file("multitexture\n{\n}\n"), pDevice_.get());
    EXPECT_EQ(none->stageCount(), 0u);
    none->applyStates(idevice(), false, false);
    // A disabled colour operation ends the chain of texture stages, so no texture left by an
    // earlier technique is drawn.
    EXPECT_EQ(stageState(0, TSS::colourOp), gfx::textureOp::disable);

    // Only clamp reaches the main texture: mirror gives wrap on stage 0; stage 1 keeps its own.
    const std::string two = "multitexture\n{\nstage\n{\ntexture stone.tga\naddressmode mirror\n}\n"
                            "stage\n{\ntexture detail.tga\ncolourop modulate2x\ncolourarg2 current\naddressmode mirror\n}\n}\n";
    RenMultiTexture::Ptr mirrored = RenMultiTexture::fromFile(file(two), pDevice_.get());
    mirrored->applyStates(idevice(), false, false);
    EXPECT_EQ(stageState(0, TSS::addressU), gfx::address::wrap);
    EXPECT_EQ(stageState(1, TSS::addressU), gfx::address::mirror);
    EXPECT_EQ(stageState(1, TSS::colourOp), gfx::textureOp::modulate2x);
    // The stage after the last one in use is switched off, or whatever was set there before would
    // be blended in.
    EXPECT_EQ(stageState(2, TSS::colourOp), gfx::textureOp::disable);

    // A new texture for stage 0 is drawn there.
    const RenTexture other = RenTexManager::instance().createTexture("stone_b.tga");
    // Taken before the change, since setStageTexture is expected to give the technique a new
    // serial.
    const std::uint32_t serial = mirrored->serial();
    mirrored->setStageTexture(0, other);
    EXPECT_NE(mirrored->serial(), serial);
    mirrored->applyStates(idevice(), false, false);
    // Compares addresses: the device must hold this very texture, not one that merely looks the
    // same.
    EXPECT_EQ(idevice()->pTextureStateManager()->texture(0), &other.body());

    // Clamp value 2: the generic technique clamps, single texturing only clamps for 1.
    mirrored->setClamp(2);
    mirrored->applyStates(idevice(), false, false);
    EXPECT_EQ(stageState(0, TSS::addressU), gfx::address::clamp);
    RenMTSingleTex single(RenTexManager::instance().createTexture("stone_a.tga"));
    single.setClamp(2);
    single.applyStates(idevice(), true, false);
    // The generic technique has just left clamp on this stage, so wrap shows that single texturing
    // sets the mode itself instead of leaving it alone.
    EXPECT_EQ(stageState(0, TSS::addressU), gfx::address::wrap);
    EXPECT_EQ(stageState(0, TSS::magFilter), gfx::filter::linear);
    EXPECT_EQ(stageState(0, TSS::alphaOp), gfx::textureOp::modulate);
    // Stage 1 was last in use with modulate2x, so it has to be switched off here.
    EXPECT_EQ(stageState(1, TSS::colourOp), gfx::textureOp::disable);
    single.setClamp(1);
    // With the two flags the other way round, the alpha operation changes from modulate to
    // selectArg2.
    single.applyStates(idevice(), false, true);
    EXPECT_EQ(stageState(0, TSS::addressV), gfx::address::clamp);
    EXPECT_EQ(stageState(0, TSS::alphaOp), gfx::textureOp::selectArg2);

    RenMTReplaceColour replace(RenTexManager::instance().createTexture("stone_a.tga"),
                               RenTexManager::instance().createTexture("stone.tga"));
    replace.applyStates(idevice(), true, false);
    EXPECT_EQ(stageState(0, TSS::colourOp), gfx::textureOp::selectArg2);
    // The colour texture sits on stage 1 and gets the result of stage 0, "current", as its second
    // argument. Stage 0 therefore has to be set up as well, although the colour comes from stage
    // 1.
    EXPECT_EQ(stageState(1, TSS::colourArg2), gfx::textureArg::current);
    EXPECT_EQ(stageState(1, TSS::alphaOp), gfx::textureOp::selectArg2);
    EXPECT_EQ(stageState(2, TSS::colourOp), gfx::textureOp::disable);
    EXPECT_TRUE(replace.hasAlpha());
    EXPECT_EQ(replace.stageTexture(1), replace.colourTexture());
    // The technique depends on its own colour texture, so stage 1 can't be given another.
    EXPECT_FALSE(replace.canReplaceStageTexture(1));

    // One stage (and the cache's extra one): nothing is set beyond them.
    makeDevice(1);
    // The technique was made while the four-stage device existed. It is handed the device with
    // each call, so it can be applied to the new one, where only stage 0 is there to be set.
    replace.applyStates(idevice(), true, false);
    EXPECT_EQ(stageState(0, TSS::colourOp), gfx::textureOp::selectArg2);
    // Without a device there are no stages to choose for, so even a good file gives no technique.
    EXPECT_FALSE(RenMultiTexture::fromFile(demoFile(), nullptr).isSet());
}

TEST_F(RenMultiTextureTest, SerialsDecideContent)
{
    const RenTexture stone = RenTexManager::instance().createTexture("stone.tga");
    RenMTEnvironmentMap a(stone);
    RenMTEnvironmentMap b(stone);
    // Serial 0 stands for a technique that has not been changed since it was made. Two such
    // techniques are the same if their textures and settings agree.
    EXPECT_EQ(a.serial(), 0u);
    EXPECT_TRUE(a.sameContent(b));
    // The texture is the one already there, yet the call still counts as a change. From then on a
    // differs from b, although both would draw alike.
    a.setStageTexture(0, stone);
    EXPECT_NE(a.serial(), 0u);
    EXPECT_FALSE(a.sameContent(b));
    EXPECT_FALSE(b.sameContent(a));

    RenMTSingleTex plain(stone);
    RenMTSingleTex clamped(stone);
    // Unlike a new stage texture, a clamp leaves the serial at 0. The comparison must therefore
    // look at the clamp itself, and the order puts clamp 0 before clamp 1.
    clamped.setClamp(1);
    EXPECT_FALSE(plain.sameContent(clamped));
    EXPECT_TRUE(plain.contentLess(clamped));
    EXPECT_EQ(clamped.serial(), 0u);

    std::ostringstream out;
    out << plain << a;
    // rfind with position 0 matches only at the very start, so this checks how the text begins.
    EXPECT_EQ(out.str().rfind("plain single-texturing with texture ", 0), 0u);
    EXPECT_NE(out.str().find("plain single-texturing with environment map texture "), std::string::npos);
}

TEST_F(RenMultiTextureTest, PersistedTechniquesReadBackAndAreChosenAgain)
{
    // What is written and read are pointers to the base class, so the concrete classes have to be
    // registered before the first of them passes through a stream.
    Persistence::instance().registerClass<RenMTGeneric>();
    Persistence::instance().registerClass<RenMTSingleTex>();
    makeDevice(4);
    RenMultiTexture::Ptr best = RenMultiTexture::fromFile(demoFile(), pDevice_.get());
    // Any quality but 2 makes the rest pointless, so the test stops and prints what the device can
    // do.
    ASSERT_EQ(best->quality(), 2) << pDevice_->capabilities();
    const RenMultiTexture::Ptr single(new RenMTSingleTex(RenTexManager::instance().createTexture("stone_b.tga")));

    std::stringstream bytes;
    {
        // The block ends the output stream before the bytes are read back.
        PerOstream out(bytes);
        out << best << single;
    }
    RenMultiTexture::Ptr generic;
    RenMultiTexture::Ptr plain;
    {
        // Reading must follow the order of writing, first the generic technique, then the single
        // one.
        PerIstream in(bytes);
        in >> generic >> plain;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    // The two are compared by their printed text, because the serial of the one read back differs
    // and sameContent would go by that.
    std::ostringstream printedBest, printedBack;
    printedBest << *best;
    printedBack << *generic;
    EXPECT_EQ(printedBack.str(), printedBest.str());
    EXPECT_NE(generic->serial(), best->serial());
    EXPECT_EQ(plain->texture(), single->texture());
    // The single technique was never changed, so it comes back with serial 0 and is still compared
    // by its content.
    EXPECT_EQ(plain->serial(), 0u);

    // On a device of two stages the alternatives read back give the two-stage one.
    makeDevice(2);
    // The technique was saved at quality 2, which needs three stages. Its alternatives came along
    // in the stream, so the two-stage one can be picked without the file.
    const RenMultiTexture::Ptr replacement = generic->afterPersistentLoad(pDevice_.get());
    ASSERT_TRUE(replacement.isSet());
    EXPECT_EQ(replacement->quality(), 1);
    // Plain single texturing has no alternatives to pick from and gives no replacement, so an
    // empty result here is not a failure.
    EXPECT_FALSE(plain->afterPersistentLoad(pDevice_.get()).isSet());
}
