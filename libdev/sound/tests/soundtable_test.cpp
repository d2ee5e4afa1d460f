/*
 * Checks how sound definition text becomes table entries, and how those entries hand out samples.
 * Each test starts in the demo root with a new device and table, then fills the table from the
 * game's own definition files, from text written to a work file, or through addEntry. It then
 * looks entries up by name and checks their settings, picks sources, or makes and releases
 * instances. Malformed definitions are judged by what did or did not reach the table, and
 * unreadable files by the warnings they raise.
 */
#include "sound/device.hpp"
#include "sound/sample.hpp"
#include "sound/sampleinstance.hpp"
#include "sound/samplesource.hpp"
#include "sound/sounddata.hpp"
#include "sound/soundtable.hpp"
#include "sound/tests/soundfixture.hpp"

#include "base/tests/capturedwarnings.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace sndtest;

namespace
{
// The root member is built before SetUp runs and destroyed after TearDown, so relative sound paths
// resolve against the demo root for the whole test.
class SoundTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pDevice_ = openDevice();
        ASSERT_NE(pDevice_, nullptr);
        pTable_ = std::make_unique<SndSoundTable>(*pDevice_);
    }
    void TearDown() override
    {
        // The table was built on a reference to the device, so it has to go first.
        pTable_.reset();
        pDevice_.reset();
    }
    // Reads a definition file written into the work folder (named from the demo root).
    void read(const std::string& text)
    {
        const auto path = testsupport::workDir() / "fixture.dat";
        testsupport::writeFile(path, text);
        EXPECT_TRUE(readSoundDefinitions(SysPathName(path.string()), *pTable_));
    }

    InDemoRoot root_;
    std::unique_ptr<SndDevice> pDevice_;
    std::unique_ptr<SndSoundTable> pTable_;
};

// One complete source block. It has to follow a "source" line, and its own closing brace leaves
// the entry still open.
const char* const click = "    {\n        file sounds/gui/click.wav\n        quantity 0\n        streaming false\n"
                          "        volume 1\n        pan 0\n    }\n";
} // namespace

TEST_F(SoundTableTest, TheGamesDefinitionFilesAreRead)
{
    EXPECT_TRUE(readSoundDefinitions(SysPathName("sounds/gui/gui.dat"), *pTable_));
    ASSERT_NE(pTable_->find("CLICK"), nullptr) << "names are found without regard to case";
    const SndSoundEntry& clickEntry = *pTable_->find("click");
    EXPECT_TRUE(clickEntry.isFixedPriority());
    EXPECT_EQ(clickEntry.selection(), SndSoundEntry::SEQUENTIAL);
    ASSERT_EQ(clickEntry.sources().size(), 1u);
    EXPECT_EQ(clickEntry.sources()[0]->data().format(), WAV_PCM);
    EXPECT_GT(clickEntry.sources()[0]->data().duration(), 0.05f);

    // Both quality levels must define the same names with the same settings. Each file gets its
    // own table, because a name already present would keep its first definition and hide the
    // second file.
    for (const char* file : {"sounds/high_quality_sfx/snddef_22k.dat", "sounds/low_quality_sfx/snddef_11k.dat"})
    {
        SndSoundTable table(*pDevice_);
        EXPECT_TRUE(readSoundDefinitions(SysPathName(file), table));
        EXPECT_EQ(table.size(), 13u) << file << " (four effects, the goblin's three voice messages, six battle events)";
        const SndSoundEntry* pLaser = table.find("laser");
        ASSERT_NE(pLaser, nullptr) << file;
        EXPECT_FLOAT_EQ(pLaser->priority(), 0.6f);
        EXPECT_TRUE(pLaser->isPositional());
        EXPECT_EQ(pLaser->maxDistance(), 50.0f);
        EXPECT_EQ(pLaser->sources().size(), 3u);
        const SndSoundEntry* pHum = table.find("engine_hum");
        ASSERT_NE(pHum, nullptr);
        EXPECT_EQ(pHum->sources()[0]->data().format(), WAV_ADPCM);
        EXPECT_EQ(pHum->sources()[0]->spatialType(), FAKE_AMBIENT_POINT);
        EXPECT_FLOAT_EQ(table.find("alarm")->sources()[0]->pan(), -0.5f);
    }
    // Capturing starts only here, so the count covers the missing file alone.
    const CapturedWarnings warnings;
    EXPECT_TRUE(readSoundDefinitions(SysPathName("sounds/missing.dat"), *pTable_)) << "a missing file adds nothing";
    EXPECT_EQ(warnings.count(), 1u);
}

// One text holds all the malformed cases, so it also shows that reading recovers after each of
// them and goes on to the next entry.
TEST_F(SoundTableTest, MalformedLinesAreIgnoredAndTheFirstDefinitionWins)
{
    // The second "one" differs in priority and carries two sources. Had any of it been merged, the
    // entry would show priority 0.9 or three sources instead of 0.5 and one.
    read(std::string("entry one\n{\npriority 0.5\nchoice random\nsource stereo\n") + click +
         "}\n"
         "entry ONE\n{\npriority 0.9\nchoice random\nsource stereo\n" + click + "source stereo\n" + click +
         "}\n"
         "Entry capital\n{\npriority 0.5\nchoice random\n}\n"
         "entry upper\n{\nPRIORITY 0.5\nchoice random\n}\n"
         "entry 9lives\n{\npriority 0.5\nchoice random\n}\n"
         "entry values\n{\npriority 1.5\npriority -0.1\npriority 1.\npriority 1\nchoice whatever\nchoice sequential\n"
         "priority 0\n}\n"
         "entry early\n{\nsource stereo\n" + click + "priority 0.5\nchoice random\n}\n"
         "entry lost\n{\npriority 0.5\nchoice random\nsource stereo\n{\nfile sounds/gui/click.wav\nquantity 0\n"
         "volume 1\npan 0\n}\nsource loud\n" + click + "source point\n{\nfile sounds/gui/click.wav\nquantity 0\n"
         "streaming true\nminDistance 2\nmaxDistance 20\n}\n}\n"
         "entry nobrace\npriority 0.5\n");

    const SndSoundEntry* pOne = pTable_->find("one");
    ASSERT_NE(pOne, nullptr);
    EXPECT_FLOAT_EQ(pOne->priority(), 0.5f) << "the second \"one\" is ignored whole";
    EXPECT_EQ(pOne->sources().size(), 1u);
    // These four are absent for different reasons: the keyword "Entry" and the setting "PRIORITY"
    // are not matched in capitals, a name may not start with a digit, and an entry without its
    // opening brace is dropped.
    EXPECT_EQ(pTable_->find("capital"), nullptr);
    EXPECT_EQ(pTable_->find("upper"), nullptr);
    EXPECT_EQ(pTable_->find("9lives"), nullptr);
    EXPECT_EQ(pTable_->find("nobrace"), nullptr);

    const SndSoundEntry* pValues = pTable_->find("values");
    ASSERT_NE(pValues, nullptr);
    // An entry needs both priority and choice. Here 1 is the first priority accepted and
    // "sequential" the first choice accepted, which settles the entry, so the final "priority 0"
    // comes too late.
    EXPECT_EQ(pValues->priority(), 1.0f) << "1.5, -0.1 and \"1.\" are ignored; a later 0 changes nothing";
    EXPECT_EQ(pValues->selection(), SndSoundEntry::SEQUENTIAL);

    // A source before priority and choice does not take its block: its "}" ends the entry.
    const SndSoundEntry* pEarly = pTable_->find("early");
    // The brace that closed the entry came before its priority and choice lines, so those were
    // read outside any entry and nothing was added.
    EXPECT_EQ(pEarly, nullptr);

    // A block missing a value adds nothing; an unknown kind's "}" ends the entry; the point after it
    // is read at top level and lost.
    const SndSoundEntry* pLost = pTable_->find("lost");
    ASSERT_NE(pLost, nullptr);
    EXPECT_TRUE(pLost->sources().empty());
    // The point block asked for a maximum distance of 20, so zero shows that it never reached this
    // entry.
    EXPECT_EQ(pLost->maxDistance(), 0.0f);
    // The cast is needed because picking is not a const operation. An entry without sources must
    // answer null.
    EXPECT_EQ(const_cast<SndSoundEntry*>(pLost)->pickSample(), nullptr) << "nothing is read past the end";
}

TEST_F(SoundTableTest, AFileThatGivesNothingToPlayIsReportedOnceAndItsEntryStillReads)
{
    testsupport::writeFile(testsupport::workDir() / "text.wav", "not a sound at all, only words");
    const std::string noisy = (testsupport::workDir() / "text.wav").string();
    // Builds a block like the shared click one, but for a chosen file.
    const auto source = [](const std::string& file) {
        return "source stereo\n{\nfile " + file + "\nquantity 0\nstreaming false\nvolume 1\npan 0\n}\n";
    };
    // Must exist before the definitions are read, since the bad sound files are reported during
    // that read.
    CapturedWarnings warnings;
    read("entry gone\n{\npriority 0.5\nchoice random\n" + source("sounds/gui/gone.wav") + source("sounds/gui/gone.wav") +
         "}\nentry again\n{\npriority 0.5\nchoice random\n" + source("sounds/gui/gone.wav") +
         "}\nentry words\n{\npriority 0.5\nchoice random\n" + source(noisy) + "}\nentry fine\n{\npriority 0.5\n"
         "choice random\nsource stereo\n" + click + "}\n");
    EXPECT_TRUE(readSoundDefinitions(SysPathName("sounds/gui/nothing_here.dat"), *pTable_)) << "still a success";

    ASSERT_NE(pTable_->find("gone"), nullptr);
    EXPECT_EQ(pTable_->find("gone")->sources().size(), 2u) << "the sources are kept and play nothing";
    ASSERT_NE(pTable_->find("words"), nullptr);
    // Three bad files give three warnings: gone.wav once although three sources in two entries
    // name it, text.wav once, and the missing definition file once.
    EXPECT_EQ(warnings.count(), 3u) << warnings.text();
    const std::string text = warnings.text();
    EXPECT_NE(text.find("The sound file 'sounds/gui/gone.wav' cannot be read"), std::string::npos) << text;
    // The second search starts one character past the first hit, so finding nothing proves that
    // the name occurs exactly once.
    EXPECT_EQ(text.find("gone.wav", text.find("gone.wav") + 1), std::string::npos) << "once for all its sources";
    EXPECT_NE(text.find("text.wav' cannot be read or is not a WAV or MP3 sound"), std::string::npos) << text;
    EXPECT_NE(text.find("The sound definition file 'sounds/gui/nothing_here.dat' cannot be read"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("click.wav"), std::string::npos);
}

// Both blocks ask for streaming, but only the fake point gets it; the true point is loaded into
// memory regardless.
TEST_F(SoundTableTest, PointsAreAlwaysLoadedAndFakePointsMayStream)
{
    read("entry points\n{\npriority 0.5\nchoice sequential\n"
         "source point\n{\nfile sounds/gui/click.wav\nquantity 0\nstreaming true\nminDistance 2\nmaxDistance 20\n}\n"
         "source fake_point\n{\nfile sounds/gui/click.wav\nquantity 0\nstreaming true\nminDistance 3\n"
         "maxDistance 70\n}\n}\n");
    const SndSoundEntry* pEntry = pTable_->find("points");
    ASSERT_NE(pEntry, nullptr);
    ASSERT_EQ(pEntry->sources().size(), 2u);
    EXPECT_FALSE(pEntry->sources()[0]->isStreamed());
    EXPECT_TRUE(pEntry->sources()[0]->data().isLoaded());
    EXPECT_TRUE(pEntry->sources()[1]->isStreamed());
    // The entry reports 70, the larger of its sources' distances, 20 and 70.
    EXPECT_EQ(pEntry->maxDistance(), 70.0f);

    SndSampleSource& fake = *pEntry->sources()[1];
    SndSampleInstance* pInstance = fake.createInstance();
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pInstance->kind(), SndSampleInstance::POSITIONAL);
    EXPECT_EQ(pInstance->sample().kind(), STREAM);
    // The source's distances are checked on the sample only after this call, which carries them
    // over to the instance.
    fake.applySettings(*pInstance);
    EXPECT_EQ(pInstance->sample().minDistance(), 3.0f);
    EXPECT_EQ(pInstance->sample().maxDistance(), 70.0f);
    // An instance goes back to the source that created it; the pointer is then free to be reused
    // for the other source.
    fake.releaseInstance(pInstance);

    SndSampleSource& point = *pEntry->sources()[0];
    pInstance = point.createInstance();
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pInstance->sample().kind(), SAMPLE_3D);
    point.releaseInstance(pInstance);
}

// The position moves on before a source is returned, so three sources are picked in the order 1,
// 2, 0, 1, 2.
TEST_F(SoundTableTest, SequentialChoiceCyclesFromTheSecondSource)
{
    EXPECT_TRUE(readSoundDefinitions(SysPathName("sounds/high_quality_sfx/snddef_22k.dat"), *pTable_));
    SndSoundEntry& laser = *pTable_->find("laser");
    const auto& sources = laser.sources();
    const SndSampleSource* expected[] = {sources[1], sources[2], sources[0], sources[1], sources[2]};
    for (const SndSampleSource* pExpected : expected)
        EXPECT_EQ(laser.pickSample(), pExpected);

    SndSoundEntry& alarm = *pTable_->find("alarm");
    EXPECT_EQ(alarm.pickSample(), alarm.sources()[0]);

    // A random entry keeps to its sources.
    SndSoundEntry& random = pTable_->addEntry("Shuffle", 0.5f, false, SndSoundEntry::RANDOM);
    EXPECT_EQ(pTable_->find("shuffle"), &random);
    // Adding a name that differs only in case returns the existing entry rather than a second one.
    EXPECT_EQ(&pTable_->addEntry("SHUFFLE", 0.1f, true, SndSoundEntry::SEQUENTIAL), &random);
    // The same file three times still makes three separate sources, and picks are told apart by
    // address.
    for (int i = 0; i < 3; ++i)
        random.addSource2d(SysPathName("sounds/gui/click.wav"), 0, 1, 0, true);
    int seen[3] = {};
    for (int i = 0; i < 300; ++i)
    {
        const SndSampleSource* pPick = random.pickSample();
        for (int s = 0; s < 3; ++s)
            seen[s] += pPick == random.sources()[static_cast<std::size_t>(s)];
    }
    // A pick that was null or foreign would match no source and leave the sum below 300.
    EXPECT_EQ(seen[0] + seen[1] + seen[2], 300);
    // An even choice gives about 100 picks each with a standard deviation near 8, so a count of 50
    // or less is practically impossible by chance.
    for (int s : seen)
        EXPECT_GT(s, 50);
}

// The quantity caps how many instances of one source exist at once: with 1 the second request gets
// null until the first is released, while 0 sets no cap, as five live copies show.
TEST_F(SoundTableTest, AQuantityLimitRefusesAnotherCopy)
{
    EXPECT_TRUE(readSoundDefinitions(SysPathName("sounds/gui/gui.dat"), *pTable_));
    SndSampleSource& select = *pTable_->find("select")->pickSample();
    ASSERT_EQ(select.quantity(), 1);
    SndSampleInstance* pFirst = select.createInstance();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->kind(), SndSampleInstance::PLAIN);
    select.applySettings(*pFirst);
    EXPECT_FLOAT_EQ(pFirst->sample().volume(), 0.8f);
    pFirst->sample().play(1);
    EXPECT_TRUE(pFirst->sample().isPlaying());
    EXPECT_EQ(select.createInstance(), nullptr) << "a second copy while one exists";
    EXPECT_EQ(select.count(), 1);
    select.releaseInstance(pFirst);
    EXPECT_EQ(select.count(), 0);
    // Releasing the first copy, even though it was started and never stopped, frees its place for
    // another.
    SndSampleInstance* pAgain = select.createInstance();
    EXPECT_NE(pAgain, nullptr);
    select.releaseInstance(pAgain);

    SndSampleSource& click = *pTable_->find("click")->pickSample();
    ASSERT_EQ(click.quantity(), 0);
    SndSampleInstance* pCopies[5];
    // The assignment inside the check keeps each pointer, so that every copy can be released
    // below.
    for (auto*& pCopy : pCopies)
        EXPECT_NE(pCopy = click.createInstance(), nullptr);
    EXPECT_EQ(click.count(), 5);
    for (auto* pCopy : pCopies)
        click.releaseInstance(pCopy);
    EXPECT_EQ(click.count(), 0);
}

TEST_F(SoundTableTest, DefinitionsAreReadThroughThePackedArchive)
{
    // The build packs the demo game root into its own game root's "VL2.met"; the sound files
    // themselves come from disk.
    SysMetaFile::setMetaFileName(SysPathName((testsupport::gameRootDir() / "VL2.met").string()));
    SysMetaFile::setScrambleMode(1);
    // This switch is static and outlives the table, so it is turned off again as soon as the read
    // is done. The read is checked with EXPECT, which does not leave the test on failure, so the
    // reset still runs.
    SysMetaFile::setUseMetaFile(true);
    EXPECT_TRUE(readSoundDefinitions(SysPathName("sounds/gui/gui.dat"), *pTable_));
    SysMetaFile::setUseMetaFile(false);
    const SndSoundEntry* pClick = pTable_->find("click");
    ASSERT_NE(pClick, nullptr);
    ASSERT_EQ(pClick->sources().size(), 1u);
    EXPECT_TRUE(pClick->sources()[0]->data().isLoaded());
    EXPECT_GT(pClick->sources()[0]->data().duration(), 0.05f);
}
