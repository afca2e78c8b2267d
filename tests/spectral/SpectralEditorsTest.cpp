/*
 * Checks the messages with which the spectral editors refuse a window or a model, and the text
 * that shows a count rate with its error.
 */
#include <gtest/gtest.h>

#include "spectral/SpectralEditors.h"

namespace sq {
namespace {

TEST(SpectralEditors, WindowAndModelChecksComeInOrder) {
    const std::vector<std::string> names = {"K", "U"};
    const std::string order = "Error: upper energy must be greater than lower energy.";
    const std::string noName = "Error: no name specified.";
    const std::string taken = "Error: a model with this name already exists in the repository!";
    // The name is checked before the energies and one fault is reported at a time: an empty name
    // with limits 10 and 5 gives the name message alone.
    struct {
        std::string name;
        double lower, upper;
        std::vector<std::string> messages;
    } cases[] = {
        {"", 10, 5, {noName}},     {"K", 10, 5, {taken}},  {"k", 10, 5, {order}},  // "K" and "k" are two windows
        {"Th", 100, 100, {order}}, {"Th", 2410, 2810, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckWindowNew(names, c.name, c.lower, c.upper), c.messages) << c.name;
    // Equal limits are refused as well; the upper one must be strictly greater.
    EXPECT_EQ(CheckWindowSave(5, 5), std::vector<std::string>{order});
    EXPECT_TRUE(CheckWindowSave(5, 6).empty());
    EXPECT_EQ(CheckModelAdd(names, ""), std::vector<std::string>{noName});
    EXPECT_EQ(CheckModelAdd(names, "U"), std::vector<std::string>{taken});
    EXPECT_TRUE(CheckModelAdd(names, "u").empty());
}

TEST(SpectralEditors, RateTextShowsThePercentError) {
    // The error goes in as a fraction, so 0.02 prints as 2.00%.
    EXPECT_EQ(RateText(12.5f, 0.02f), "12.50 cps (+/-2.00%)");
    EXPECT_EQ(RateText(0.0f, 0.0f), "0.00 cps (+/-0.00%)");
}

}  // namespace
}  // namespace sq
