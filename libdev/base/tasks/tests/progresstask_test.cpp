// Weighted progress tasks: the multiplier, the tracker's shares of the bar, the repository and
// its timings file.

#include "base/progressreporter.hpp"
#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "base/tasks/progresstracker.hpp"
#include "persistence/tests/perfixture.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

using pertest::hex;

namespace
{
// Keeps the positions that reach doReport, after the base class has applied its limits, so a test
// can check where the bar really stood.
class Recorder : public BaseProgressReporter
{
public:
    std::vector<float> positions;

protected:
    float doReport(float position) override
    {
        positions.push_back(position);
        return 0;
    }
    void doRefresh() override {}
};

// Saves the repository as a top-level pointer, the form readRepository expects. The inner scope
// ends the PerOstream before the bytes are taken from the target.
std::string written(const BaseProgressTaskRepository& repository)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << &repository;
    }
    return target.str();
}

// The caller owns the result and deletes it. The error text is copied out because the stream that
// holds it ends with this function.
BaseProgressTaskRepository* readRepository(std::istream& source, std::string* pError = nullptr)
{
    PerIstream in(source);
    BaseProgressTaskRepository* pRepository = nullptr;
    in >> pRepository;
    if (pError)
        *pError = in.errorText();
    return pRepository;
}
} // namespace

TEST(BaseProgressTask, multiplierIsAMovingAverageOfSecondsPerUnit)
{
    BaseProgressTask task("Load_Models", 2.0);
    // One unit of work took 4 seconds: 0.75 x 2.0 + 0.25 x 4.0 = 2.5, with the default weighting
    // of 0.25.
    task.addMeasurement(1.0, 4.0);
    EXPECT_DOUBLE_EQ(task.multiplier(), 2.5);
    // A step with no work keeps its multiplier but counts the measurement.
    task.addMeasurement(0.0, 1.0);
    EXPECT_DOUBLE_EQ(task.multiplier(), 2.5);
    EXPECT_EQ(task.adjustmentsMade(), 2.0);
}

TEST(BaseProgressTask, printShowsStatisticsOnlyAfterMeasurements)
{
    BaseProgressTask task("Init_Sound", 1.5);
    std::ostringstream before;
    before << task;
    EXPECT_EQ(before.str(), "Init_Sound\n  multiplier:\t\t1.5\n  adjustment weighting:\t0.25\n"
                            "  total adjustments made:\t0\n");
    // Times 2 and 4 have mean 3 and deviation 1, metrics 1 and 3 have mean 2 and deviation 1. The
    // deviation divides by the count; dividing by one less would give 1.41. Two points on a rising
    // line correlate fully, hence 1.
    task.addMeasurement(1.0, 2.0);
    task.addMeasurement(3.0, 4.0);
    std::ostringstream after;
    after << task;
    // The two escapes are the UTF-8 plus-minus sign. The literal is split after them because a hex
    // escape would take the following "1" as one more digit.
    EXPECT_NE(after.str().find("  times:\t\t\t3\xc2\xb1" "1, min 2, max 4\n"), std::string::npos) << after.str();
    EXPECT_NE(after.str().find("  metrics:\t\t\t2\xc2\xb1" "1, min 1, max 3\n"), std::string::npos) << after.str();
    EXPECT_NE(after.str().find("  correlation:\t\t1\n"), std::string::npos) << after.str();
}

TEST(BaseProgressTracker, stepsShareTheBarByPredictedTime)
{
    BaseProgressTaskSequence sequence("Enter_Battle", 1);
    sequence.addTask(new BaseProgressTask("Load_Level", 1.0));
    sequence.addTask(new BaseProgressTask("Load_Actors", 3.0));
    Recorder reporter;
    {
        // The inner scope destroys the tracker before the checks below, so the reporter's limits
        // are those left after the pop.
        BaseProgressTracker tracker(sequence, reporter);
        tracker.startTask();
        EXPECT_DOUBLE_EQ(tracker.fraction(0), 0.0);
        // With metrics left at 1.0 the predictions are 1 and 3, so the first step gets 1 / (1 + 3)
        // of the bar.
        EXPECT_DOUBLE_EQ(tracker.fraction(1), 0.25);
        EXPECT_DOUBLE_EQ(tracker.fraction(2), 1.0);
        EXPECT_EQ(tracker.finishTask(1.0), 1u);
        tracker.startTask();
        EXPECT_EQ(tracker.finishTask(6.0), 2u);
        // Beyond the last step nothing happens.
        tracker.startTask();
        EXPECT_EQ(tracker.finishTask(1.0), 2u);
        tracker.setTaskTime(7, 1.0);
    }
    // Two steps report a start and an end each; the calls past the last step add nothing.
    ASSERT_EQ(reporter.positions.size(), 4u);
    EXPECT_FLOAT_EQ(reporter.positions[0], 0.0f);
    EXPECT_FLOAT_EQ(reporter.positions[1], 0.25f);
    // The second step starts exactly where the first ended, so the bar neither jumps nor goes
    // back.
    EXPECT_FLOAT_EQ(reporter.positions[2], 0.25f);
    EXPECT_FLOAT_EQ(reporter.positions[3], 1.0f);
    // The second step was predicted at 3 seconds and took 6, which moves its multiplier to 3.75
    // for the next load.
    EXPECT_DOUBLE_EQ(sequence.task(1)->multiplier(), 0.75 * 3.0 + 0.25 * 6.0);
    EXPECT_FLOAT_EQ(reporter.lowerLimit(), 0.0f);
    EXPECT_FLOAT_EQ(reporter.upperLimit(), 1.0f);
}

TEST(BaseProgressTracker, metricsWeighTheStepsAndZeroPredictionsGiveZero)
{
    BaseProgressTaskSequence sequence("Save_Game", 1);
    sequence.addTask(new BaseProgressTask("Write", 1.0));
    sequence.addTask(new BaseProgressTask("Flush", 1.0));
    Recorder reporter;
    BaseProgressTracker tracker(sequence, reporter);
    // Equal multipliers, so the metrics alone decide: 3 against the default 1 gives the first step
    // 3/4.
    tracker.setTaskTime(0, 3.0);
    tracker.startTask();
    EXPECT_DOUBLE_EQ(tracker.fraction(1), 0.75);

    BaseProgressTaskSequence idle("Idle", 1);
    // A zero multiplier makes the total zero, the case in which scaling would divide by it.
    idle.addTask(new BaseProgressTask("Nothing", 0.0));
    // Shares the reporter with the first tracker. It is destroyed first, being declared later, so
    // the limits are popped in reverse order of pushing.
    BaseProgressTracker zero(idle, reporter);
    zero.startTask();
    EXPECT_DOUBLE_EQ(zero.fraction(1), 0.0);

    // Holds only if other tests in this process clear the current tracker too, as this one does
    // before its tracker goes out of scope.
    EXPECT_FALSE(BaseProgressTracker::hasCurrent());
    BaseProgressTracker::setCurrent(&tracker);
    EXPECT_EQ(&BaseProgressTracker::current(), &tracker);
    BaseProgressTracker::clearCurrent();
    EXPECT_FALSE(BaseProgressTracker::hasCurrent());
}

TEST(BaseProgressTaskRepository, aNewVersionReplacesTheStoredSequence)
{
    BaseProgressTaskRepository repository;
    repository.addSequence(new BaseProgressTaskSequence("Global_Preload", 2));
    EXPECT_TRUE(repository.hasSequence("Global_Preload", 2));
    // The name is known but the version differs, which counts as not held; a caller then adds a
    // new sequence.
    EXPECT_FALSE(repository.hasSequence("Global_Preload", 3));
    EXPECT_FALSE(repository.hasSequence("Enter_Battle", 2));
    repository.addSequence(new BaseProgressTaskSequence("Global_Preload", 3));
    EXPECT_TRUE(repository.hasSequence("Global_Preload", 3));
    // Still one: the sequence was replaced under its name, not stored beside the old version.
    EXPECT_EQ(repository.sequenceCount(), 1u);
    EXPECT_EQ(repository.sequence("Global_Preload", 3)->version(), 3u);
}

TEST(BaseProgressTaskRepository, emptyRepositoryBytes)
{
    BaseProgressTaskRepository repository;
    // Pins the exact bytes, so a change to the stored layout shows here even if reading and
    // writing still agree with each other.
    EXPECT_EQ(hex(written(repository)),
              "03 00 64 00 00 00 01 01 00 00 03 00 65 00 00 00 00 00 00 00 65 00 00 00 64 00 00 00");
}

TEST(BaseProgressTaskRepository, writtenAndReadBackWithEveryField)
{
    BaseProgressTaskRepository repository;
    auto* pSequence = new BaseProgressTaskSequence("Global_Preload", 0x1c);
    auto* pTask = new BaseProgressTask("Init_Sound", 0.5);
    pTask->addMeasurement(2.0, 1.5);
    pTask->addMeasurement(1.0, 0.25);
    // Set after the measurements, so they use the default weighting, and unlike the default, so
    // losing it on the way would show.
    pTask->setAdjustmentWeighting(0.5);
    pSequence->addTask(pTask);
    pSequence->addTask(new BaseProgressTask("Load_Fonts", 0.125));
    repository.addSequence(pSequence);
    repository.addSequence(new BaseProgressTaskSequence("Enter_Battle", 1));

    const std::string bytes = written(repository);
    // Repository 100, its implementation 101, then the first sequence in name order
    // ("Enter_Battle"): the sequence 102, its implementation 103 with its name.
    EXPECT_EQ(hex(bytes.substr(0, 30)), "03 00 64 00 00 00 01 01 00 00 03 00 65 00 00 00 02 00 00 00 03 00 66 00 00 00 "
                                        "03 00 67 00");
    std::istringstream source(bytes, std::ios::binary);
    std::string error;
    BaseProgressTaskRepository* pRead = readRepository(source, &error);
    ASSERT_NE(pRead, nullptr) << error;
    EXPECT_EQ(error, "");
    std::ostringstream expected;
    std::ostringstream actual;
    // 17 significant digits tell any two different doubles apart; the default 6 could hide a value
    // changed by the round trip.
    expected.precision(17);
    actual.precision(17);
    expected << repository;
    actual << *pRead;
    // The printed text stands in for a field-by-field comparison, so it covers what operator<<
    // prints; the weighting is also checked directly below.
    EXPECT_EQ(actual.str(), expected.str());
    EXPECT_TRUE(pRead->hasSequence("Global_Preload", 0x1c));
    ASSERT_EQ(pRead->sequence("Global_Preload", 0x1c)->taskCount(), 2u);
    EXPECT_EQ(pRead->sequence("Global_Preload", 0x1c)->task(0)->adjustmentWeighting(), 0.5);
    EXPECT_NE(actual.str().find("Global_Preload v1c\n    Init_Sound\n"), std::string::npos) << actual.str();
    delete pRead;
}

TEST(BaseProgressTaskRepository, theDemoTimingsFileLoads)
{
    // Opened as binary so that no byte is translated on the way in.
    std::ifstream file(testsupport::demoDir() / "PData" / "ProgressData.ppd", std::ios::binary);
    ASSERT_TRUE(file.is_open());
    std::string error;
    BaseProgressTaskRepository* pRepository = readRepository(file, &error);
    ASSERT_NE(pRepository, nullptr) << error;
    EXPECT_EQ(error, "");
    ASSERT_TRUE(pRepository->hasSequence("Sample_Load", 1));
    const BaseProgressTaskSequence* pSequence = pRepository->sequence("Sample_Load", 1);
    ASSERT_EQ(pSequence->taskCount(), 3u);
    EXPECT_EQ(pSequence->task(0)->name(), "Load_Terrain");
    // Shows that the last step's statistics were read as well, and so that the reading stayed in
    // step through the tasks before it.
    EXPECT_GT(pSequence->task(2)->adjustmentsMade(), 0.0);
    delete pRepository;
}

TEST(BaseProgressTaskRepository, aRepeatedSequenceNameKeepsTheFirst)
{
    // Two sequences written under one name: the second is dropped on reading.
    BaseProgressTaskRepository repository;
    repository.addSequence(new BaseProgressTaskSequence("A", 1));
    repository.addSequence(new BaseProgressTaskSequence("B", 2));
    std::string bytes = written(repository);
    // A name is stored as a 32-bit length and its characters. The size 5 is given because the
    // literal contains zero bytes, and it is split because "B" would count as a hex digit of the
    // escape.
    const std::size_t b = bytes.find(std::string("\x01\x00\x00\x00" "B", 5));
    ASSERT_NE(b, std::string::npos);
    // Patched in the bytes because addSequence would replace the first sequence instead of keeping
    // two. The new name is as long as the old, so everything after it stays in place.
    bytes[b + 4] = 'A';
    std::istringstream source(bytes, std::ios::binary);
    std::string error;
    BaseProgressTaskRepository* pRead = readRepository(source, &error);
    ASSERT_NE(pRead, nullptr);
    // A repeated name is not a read error; the rest of the repository is still delivered.
    EXPECT_EQ(error, "");
    EXPECT_EQ(pRead->sequenceCount(), 1u);
    EXPECT_TRUE(pRead->hasSequence("A", 1));
    delete pRead;
}
