// The -geometry reader and what it hands the toolkit, without a display.
#include <gtest/gtest.h>

#include <string>

#include "app/options.h"

namespace {
struct ReadCase {
    const char* name;
    const char* value;
    bool readable, sized;
    unsigned long width, height;
    const char* offsets;
};

class GeometryReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(GeometryReadTest, ReadsAsTheToolkitDoes)
{
    const ReadCase& c = GetParam();
    const WindowGeometry g = readGeometry(c.value);
    EXPECT_EQ(g.readable, c.readable);
    EXPECT_EQ(g.sized, c.sized);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_STREQ(g.offsets, c.offsets);
}

INSTANTIATE_TEST_SUITE_P(
    Values, GeometryReadTest,
    ::testing::Values(
        ReadCase{"SizeAndOffsets", "350x350+100+100", true, true, 350, 350, "+100+100"},
        ReadCase{"LeadingEquals", "=200x150", true, true, 200, 150, ""},
        ReadCase{"CapitalX", "200X150-0-0", true, true, 200, 150, "-0-0"},
        ReadCase{"FromTheRightAndBottom", "-0-0", true, false, 0, 0, "-0-0"},
        ReadCase{"MixedSigns", "+20-30", true, false, 0, 0, "+20-30"},
        ReadCase{"WidthOnly", "200", true, false, 0, 0, ""},
        ReadCase{"HeightOnly", "x100+1+1", true, false, 0, 0, "+1+1"},
        ReadCase{"ZeroSize", "0x0+5+5", true, false, 0, 0, "+5+5"},
        ReadCase{"SignedOffsets", "10x10+-5--5", true, true, 10, 10, "+-5--5"},
        ReadCase{"BeyondX11", "99999x99999", true, true, 99999, 99999, ""},
        ReadCase{"HugeCountsStopGrowing", "12345678901234567890x1", true, true, 1234567, 1, ""},
        ReadCase{"Garbage", "garbage", false, false, 0, 0, ""},
        ReadCase{"Empty", "", false, false, 0, 0, ""},
        ReadCase{"NoHeightAfterX", "200x", false, false, 0, 0, ""},
        ReadCase{"OneOffsetOnly", "+10", false, false, 0, 0, ""},
        ReadCase{"ThreeSigns", "+++5+5", false, false, 0, 0, ""},
        ReadCase{"TrailingText", "10x10+5+5px", false, false, 0, 0, ""},
        ReadCase{"None", nullptr, false, false, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ToolkitCase {
    const char* name;
    const char* value;
    const char* handed; // nullptr: the value itself, unchanged
};

class GeometryForToolkitTest : public ::testing::TestWithParam<ToolkitCase> {};

TEST_P(GeometryForToolkitTest, FillsInTheDefaultSizeWhereNoneIsGiven)
{
    const ToolkitCase& c = GetParam();
    char buffer[64];
    const char* handed = geometryForToolkit(c.value, buffer, sizeof buffer);
    if (c.handed == nullptr) {
        EXPECT_EQ(handed, c.value) << "handed on as given";
    } else {
        EXPECT_EQ(handed, buffer);
        EXPECT_STREQ(handed, c.handed);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, GeometryForToolkitTest,
                         ::testing::Values(ToolkitCase{"FromTheRightAndBottom", "-0-0",
                                                       "350x350-0-0"},
                                           ToolkitCase{"FromTheRight", "-10+10", "350x350-10+10"},
                                           ToolkitCase{"FromTheBottom", "+20-30", "350x350+20-30"},
                                           ToolkitCase{"WidthOnly", "200", "350x350"},
                                           ToolkitCase{"ZeroSize", "=0x0+5+5", "350x350+5+5"},
                                           ToolkitCase{"Sized", "500x400+10+20", nullptr},
                                           ToolkitCase{"Garbage", "garbage", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeometryForToolkitTest, ValueTooLongForTheBufferIsHandedOnAsGiven)
{
    char buffer[12];
    const char* value = "+1000000000-1000000000";
    EXPECT_EQ(geometryForToolkit(value, buffer, sizeof buffer), value);
}
} // namespace
