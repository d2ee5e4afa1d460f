// Read progress: the reporter hears of the bytes read, no more often than it asks.

#include "base/progressreporter.hpp"
#include "perfixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class Recorder : public BaseProgressReporter
{
public:
    explicit Recorder(float step) : step_(step) {}
    std::vector<float> positions;

protected:
    float doReport(float position) override
    {
        positions.push_back(position);
        return step_;
    }
    void doRefresh() override {}

private:
    float step_;
};
} // namespace

TEST(PersistenceProgress, firstReportAfterTheFirstReadThenAtTheThreshold)
{
    // Ten unsigned ints: 90 bytes.
    const pertest::Bytes bytes = pertest::written([](PerOstream& out) {
        for (unsigned i = 0; i < 10; ++i)
            out << i;
    });
    ASSERT_EQ(bytes.size(), 90u);
    // A step of half the work: the next report is due 45 bytes later.
    Recorder recorder(0.5f);
    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    PerIstream in(source, &recorder);
    unsigned value = 0;
    for (int i = 0; i < 10; ++i)
        in >> value;
    EXPECT_FALSE(in.failed()) << in.errorText();
    // At byte 1 (the threshold starts at 0), then at byte 46; the next would be due at 91.
    ASSERT_EQ(recorder.positions.size(), 2u);
    EXPECT_FLOAT_EQ(recorder.positions[0], 1.0f / 90.0f);
    EXPECT_FLOAT_EQ(recorder.positions[1], 46.0f / 90.0f);
}
