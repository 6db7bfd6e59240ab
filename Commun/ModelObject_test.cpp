/*
 * Checks the class registry with two small shapes registered at namespace scope, before the tests
 * run. The table is shared by the whole process, so what one test registers stays for the next,
 * and a refused registration has to leave the first factory in place.
 */
#include "Commun/ModelObject.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"

namespace oxbrow {
namespace {

struct TTestCircle : TModelObject {
    std::string ClassName() const override { return "TTestCircle"; }
};
struct TTestSquare : TModelObject {
    std::string ClassName() const override { return "TTestSquare"; }
};

// As a unit registers its classes; "TTestOldSquare" is an older name read as a square.
const TModelClassRegistrar registerShapes{
    {"TTestCircle", NewModelObject<TTestCircle>},
    {"TTestSquare", NewModelObject<TTestSquare>},
    {"TTestOldSquare", NewModelObject<TTestSquare>},
};

TEST(ModelObject, RegistryMakesObjectsByExactClassName) {
    EXPECT_EQ("TTestCircle", CreateModelObject("TTestCircle")->ClassName());
    EXPECT_EQ("TTestSquare", CreateModelObject("TTestSquare")->ClassName());
    EXPECT_EQ("TTestSquare", CreateModelObject("TTestOldSquare")->ClassName());
    // The cast shows that the old name makes a real TTestSquare, which then reports its newer
    // name.
    EXPECT_NE(nullptr, dynamic_cast<TTestSquare*>(CreateModelObject("TTestOldSquare").get()));

    // A difference in case, a trailing blank and the empty name all miss, and a miss is nullptr,
    // not an exception.
    EXPECT_EQ(nullptr, FindModelClass("ttestcircle"));
    EXPECT_EQ(nullptr, FindModelClass("TTestCircle "));
    EXPECT_EQ(nullptr, FindModelClass(""));
    try {
        CreateModelObject("TTestTriangle");
        // Reached only when nothing was thrown; without it the test would pass silently.
        ADD_FAILURE() << "an unknown name made an object";
    } catch (const Exception& e) {
        EXPECT_STREQ("Unknown model class name: TTestTriangle", e.what());
    }
}

TEST(ModelObject, ANameStandsForOneFactory) {
    RegisterModelClass("TTestCircle", NewModelObject<TTestCircle>); // the same again: accepted
    try {
        RegisterModelClass("TTestCircle", NewModelObject<TTestSquare>);
        ADD_FAILURE() << "a second factory took a registered name";
    } catch (const Exception& e) {
        EXPECT_STREQ("Model class registered twice: TTestCircle", e.what());
    }
    EXPECT_EQ("TTestCircle", CreateModelObject("TTestCircle")->ClassName());
}

} // namespace
} // namespace oxbrow
