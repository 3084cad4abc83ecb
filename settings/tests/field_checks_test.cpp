/*
 * Runs typed texts through the field checks of the settings boxes, with no dialog involved, and
 * compares message, resulting text and numeric flag with a table. The same table then goes through
 * the check for values read from a file, which has to refuse exactly the texts the box refuses.
 * Further tests pin down the order of the rules, the text a rejected entry falls back to, and
 * which boxes write to the live settings before a Save. Tests that need live settings start from
 * their own LiveSettings::startUp(), so changes made in one do not reach another.
 */
#include "field_checks.h"

#include "printers.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// One typed text and the outcome expected for it. message and title are either both set or both
// nullptr, and the title also tells the two kinds of refusal apart.
struct Case {
    ConfigBox box;
    const char *typed;
    const char *message; ///< nullptr when accepted
    const char *title;
    const char *shown;   ///< the box's text afterwards
};

// Messages are compared whole. The minus boxes put the upper bound first, "0 and -20", although
// the value has to lie from -20 to 0.
const char *const Number = "Please enter a number";
const char *const R20 = "Please enter a number between 0 and 20";
const char *const RMinus20 = "Please enter a number between 0 and -20";

// Live settings at their start-up values: a rejected entry shows these again.
const Case Cases[] = {
    {CfgXAbort, "20", nullptr, nullptr, "20"},
    {CfgXAbort, "0", nullptr, nullptr, "0"},
    {CfgXAbort, "20.5", R20, "Need an entry", "0.5"},
    {CfgXAbort, "-0.1", R20, "Need an entry", "0.5"},
    {CfgXAbort, " 7 ", nullptr, nullptr, "7"},
    {CfgXAbort, "5.0", nullptr, nullptr, "5"},
    {CfgXAbort, ".5", nullptr, nullptr, "0.5"},
    {CfgXAbort, "+3", nullptr, nullptr, "3"},
    {CfgXAbort, "1e1", nullptr, nullptr, "10"},
    {CfgXAbort, "", Number, "Need a Number", "0.5"},
    {CfgXAbort, "   ", Number, "Need a Number", "0.5"},
    {CfgXAbort, "7x", Number, "Need a Number", "0.5"},
    {CfgXAbort, "1,5", Number, "Need a Number", "0.5"},
    {CfgYAbort, "20.5", R20, "Need an entry", "0.5"},
    {CfgYAbort, "20", nullptr, nullptr, "20"},
    {CfgAbortDelay, "10000", nullptr, nullptr, "10000"},
    {CfgAbortDelay, "10001", "Please enter a number between 0 and 10000", "Need an entry", "10"},
    {CfgAbortDelay, "-1", "Please enter a number between 0 and 10000", "Need an entry", "10"},
    {CfgPlusDev, "20.1", R20, "Need an entry", "0.8"},
    {CfgPlusDev, "0", nullptr, nullptr, "0"},
    {CfgYPlusDev, "abc", Number, "Need a Number", "0.8"},
    {CfgYPlusDev, "21", R20, "Need an entry", "0.8"},
    {CfgMinusDev, "0.1", RMinus20, "Need an entry", "-0.8"},
    {CfgMinusDev, "-20", nullptr, nullptr, "-20"},
    {CfgMinusDev, "0", nullptr, nullptr, "0"},
    {CfgMinusDev, "-20.5", RMinus20, "Need an entry", "-0.8"},
    {CfgYMinusDev, "0.1", RMinus20, "Need an entry", "-0.8"},
    {CfgYMinusDev, "-20", nullptr, nullptr, "-20"},
    {CfgDevCount, "100", nullptr, nullptr, "100"},
    {CfgDevCount, "101", "Please enter a number between 0 and 100", "Need an entry", "5"},
    {CfgTimerInterval, "150.5", nullptr, nullptr, "150.5"},
    {CfgTimerInterval, "100", nullptr, nullptr, "100"},
    {CfgTimerInterval, "6000", nullptr, nullptr, "6000"},
    {CfgTimerInterval, "99", "Please enter a number between 100 and 6000", "Need an entry", "200"},
    {CfgTimerInterval, "6001", "Please enter a number between 100 and 6000", "Need an entry", "200"},
    // The message names 0, the bound is 1.
    {CfgSequenceDelay, "0", "Please enter a number between 0 and 1000", "Need an entry", "5"},
    {CfgSequenceDelay, "0.5", "Please enter a number between 0 and 1000", "Need an entry", "5"},
    {CfgSequenceDelay, "1", nullptr, nullptr, "1"},
    {CfgSequenceDelay, "1000", nullptr, nullptr, "1000"},
    {CfgSequenceDelay, "1001", "Please enter a number between 0 and 1000", "Need an entry", "5"},
    // The message names 0, the bound is 0.01; the typed text is kept as typed.
    {CfgArcsecPix, "0", "Please enter a number between 0 and 100", "Need an entry", "1"},
    {CfgArcsecPix, "0.005", "Please enter a number between 0 and 100", "Need an entry", "1"},
    {CfgArcsecPix, "0.01", nullptr, nullptr, "0.01"},
    {CfgArcsecPix, "100", nullptr, nullptr, "100"},
    {CfgArcsecPix, "100.5", "Please enter a number between 0 and 100", "Need an entry", "1"},
    {CfgArcsecPix, " 1.50 ", nullptr, nullptr, " 1.50 "},
};

} // namespace

TEST(FieldChecks, BoundsMessagesAndNormalisation)
{
    const LiveSettings live = LiveSettings::startUp();
    for (const Case &c : Cases) {
        // Indexing by box works while fieldRules() keeps the order of ConfigBox, which
        // RulesAreIndexedByTheirBox checks.
        const FieldRule &rule = fieldRules()[c.box];
        const FieldCheck check = checkField(rule, c.typed, live);
        SCOPED_TRACE(std::string(rule.checkName) + " on '" + c.typed + "'");
        if (c.message)
            EXPECT_EQ(check.message, (FieldMessage{c.message, c.title}));
        else
            EXPECT_FALSE(check.message.has_value());
        EXPECT_EQ(check.text, c.shown);
        // A refusal for range is still numeric: "20.5" in CfgXAbort gives true, "7x" gives false.
        // The null title of an accepted row is swapped for "" because a std::string cannot be
        // built from a null pointer.
        EXPECT_EQ(check.numeric, std::string(c.title ? c.title : "") != "Need a Number");
    }
}

TEST(FieldChecks, AFileFieldIsRefusedWhereTheBoxWouldRefuseItTyped)
{
    const LiveSettings live = LiveSettings::startUp();
    for (const Case &c : Cases) {
        const FieldRule &rule = fieldRules()[c.box];
        SCOPED_TRACE(std::string(rule.checkName) + " on '" + c.typed + "'");
        // Both sides are true when the text is accepted: no problem text from the file check, no
        // message from the box check.
        EXPECT_EQ(fieldFromFileProblem(rule, c.typed).empty(), !checkField(rule, c.typed, live).message);
    }
    // The words name the real bounds, not those of the box's own message.
    EXPECT_EQ(fieldFromFileProblem(fieldRules()[CfgSequenceDelay], "0"), "0 is outside 1 to 1000");
    EXPECT_EQ(fieldFromFileProblem(fieldRules()[CfgArcsecPix], "1E+308"), "1E+308 is outside 0.01 to 100");
    // The refused value is named in normalised form, so "+0.5" appears as 0.5.
    EXPECT_EQ(fieldFromFileProblem(fieldRules()[CfgMinusDev], "+0.5"), "0.5 is outside -20 to 0");
    // A leading number is not enough; the whole text has to be one.
    EXPECT_EQ(fieldFromFileProblem(fieldRules()[CfgXAbort], "5abc"), "not a number");
    EXPECT_EQ(fieldFromFileProblem(fieldRules()[CfgXAbort], ""), "not a number");
}

TEST(FieldChecks, RulesAreIndexedByTheirBox)
{
    // A rule out of place would give a box the bounds and messages of another one.
    for (size_t k = 0; k < fieldRules().size(); ++k)
        EXPECT_EQ(size_t(fieldRules()[k].box), k) << fieldRules()[k].boxName;
}

TEST(FieldChecks, RejectedEntryShowsTheLiveTextNormalised)
{
    LiveSettings live = LiveSettings::startUp();
    // 25 is above the box's limit of 20, yet it is what the rejected "30" falls back to: the live
    // value is shown without being checked itself.
    live.x_abort = std::string("25"); // from a settings file, never checked
    EXPECT_EQ(checkField(fieldRules()[CfgXAbort], "30", live).text, "25");
    // The pixel scale keeps its blanks and trailing zero in the fallback too, for text that is no
    // number as well as for one out of range.
    live.arcsecperpixel = std::string(" 1.50 ");
    EXPECT_EQ(checkField(fieldRules()[CfgArcsecPix], "abc", live).text, " 1.50 ");
    EXPECT_EQ(checkField(fieldRules()[CfgArcsecPix], "200", live).text, " 1.50 ");
}

TEST(FieldChecks, CommitsAtOnceOnlySequenceDelayAndPixelScale)
{
    LiveSettings live = LiveSettings::startUp();
    // The delay is committed as the text "10", while the pixel scale below is committed as a
    // number.
    commitAtOnce(fieldRules()[CfgSequenceDelay], "10", live);
    EXPECT_EQ(live.user_set_delay, LiveValue("10"));
    commitAtOnce(fieldRules()[CfgArcsecPix], " 1.50 ", live);
    EXPECT_EQ(live.arcsecperpixel, LiveValue(1.5)); // a number, not the text
    for (ConfigBox box : {CfgAbortDelay, CfgDevCount, CfgMinusDev, CfgPlusDev, CfgTimerInterval, CfgXAbort,
                          CfgYMinusDev, CfgYPlusDev, CfgYAbort}) {
        // "3" differs from the start-up value of each box in the list, so a commit would show. The
        // rule's live is a member pointer, which lets one comparison serve all of them.
        commitAtOnce(fieldRules()[box], "3", live);
        EXPECT_EQ(live.*fieldRules()[box].live, LiveSettings::startUp().*fieldRules()[box].live)
            << fieldRules()[box].boxName;
    }
}
